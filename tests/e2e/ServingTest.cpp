// The process over pipes: start, end of input, blank and undecodable lines,
// signals, closed standard streams.
#include "support/McpStdioClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

namespace ombrix {
namespace {

using testSupport::McpStdioClient;
using testSupport::requestLine;
using ExitStatus = McpStdioClient::ExitStatus;

constexpr ExitStatus exitedCleanly{true, 0, 0};
const std::string pingReply = R"({"id":1,"jsonrpc":"2.0","result":{}})";

// A signal is taken on the server's loop some time after it is sent, and the
// line handled after that is the last one read: pings until output ends, and
// returns how many were answered, each checked.
std::size_t pingUntilOutputEnds(McpStdioClient& client) {
    std::size_t answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + testSupport::hangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<std::string> reply = client.request(requestLine(1, "ping"));
        if (!reply) break;
        EXPECT_EQ(*reply, pingReply);
        ++answered;
    }
    return answered;
}

const std::regex errorLogLine(
    R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}|<unknown>) error [a-z.]+\.mcp\.lifecycle: \[[^\]]+\] Error handling stdio message: .+$)");

TEST(Serving, InputClosedAtOnceEndsWithStatusZeroAndNoOutput) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
    EXPECT_EQ(client.readLine(McpStdioClient::Duration(100)), std::nullopt);
    EXPECT_EQ(client.standardError(), "");
}

TEST(Serving, CommandLineArgumentsAreIgnored) {
    McpStdioClient client(OMBRIX_MCP_BINARY, {"--help", "--version", "extra"});
    EXPECT_NE(client.initialize(), std::nullopt);
    EXPECT_EQ(client.request(requestLine(1, "ping")), pingReply);
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
}

// Blank as a CRLF client writes it ("\r"), or padded with spaces and tabs.
TEST(Serving, BlankLinesGetNoReplyAndNoLogLine) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.writeRaw("\n\n\r\n \n\t\n \t\r\n");
    client.initialize();
    client.writeRaw(std::string("\n\r\n") + requestLine(1, "ping") + "\r\n\r\n  \n");
    EXPECT_EQ(client.readLine(), pingReply);
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
    EXPECT_EQ(client.readLine(McpStdioClient::Duration(100)), std::nullopt);
    EXPECT_EQ(client.standardError(), "");
}

TEST(Serving, AnUndecodableLineGetsNoReplyAndOneErrorLogLine) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.initialize();
    client.writeLine("{");
    EXPECT_EQ(client.request(requestLine(1, "ping")), pingReply); // the next reply is the ping's
    ASSERT_TRUE(client.waitForStandardErrorLines(1));
    const auto lines = client.standardErrorLines();
    ASSERT_EQ(lines.size(), 1u) << client.standardError();
    EXPECT_TRUE(std::regex_match(lines[0], errorLogLine)) << lines[0];
}

TEST(Serving, ALastLineWithoutLineFeedIsStillAnswered) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.initialize();
    client.writeRaw(requestLine(1, "ping"));
    client.closeInput();
    EXPECT_EQ(client.readLine(), pingReply);
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
}

class SignalWhileWaitingForInput : public testing::TestWithParam<int> {};

TEST_P(SignalWhileWaitingForInput, TheNextLineIsStillAnsweredThenTheProcessEnds) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    ASSERT_NE(client.initialize(), std::nullopt); // serving, and so the signals are taken over
    client.sendSignal(GetParam());
    EXPECT_EQ(client.waitForExit(McpStdioClient::Duration(300)), std::nullopt); // still waiting for input
    // The ping written after the stop is never answered.
    EXPECT_GE(pingUntilOutputEnds(client), 1u);
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalWhileWaitingForInput, testing::Values(SIGTERM, SIGINT));

TEST(Serving, FurtherSignalsChangeNothing) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    ASSERT_NE(client.initialize(), std::nullopt);
    client.sendSignal(SIGTERM);
    client.sendSignal(SIGINT);
    client.sendSignal(SIGTERM);
    EXPECT_EQ(client.waitForExit(McpStdioClient::Duration(300)), std::nullopt);
    EXPECT_GE(pingUntilOutputEnds(client), 1u);
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
}

TEST(Serving, ClosingInputAfterASignalEndsWithStatusZero) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    ASSERT_NE(client.initialize(), std::nullopt);
    client.sendSignal(SIGTERM);
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
    EXPECT_EQ(client.readLine(McpStdioClient::Duration(100)), std::nullopt);
}

TEST(Serving, ABlankLineAfterASignalEndsServing) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    ASSERT_NE(client.initialize(), std::nullopt);
    client.sendSignal(SIGTERM);
    // Blank lines until one is handled after the signal has been taken.
    const auto deadline = std::chrono::steady_clock::now() + testSupport::hangGuard;
    while (client.isRunning() && std::chrono::steady_clock::now() < deadline) {
        client.writeRaw("\n");
        client.waitForExit(McpStdioClient::Duration(20));
    }
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
    EXPECT_EQ(client.readLine(McpStdioClient::Duration(100)), std::nullopt);
}

TEST(Serving, ClosedStandardStreamsAreReplacedAtStartUp) {
    // Standard error closed: the log line goes nowhere, serving goes on.
    McpStdioClient withoutErrorOutput("/bin/sh", {"-c", std::string("exec ") + OMBRIX_MCP_BINARY + " 2>&-"});
    withoutErrorOutput.initialize();
    withoutErrorOutput.writeLine("{");
    EXPECT_EQ(withoutErrorOutput.request(requestLine(1, "ping")), pingReply);
    withoutErrorOutput.closeInput();
    EXPECT_EQ(withoutErrorOutput.waitForExit(), exitedCleanly);

    // Standard input closed: it reads as empty input.
    McpStdioClient withoutInput("/bin/sh", {"-c", std::string("exec ") + OMBRIX_MCP_BINARY + " <&-"});
    EXPECT_EQ(withoutInput.waitForExit(), exitedCleanly);
    EXPECT_EQ(withoutInput.readLine(McpStdioClient::Duration(100)), std::nullopt);
}

TEST(Serving, AReplyThatCannotBeWrittenIsLoggedAndServingGoesOn) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.closeOutput();
    client.writeLine(requestLine(1, "ping")); // its reply meets a broken pipe
    ASSERT_TRUE(client.waitForStandardErrorLines(1));
    EXPECT_TRUE(std::regex_match(client.standardErrorLines()[0], errorLogLine)) << client.standardError();
    EXPECT_TRUE(client.isRunning());
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), exitedCleanly);
}

} // namespace
} // namespace ombrix
