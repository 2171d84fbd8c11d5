/*
 * Tests StdinLineReader on a pipe: a second thread writes the input to the write end and closes
 * it, while the reader on the read end returns lines until end of input. readLine gives an
 * optional StdinLine holding either text or a skippedBecause reason, and nothing at end of file.
 * The cases cover splitting at line feeds, arbitrary bytes, lines over 20 MiB, the length bound
 * and a non-blocking descriptor.
 */
#include "mcp/StdinLineReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ombrix::mcp {
namespace {

// Feeds `input` through a pipe from another thread and collects every line, a
// skipped one as "skipped: <reason>".
std::vector<std::string> readAll(const std::string& input, std::size_t maximumLineLength = defaultMaximumLineLength) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The writer runs in another thread because a pipe holds only a limited amount; writing a
    // large input on this thread would block before the reader ever started. Closing the write end
    // is what gives the reader its end of file.
    std::thread feeder([fd = fds[1], &input] {
        std::size_t offset = 0;
        while (offset < input.size()) {
            const ssize_t written =
                ::write(fd, input.data() + offset, std::min<std::size_t>(input.size() - offset, 7000));
            // Stops on an error or a zero-byte write so the thread cannot loop forever.
            if (written <= 0) {
                break;
            }
            offset += static_cast<std::size_t>(written);
        }
        ::close(fd);
    });
    StdinLineReader reader(fds[0], maximumLineLength);
    std::vector<std::string> lines;
    while (auto line = reader.readLine()) {
        lines.push_back(line->skippedBecause ? "skipped: " + *line->skippedBecause : std::move(line->text));
    }
    // End of file stays reached: another readLine after the first empty result also gives nothing.
    EXPECT_FALSE(reader.readLine());
    feeder.join();
    ::close(fds[0]);
    return lines;
}

TEST(StdinLineReader, SplitsAtLineFeedsKeepingEmptyLinesAndTheLastPartialLine) {
    // Only the line feed splits, so "\r" stays in the text; an unterminated last line is still
    // returned, empty input gives no lines and a lone line feed gives one empty line.
    EXPECT_EQ(readAll("a\n\nbc\r\nlast"), (std::vector<std::string>{"a", "", "bc\r", "last"}));
    EXPECT_EQ(readAll(""), std::vector<std::string>{});
    EXPECT_EQ(readAll("\n"), std::vector<std::string>{""});
}

TEST(StdinLineReader, PassesAnyBytesThrough) {
    const std::string binary("\0\xff\xfe\x01zz", 6);
    EXPECT_EQ(readAll(binary + "\n" + binary), (std::vector<std::string>{binary, binary}));
}

TEST(StdinLineReader, ReadsHugeLinesWhole) {
    // 20 MiB plus 13 bytes, read under the default bound, must come back as one whole line.
    const std::string big(20 * 1024 * 1024 + 13, 'x');
    const auto lines = readAll("s\n" + big + "\nt\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "s");
    EXPECT_EQ(lines[1].size(), big.size());
    EXPECT_EQ(lines[2], "t");
}

// A line past the bound is reported once, as soon as it passes, and its bytes
// up to its line feed are skipped, however long it goes on.
TEST(StdinLineReader, SkipsALinePastTheBoundAndReadsOn) {
    // With a bound of 8, "12345678" (8 bytes) passes and any 9-byte line is skipped. The
    // 200000-byte line gives one report, and an unterminated 9-byte last line is reported too.
    const std::string skipped = "skipped: Line longer than 8 bytes, skipped up to its line feed";
    EXPECT_EQ(readAll("ab\n12345678\n" + std::string(200000, 'x') + "\ncd\n123456789", 8),
              (std::vector<std::string>{"ab", "12345678", skipped, "cd", skipped}));
    // Skipping ends at the first line feed, so the empty line right after the long one is still
    // returned.
    EXPECT_EQ(readAll("123456789\n\n12345678", 8), (std::vector<std::string>{skipped, "", "12345678"}));
}

TEST(StdinLineReader, WaitsOnANonBlockingDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::thread feeder([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)::write(fd, "late\n", 5);
        ::close(fd);
    });
    StdinLineReader reader(fds[0]);
    const std::optional<StdinLine> line = reader.readLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "late");
    EXPECT_FALSE(reader.readLine());
    feeder.join();
    ::close(fds[0]);
}

} // namespace
} // namespace ombrix::mcp
