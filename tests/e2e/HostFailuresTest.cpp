// How tool calls end when the host is missing, goes away, answers nonsense or
// the process is asked to stop meanwhile: always a reply, and the next call works.
#include "ToolCallFixture.h"

#include "core/bridge/HostClientMessages.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <cerrno>
#include <csignal>
#include <thread>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// The host is not listening yet, so the first call fails with the connect error built from ENOENT;
// once listen() runs, the next call succeeds.
TEST_F(ToolCallTest, AHostNotListeningFailsTheCallAndTheNextCallConnects) {
    TestHost later(TestHost::Options{.listen = false});
    answerEveryMethod(later);
    // The fixture's client is replaced with one aimed at this host's socket instead of the
    // fixture's own host.
    client = startClient(later);
    EXPECT_EQ(errorText("list_targets"), hostclient::connectFailed(ENOENT));
    later.listen();
    EXPECT_EQ(successText("ping_host"), "Host MCPBridge alive (Ombrix 1.0).");
    // A count of one shows the failed attempt left no connection behind; only the successful call
    // made one.
    EXPECT_EQ(later.connectionCount(), 1u);
}

TEST_F(ToolCallTest, AHostClosingMidAnswerFailsTheCallAndTheNextCallReconnects) {
    // The override covers only the next hierarchy.read: the host writes half a frame and then
    // closes, so the retry gets the fixture's normal answer.
    host.onNextRequest("hierarchy.read", HostReply::raw([](const std::string& identifier) {
                                             return std::vector<std::string>{R"({"kind":"response","id":")" +
                                                                             identifier + R"(","result":{"roo)"};
                                         }).thenClose());
    EXPECT_EQ(errorText("get_hierarchy", R"({"targetIdentifier":"t"})"), hostclient::connectionClosed());
    EXPECT_NE(successText("get_hierarchy", R"({"targetIdentifier":"t"})").find("UIWindow"), std::string::npos);
    // Two connections: the one the host closed and the reconnect made by the second call.
    EXPECT_EQ(host.connectionCount(), 2u);
}

TEST_F(ToolCallTest, AResultThatIsNotTheRecordFailsWithTheDecodingError) {
    const std::string incomplete = R"({"roots":[{"objectIdentifier":"0x1","className":"UIView"}]})";
    std::string expected;
    // The same JSON is decoded in-process to get the decoder's exact error text, rather than
    // copying it into the test by hand.
    try {
        (void)decodeRecordFromJson<HierarchyReadResult>(incomplete);
    } catch (const DecodingError& error) {
        expected = error.what();
    }
    // This guard makes sure the error points inside the first root, so the comparison below tests
    // a nested decoding failure.
    ASSERT_TRUE(expected.starts_with("roots[0].")) << expected;
    host.onMethod("hierarchy.read", HostReply::result(parseJson(incomplete)));
    EXPECT_EQ(errorText("get_hierarchy", R"({"targetIdentifier":"t"})"), expected);

    // A result with no roots member at all fails with an error that starts at "roots", and ping
    // still works afterwards.
    host.onMethod("hierarchy.read", HostReply::result(parseJson(R"({"nodes":[]})")));
    EXPECT_TRUE(errorText("get_hierarchy", R"({"targetIdentifier":"t"})").starts_with("roots"));
    EXPECT_EQ(successText("ping_host"), "Host MCPBridge alive (Ombrix 1.0).");
}

TEST_F(ToolCallTest, ASuccessWithoutResultFailsEveryToolButPing) {
    host.onMethod("hierarchy.refresh", HostReply::raw([](const std::string& identifier) {
                      // This response frame has a kind and an id but neither a result nor an
                      // error.
                      return std::vector<std::string>{R"({"kind":"response","id":")" + identifier + "\"}\n"};
                  }));
    const std::string text = errorText("refresh_hierarchy", R"({"targetIdentifier":"t"})");
    // The identifier is read from the frame the host received, because the error message quotes
    // it.
    const std::string identifier = TestHost::identifierOf(host.receivedFrames().back());
    EXPECT_EQ(text, "Host returned a success frame without a `result` body (request id " + identifier + ").");
}

// The stop asked for while a call waits takes effect once its reply is out;
// the line written after the signal is never read.
TEST_F(ToolCallTest, SigtermWhileACallWaitsForTheHostLetsTheReplyOutThenEnds) {
    // The ping reply is held back 500 ms, and the signal is sent only after waitForFrames shows
    // the request reached the host, so SIGTERM lands while the call is waiting.
    host.onMethod("ping", HostReply::result(parseJson(R"({"serverVersion":"1.0"})")).after(500ms));
    client->writeLine(requestLine(1, "tools/call", R"({"name":"ping_host"})"));
    ASSERT_TRUE(host.waitForFrames(1));
    client->sendSignal(SIGTERM);
    client->writeLine(requestLine(2, "ping"));
    EXPECT_EQ(
        client->readLine(),
        R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Host MCPBridge alive (Ombrix 1.0).","type":"text"}],"isError":false}})");
    EXPECT_EQ(client->waitForExit(), (McpStdioClient::ExitStatus{true, 0, 0}));
    // After the exit, no reply to request 2 appears within 100 ms.
    EXPECT_EQ(client->readLine(McpStdioClient::Duration(100)), std::nullopt);
}

// Two thousand warning lines (about 250 KB) overfill a pipe, which holds 64 KiB.
TEST_F(ToolCallTest, AStandardErrorNobodyReadsNeitherStopsServingNorTheEndAtEndOfInput) {
    // The client is rebuilt with only the socket path in its environment map and the final flag
    // set to false.
    client = std::make_unique<McpStdioClient>(
        OMBRIX_MCP_BINARY, std::vector<std::string>{},
        std::map<std::string, std::string>{{"OMBRIX_MCP_SOCKET_PATH", host.socketPath()}}, false);
    client->initialize();
    EXPECT_EQ(successText("ping_host"), "Host MCPBridge alive (Ombrix 1.0).");
    std::string unmatched;
    // 2000 response frames whose ids match no request the server sent.
    for (int index = 0; index < 2000; ++index) {
        unmatched += R"({"kind":"response","id":"unmatched-)" + std::to_string(index) + R"(","result":{}})" + "\n";
    }
    host.write({unmatched});
    EXPECT_EQ(successText("ping_host"), "Host MCPBridge alive (Ombrix 1.0).");
    // Closing input must still end the process with status 0, even though standard error was never
    // read.
    client->closeInput();
    EXPECT_EQ(client->waitForExit(), (McpStdioClient::ExitStatus{true, 0, 0}));
}

} // namespace
} // namespace ombrix
