// The session over the wire: what a real client sees at start-up and at the
// edges of the protocol.
#include "support/McpStdioClient.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrix {
namespace {

using testSupport::McpStdioClient;
using testSupport::requestLine;

// Replies are compared with whole output lines byte for byte, so these texts must keep the exact
// key order and spacing the server writes: keys sorted, no spaces.
const std::string capabilities =
    R"({"completions":{},"experimental":{},"resources":{"listChanged":true,"subscribe":true},"tools":{"listChanged":true}})";
// Shared by the initialize reply and the server/discover reply, which must carry the same server
// description.
const std::string serverInfo =
    R"({"description":"Inspect and mutate running iOS / macOS UI trees through Ombrix.","name":"ombrix","version":"0.1.0"})";

// Only the negotiated version varies. The id is always 0, so every `client.initialize()` below
// must be answered under id 0, as the batch test's explicit initialize is.
std::string initializeReply(std::string_view version) {
    return R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities + R"(,"protocolVersion":")" +
           std::string(version) + R"(","serverInfo":)" + serverInfo + "}}";
}

// An offered version that the server supports is echoed back. Anything else, older (2024-11-05) or
// newer (2026-07-28), is answered with the latest supported version, 2025-11-25, rather than
// refused.
TEST(Protocol, InitializeNegotiatesAnOfferedVersionOrTheLatest) {
    for (const auto& [asked, answered] :
         std::vector<std::pair<std::string, std::string>>{{"2025-11-25", "2025-11-25"},
                                                          {"2025-06-18", "2025-06-18"},
                                                          {"2025-03-26", "2025-03-26"},
                                                          {"2024-11-05", "2025-11-25"},
                                                          {"2026-07-28", "2025-11-25"}}) {
        // A fresh process for each case, so every initialize is the first request of its session.
        McpStdioClient client(OMBRIX_MCP_BINARY);
        EXPECT_EQ(client.initialize(asked), initializeReply(answered)) << asked;
    }
}

// Before initialize, only server/discover is answered. Other requests get -32000, and an
// initialized notification sent early does not open the session.
TEST(Protocol, RequestsBeforeInitializeAreRefusedExceptDiscover) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    EXPECT_EQ(
        client.request(requestLine(1, "tools/list")),
        R"({"error":{"code":-32000,"message":"Session not initialized. Send initialize first."},"id":1,"jsonrpc":"2.0"})");
    // Written without reading: a notification gets no reply line. If it did, the request below
    // would read that line instead of its own reply.
    client.writeLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    // Discover lists the supported versions newest first. It adds `resultType`, which the
    // initialize reply lacks.
    EXPECT_EQ(client.request(requestLine(2, "server/discover")),
              R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                  R"(,"resultType":"complete","serverInfo":)" + serverInfo +
                  R"(,"supportedVersions":["2025-11-25","2025-06-18","2025-03-26"]}})");
    // With no version offered, initialize settles on the latest.
    EXPECT_EQ(client.initialize(), initializeReply("2025-11-25"));
    EXPECT_EQ(client.request(requestLine(3, "ping")), R"({"id":3,"jsonrpc":"2.0","result":{}})");
}

// The same two-request batch is refused outright under 2025-11-25, with -32600 and no id. Under
// 2025-03-26 it gets an array of replies in request order.
TEST(Protocol, BatchesDependOnTheNegotiatedVersion) {
    const std::string batch = std::string("[") + requestLine(1, "ping") + "," + requestLine(2, "prompts/list") + "]";
    McpStdioClient latest(OMBRIX_MCP_BINARY);
    latest.initialize();
    EXPECT_EQ(
        latest.request(batch),
        R"({"error":{"code":-32600,"message":"JSON-RPC batching is not supported in protocol version 2025-11-25."},"jsonrpc":"2.0"})");

    McpStdioClient older(OMBRIX_MCP_BINARY);
    older.initialize("2025-03-26");
    EXPECT_EQ(older.request(batch),
              R"([{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{"prompts":[]}}])");
    // A batch of one is answered with a bare reply object, not a one-element array.
    EXPECT_EQ(older.request(std::string("[") + requestLine(3, "ping") + "]"),
              R"({"id":3,"jsonrpc":"2.0","result":{}})");
}

// A batch whose first request is initialize opens the session for the rest of that batch. The
// whole batch is answered as one array, although no version was negotiated before it arrived.
TEST(Protocol, ABatchOpenedByInitializeIsAnsweredWhole) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    EXPECT_EQ(
        client.request(R"([{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}},)" +
                       requestLine(1, "ping") + "]"),
        std::string("[") + initializeReply("2025-11-25") + R"(,{"id":1,"jsonrpc":"2.0","result":{}}])");
}

TEST(Protocol, SessionLevelErrors) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.initialize();
    EXPECT_EQ(client.request(requestLine(1, "resources/unknown")),
              R"({"error":{"code":-32601,"message":"Method not found"},"id":1,"jsonrpc":"2.0"})");
    EXPECT_EQ(client.request(requestLine(2, "tools/call", R"({"arguments":{}})")),
              R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":2,"jsonrpc":"2.0"})");
    // A `_meta` protocol version on a single request is checked against the supported list. An
    // unsupported one gets -32004, with the requested and supported versions in `data`.
    EXPECT_EQ(
        client.request(requestLine(3, "ping", R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2020-01-01"}})")),
        R"({"error":{"code":-32004,"data":{"requested":"2020-01-01","supported":["2025-11-25","2025-06-18","2025-03-26"]},"message":"Unsupported protocol version"},"id":3,"jsonrpc":"2.0"})");
    EXPECT_EQ(
        client.request(requestLine(4, "logging/setLevel", R"({"level":"verbose"})")),
        R"({"error":{"code":-32602,"message":"Invalid log level: 'verbose'. Valid levels are: debug, info, notice, warning, error, critical, alert, emergency"},"id":4,"jsonrpc":"2.0"})");
    EXPECT_EQ(
        client.request(requestLine(5, "prompts/get", R"({"name":"p/q"})")),
        R"({"error":{"code":-32000,"message":"The tool 'p/q' was not found on the server"},"id":5,"jsonrpc":"2.0"})");
}

// A reply names its request's id: a string as sent, a whole number as the exact
// integer it writes, however it is written. Any other number is refused like
// an undecodable line: no reply, one log line.
TEST(Protocol, ARequestIdIsAnsweredExactlyOrTheLineIsRefused) {
    // Each pair holds an id as written on the wire and the id expected back, or nullopt when the
    // line is refused. For example, "1e2" comes back as 100 and "-0.0" as 0. "9007199254740993.0"
    // comes back exactly as 9007199254740993, although 2^53+1 has no exact double. Refused ids
    // include 1.5 (not whole), 1e-400, -2^63-1, 2^63 and 2^64, which fall outside the signed
    // 64-bit range.
    const std::vector<std::pair<std::string, std::optional<std::string>>> idsAnswered{
        {"0", "0"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {R"("9007199254740993.0")", R"("9007199254740993.0")"},
        {"1.0", "1"},
        {"1e2", "100"},
        {"-1e2", "-100"},
        {"-0.0", "0"},
        {"9007199254740993.0", "9007199254740993"},
        {"123456789012345678.0", "123456789012345678"},
        {"9223372036854775807.0", "9223372036854775807"},
        {"2.50e1", "25"},
        {"1.5", std::nullopt},
        {"1e-400", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"9223372036854775808.0", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.initialize();
    std::size_t refusals = 0;
    for (const auto& [id, answered] : idsAnswered) {
        // Every odd id is followed by a ping with id 1. Its reply is always the next line after
        // any answer to the odd id, so a refused line shows up as the id-1 reply coming straight
        // away.
        client.writeLine(R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})");
        client.writeLine(requestLine(1, "ping"));
        if (answered) {
            EXPECT_EQ(client.readLine(), R"({"id":)" + *answered + R"(,"jsonrpc":"2.0","result":{}})") << id;
        } else {
            ++refusals;
        }
        EXPECT_EQ(client.readLine(), R"({"id":1,"jsonrpc":"2.0","result":{}})") << id;
    }
    // Refusals produce no reply, only a log line on standard error. Waiting for exactly that many
    // lines keeps the check below from racing the writes.
    ASSERT_TRUE(client.waitForStandardErrorLines(refusals));
    for (const std::string& line : client.standardErrorLines()) {
        EXPECT_TRUE(line.ends_with("Error handling stdio message: member \"id\" must be a string, or a whole number "
                                   "within the signed 64-bit range"))
            << line;
    }
    // One log line per refusal and none for the answered ids.
    EXPECT_EQ(client.standardErrorLines().size(), refusals);
}

// The same rule holds where the id is read for the gate and inside a batch.
TEST(Protocol, AWholeNumberIdWrittenAsADoubleIsRefusedBeforeInitializeAndAnsweredInABatch) {
    // The initialization gate reads the id by the same rule: 1.0 is echoed as 1 in the refusal.
    McpStdioClient client(OMBRIX_MCP_BINARY);
    EXPECT_EQ(
        client.request(R"({"jsonrpc":"2.0","id":1.0,"method":"ping"})"),
        R"({"error":{"code":-32000,"message":"Session not initialized. Send initialize first."},"id":1,"jsonrpc":"2.0"})");
    // 2025-03-26 is chosen because it still allows batches, so the second member's id 2.0 can be
    // answered as 2 inside the array.
    client.initialize("2025-03-26");
    EXPECT_EQ(
        client.request(R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","id":2.0,"method":"ping"}])"),
        R"([{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{}}])");
}

// An unknown tool is reported as a tool result with `isError`, not as a JSON-RPC error. Names
// match case-sensitively, so PING_HOST is not ping_host.
TEST(Protocol, ToolCallOfAnUnknownToolIsAnErrorResult) {
    McpStdioClient client(OMBRIX_MCP_BINARY);
    client.initialize();
    EXPECT_EQ(
        client.request(requestLine(1, "tools/call", R"({"name":"PING_HOST"})")),
        R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"The tool 'PING_HOST' was not found on the server","type":"text"}],"isError":true}})");
}

TEST(Protocol, SubscriptionsNeedNoHost) {
    // The socket path points nowhere, so these replies show that subscribing and unsubscribing
    // never need the host.
    McpStdioClient client(OMBRIX_MCP_BINARY, {}, {{"OMBRIX_MCP_SOCKET_PATH", "/nonexistent/ombrix.sock"}});
    client.initialize();
    EXPECT_EQ(client.request(requestLine(1, "resources/subscribe", R"({"uri":"ombrix://targets"})")),
              R"({"id":1,"jsonrpc":"2.0","result":{}})");
    EXPECT_EQ(client.request(requestLine(2, "resources/unsubscribe", R"({"uri":"ombrix://targets"})")),
              R"({"id":2,"jsonrpc":"2.0","result":{}})");
    // A subscribe with no `uri` is the one case here that fails, with -32602.
    EXPECT_EQ(
        client.request(requestLine(3, "resources/subscribe", "{}")),
        R"({"error":{"code":-32602,"message":"Invalid parameters: 'uri' parameter is required"},"id":3,"jsonrpc":"2.0"})");
}

TEST(Protocol, StartUpAndSessionRequestsNeverConnectToTheHost) {
    ombrix::testSupport::TestHost host;
    McpStdioClient client(OMBRIX_MCP_BINARY, {}, {{"OMBRIX_MCP_SOCKET_PATH", host.socketPath()}});
    client.initialize();
    for (const char* method : {"ping", "tools/list", "prompts/list", "resources/templates/list", "server/discover"}) {
        // Only checks that some reply arrived; the contents are covered elsewhere.
        EXPECT_NE(client.request(requestLine(1, method)), std::nullopt) << method;
    }
    client.request(requestLine(2, "resources/subscribe", R"({"uri":"ombrix://targets"})"));
    // Closing standard input ends the session. The process must then exit on its own, with nothing
    // written to standard error and no connection ever made to the listening host.
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), (McpStdioClient::ExitStatus{true, 0, 0}));
    EXPECT_EQ(host.connectionCount(), 0u);
    EXPECT_EQ(client.standardError(), "");
}

} // namespace
} // namespace ombrix
