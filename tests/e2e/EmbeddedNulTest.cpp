// A text holding a NUL (U+0000) reaches the client whole, whether it came from
// the client or from the host: the NUL is written as \u0000 and nothing after it is lost.
#include "ToolCallFixture.h"

namespace ombrix {
namespace {

// Each row is one raw request line, sent exactly as written, and the exact reply line expected for
// it; the name only labels the row in test output.
struct NulCase {
    std::string name;
    std::string request;
    std::string reply;
};

// Prints a row by its name alone, so a failure message does not dump the full request and reply.
void PrintTo(const NulCase& row, std::ostream* os) { *os << row.name; }

class EmbeddedNul : public ToolCallTest, public ::testing::WithParamInterface<NulCase> {
protected:
    EmbeddedNul() {
        // The length 12 is passed explicitly so the string keeps the NUL and the "after" behind
        // it; built from the literal alone it would stop at the NUL.
        const std::string hostMessage("before\0after", 12);
        // The ping tool and the targets resource both end in this host error, so the last two rows
        // check that a NUL coming from the host survives into the text.
        host.onMethod("ping", HostReply::error("c", hostMessage));
        host.onMethod("targets.list", HostReply::error("c", hostMessage));
    }
};

TEST_P(EmbeddedNul, ReachesTheClientWhole) {
    const NulCase& row = GetParam();
    // One snapshot held, so a failed drop has a list of known snapshots to name.
    ASSERT_EQ(member(call("capture_snapshot", R"({"targetIdentifier":"t","refreshFirst":false})"), "isError"),
              JsonValue::boolean(false));
    EXPECT_EQ(client->request(row.request), row.reply);
    // A plain ping after every row shows the server still answers normally once the NUL has passed
    // through.
    EXPECT_EQ(client->request(requestLine(99, "ping")), R"({"id":99,"jsonrpc":"2.0","result":{}})");
}

// The fixed sentence that ends every snapshot.notFound message, kept apart so the
// SnapshotIdentifier row stays readable.
const std::string droppedTail =
    " Snapshots live only in this MCP server process and the oldest is evicted once the store is full, so an "
    "identifier from earlier in a long session may already be gone.";

// Each path gets a different kind of answer: prompts/get and resources/read fail as JSON-RPC
// errors with code -32000, while tools/call returns a result with isError true.
INSTANTIATE_TEST_SUITE_P(
    Texts, EmbeddedNul,
    ::testing::Values(
        NulCase{
            "PromptName", R"({"jsonrpc":"2.0","id":1,"method":"prompts/get","params":{"name":"x\u0000y"}})",
            R"({"error":{"code":-32000,"message":"The tool 'x\u0000y' was not found on the server"},"id":1,"jsonrpc":"2.0"})"},
        NulCase{
            "ToolName", R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"x\u0000y"}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"The tool 'x\u0000y' was not found on the server","type":"text"}],"isError":true}})"},
        NulCase{
            "SnapshotIdentifier",
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"drop_snapshot","arguments":{"snapshotIdentifier":"a\u0000b"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"snapshot.notFound: No snapshot named 'a\u0000b'. Known snapshots: snapshot-1.)" +
                droppedTail + R"(","type":"text"}],"isError":true}})"},
        NulCase{
            "HostErrorInAToolResult", R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping_host"}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"c: before\u0000after","type":"text"}],"isError":true}})"},
        NulCase{
            "HostErrorInAResourceRead",
            R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"ombrix://targets"}})",
            R"({"error":{"code":-32000,"message":"Error getting resource: c: before\u0000after"},"id":1,"jsonrpc":"2.0"})"}),
    [](const ::testing::TestParamInfo<NulCase>& param) { return param.param.name; });

} // namespace
} // namespace ombrix
