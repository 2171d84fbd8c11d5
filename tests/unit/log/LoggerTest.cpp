/*
 * Checks the logger's line layout, its level names and its local time text, then the Logger
 * itself: the level filter, the label and module it stamps on each line, and its default sink on
 * standard error. Lines are caught either by a lambda sink that gathers them into a vector or by
 * the LogCapture helper. The standard error case swaps descriptor 2 for a pipe for the length of
 * one write.
 */
#include "core/log/Logger.h"
#include "support/LogCapture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

namespace ombrix {
namespace {

TEST(LogLineFormat, PutsEveryPartInItsPlace) {
    // The line joins time, level and label with blanks, puts a colon after the label and the
    // module in brackets, and ends with a newline.
    EXPECT_EQ(formatLogLine("2025-03-01T14:05:09+0100", LogLevel::warning, "com.example.mcp.host-client", "core",
                            "Something happened"),
              "2025-03-01T14:05:09+0100 warning com.example.mcp.host-client: [core] Something happened\n");
}

TEST(LogLineFormat, LeavesOutAnEmptyLabelWithItsBlank) {
    // With an empty label the colon follows the level directly, so no doubled blank appears.
    EXPECT_EQ(formatLogLine("<unknown>", LogLevel::critical, "", "m", "x"), "<unknown> critical: [m] x\n");
}

TEST(LogLineFormat, NamesTheSevenLevels) {
    const std::pair<LogLevel, const char*> levels[] = {{LogLevel::trace, "trace"},      {LogLevel::debug, "debug"},
                                                       {LogLevel::info, "info"},        {LogLevel::notice, "notice"},
                                                       {LogLevel::warning, "warning"},  {LogLevel::error, "error"},
                                                       {LogLevel::critical, "critical"}};
    for (const auto& [level, name] : levels) EXPECT_EQ(logLevelName(level), name);
}

TEST(LogLineFormat, LocalTimeHasTheIsoPatternWithOffset) {
    const std::string time = currentLocalTimeText();
    // Only the shape is checked, since the value depends on the clock and the time zone: a
    // four-digit year through seconds, then a signed four-digit offset with no colon.
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{4})"))) << time;
}

TEST(Logger, WritesNoticeAndAboveByDefault) {
    std::vector<std::string> lines;
    // A Logger built from a label and a sink starts at notice and uses the module ombrix, as the
    // pattern below requires.
    const Logger logger("label", [&](std::string_view line) { lines.emplace_back(line); });
    logger.trace("t");
    logger.debug("d");
    logger.info("i");
    logger.notice("n");
    logger.warning("w");
    logger.error("e");
    logger.critical("c");

    // Of the seven calls, trace, debug and info fall below notice, which leaves four lines.
    ASSERT_EQ(lines.size(), 4u);
    const std::regex format(R"(\S+ (notice|warning|error|critical) label: \[ombrix\] [nwec]\n)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, format)) << line;
}

TEST(Logger, MinimumLevelAndModuleCanBeChanged) {
    testSupport::LogCapture capture;
    // withModule gives a logger whose lines carry ombrix_core in place of the default module,
    // while the label stays x.
    Logger logger = capture.logger("x").withModule("ombrix_core");
    logger.setMinimumLevel(LogLevel::error);
    logger.warning("dropped");
    logger.error("kept");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(" error x: [ombrix_core] kept\n"), std::string::npos);
}

TEST(Logger, StandardErrorSinkWritesTheWholeLineToFileDescriptorTwo) {
    int pipeEnds[2];
    // The pipe's write end stands in for descriptor 2, and the saved copy lets the test put the
    // real standard error back afterwards.
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int savedStandardError = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);

    Logger("stderr.test").warning("to the pipe");
    // The line is written by another thread: wait for it before descriptor 2 goes back.
    char buffer[256];
    // A single read is taken as the whole line, and 256 bytes leave room for this short message.
    const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);

    // Descriptors are restored and closed before any assertion, so a failing check cannot return
    // early and leave standard error pointing at the pipe.
    dup2(savedStandardError, STDERR_FILENO);
    close(savedStandardError);
    close(pipeEnds[1]);
    close(pipeEnds[0]);
    ASSERT_GT(count, 0);
    const std::string written(buffer, static_cast<std::size_t>(count));
    EXPECT_TRUE(std::regex_match(written, std::regex(R"(\S+ warning stderr\.test: \[ombrix\] to the pipe\n)")))
        << written;
}

} // namespace
} // namespace ombrix
