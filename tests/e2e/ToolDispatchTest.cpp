// tools/call through the binary: finding the tool, reading its arguments, and
// the shape of the result at each protocol version.
#include "ToolCallFixture.h"

namespace ombrix {
namespace {

// No arguments, null, an array and a string are all read as no arguments. ping_host needs none, so
// each call succeeds and sends one frame, four frames in all.
TEST_F(ToolCallTest, ArgumentsThatAreNoObjectCountAsNone) {
    for (const char* params : {R"({"name":"ping_host"})", R"({"name":"ping_host","arguments":null})",
                               R"({"name":"ping_host","arguments":[]})", R"({"name":"ping_host","arguments":"x"})"}) {
        EXPECT_EQ(
            client->request(requestLine(7, "tools/call", params)),
            R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"Host MCPBridge alive (Ombrix 1.0).","type":"text"}],"isError":false}})")
            << params;
    }
    EXPECT_EQ(host.receivedFrames().size(), 4u);
}

// A name that is not a string, or is missing, or params that are not an object, gives a JSON-RPC
// -32602 error, not a tool result with isError.
TEST_F(ToolCallTest, ANameThatIsNoStringIsAProtocolError) {
    for (const char* params : {R"({"name":5})", R"({"name":null})", "{}", "[]"}) {
        EXPECT_EQ(client->request(requestLine(3, "tools/call", params)),
                  R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":3,"jsonrpc":"2.0"})")
            << params;
    }
}

// Lookup is case-sensitive. For getHierarchy the missing targetIdentifier is reported before the
// name is rejected; once it is given, the tool is not found. The host is never connected to.
TEST_F(ToolCallTest, NamesAreLookedUpExactlyAndMethodNamesNeverRun) {
    EXPECT_EQ(errorText("Ping_Host"), "The tool 'Ping_Host' was not found on the server");
    EXPECT_EQ(errorText("getHierarchy"), "Missing required parameter 'targetIdentifier'");
    EXPECT_EQ(errorText("getHierarchy", R"({"targetIdentifier":"t"})"),
              "The tool 'getHierarchy' was not found on the server");
    EXPECT_EQ(host.connectionCount(), 0u);
}

// One row of the table: the tool, its raw arguments and the exact error text expected.
struct ArgumentCase {
    std::string tool;
    std::string argumentsJson;
    std::string error;
};

TEST_F(ToolCallTest, ArgumentErrorsAreErrorResultsAndTheHostIsNotAsked) {
    // In these rows: 7.0 counts as Int; 2^64−1 counts as UInt and 2^64 as Double; a bad element
    // reports its own type; a missing query is reported before the wrong type of targetIdentifier;
    // null is a type, not absence; a numeric string with a leading space is not read as a Double.
    const ArgumentCase cases[] = {
        {"get_hierarchy", R"({"targetIdentifier":7})",
         "Parameter 'targetIdentifier' expected type String but received type Int"},
        {"get_hierarchy", R"({"targetIdentifier":7.0})",
         "Parameter 'targetIdentifier' expected type String but received type Int"},
        {"get_hierarchy", R"({"targetIdentifier":"t","depth":2.5})",
         "Parameter 'depth' expected type Int but received type Double"},
        {"get_hierarchy", R"({"targetIdentifier":"t","depth":18446744073709551615})",
         "Parameter 'depth' expected type Int but received type UInt"},
        {"get_hierarchy", R"({"targetIdentifier":"t","depth":18446744073709551616})",
         "Parameter 'depth' expected type Int but received type Double"},
        {"find_views", R"({"targetIdentifier":"t","query":"x","matchFields":["title",3]})",
         "Parameter 'matchFields' expected type String but received type Int"},
        {"find_views", R"({"targetIdentifier":"t","query":"x","matchFields":"title"})",
         "Parameter 'matchFields' expected type Array of String but received type String"},
        {"find_views", R"({"targetIdentifier":"t","query":"x","includeHidden":0})",
         "Parameter 'includeHidden' expected type Bool but received type Int"},
        {"find_views", R"({"targetIdentifier":5})", "Missing required parameter 'query'"},
        {"modify_attribute", R"({"targetIdentifier":"t","objectIdentifier":"o","attributeIdentifier":"a","value":5})",
         "Parameter 'value' expected type AttributeValueInput but received type Int"},
        {"take_screenshot", R"({"targetIdentifier":"t","mode":null})",
         "Parameter 'mode' expected type String but received type Null"},
        {"diff_snapshots", R"({"baseSnapshotIdentifier":"a","headSnapshotIdentifier":"b","frameTolerance":" 1"})",
         "Parameter 'frameTolerance' expected type Double but received type String"},
    };
    for (const ArgumentCase& c : cases) EXPECT_EQ(errorText(c.tool, c.argumentsJson), c.error) << c.argumentsJson;
    // Argument errors never open a connection to the host.
    EXPECT_EQ(host.connectionCount(), 0u);
}

// A record holding "/": escaped in the text item, plain in the structured content.
const std::string searchWithSlash =
    R"({"matches":[],"totalMatchCount":0,"truncated":false,"searchedNodeCount":1,"searchedFields":["a/b"]})";
// The text item is the record with sorted keys, compact, with "/" written as "\/", then
// JSON-escaped once more to sit inside the reply's text string.
const std::string searchResultText =
    R"({\"matches\":[],\"searchedFields\":[\"a\\/b\"],\"searchedNodeCount\":1,\"totalMatchCount\":0,\"truncated\":false})";
// The same record as an object: keys sorted and the slash left plain.
const std::string searchStructured =
    R"({"matches":[],"searchedFields":["a/b"],"searchedNodeCount":1,"totalMatchCount":0,"truncated":false})";

// The first call of a fixture gets id 1, because nextIdentifier starts at 0 and is raised before
// it is used.
TEST_F(ToolCallTest, RecordsAreSortedCompactTextWithSlashesEscapedBesideStructuredContent) {
    host.onMethod("hierarchy.find", HostReply::result(parseJson(searchWithSlash)));
    EXPECT_EQ(callLine("find_views", R"({"targetIdentifier":"t","query":"x"})"),
              R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":")" + searchResultText +
                  R"(","type":"text"}],"isError":false,"structuredContent":)" + searchStructured + "}}");
}

TEST_F(ToolCallTest, StructuredContentDependsOnTheProtocolVersion) {
    host.onMethod("hierarchy.find", HostReply::result(parseJson(searchWithSlash)));
    // At 2025-03-26 there is no structuredContent; at the two later versions it is present and
    // equal to the parsed text item.
    for (const auto& [version, structured] :
         std::vector<std::pair<std::string, bool>>{{"2025-03-26", false}, {"2025-06-18", true}, {"2025-11-25", true}}) {
        // Replacing the pointer destroys the previous server, so each version gets a new process
        // initialised with it.
        client = startClient(host, version);
        const JsonValue record = call("find_views", R"({"targetIdentifier":"t","query":"x"})");
        EXPECT_EQ(memberNames(record).size(), structured ? 3u : 2u) << version;
        if (structured) {
            EXPECT_EQ(member(record, "structuredContent"), parseJson(textOf(record))) << version;
        }
        // Lists and text never carry it.
        EXPECT_EQ(memberNames(call("list_targets")), (std::vector<std::string>{"content", "isError"})) << version;
        // Neither list_targets nor ping_host carries structuredContent, at any of these versions.
        EXPECT_EQ(memberNames(call("ping_host")), (std::vector<std::string>{"content", "isError"})) << version;
    }
}

TEST_F(ToolCallTest, ARequestMarkedWithTheNewestVersionGetsStructuredContentWithoutInitialize) {
    host.onMethod("hierarchy.find", HostReply::result(parseJson(searchWithSlash)));
    // An empty version skips initialize, so only the protocolVersion in the request's _meta can
    // decide the shape of the reply.
    client = startClient(host, "");
    EXPECT_EQ(client->request(requestLine(1, "tools/call",
                                          R"({"name":"find_views","arguments":{"targetIdentifier":"t","query":"x"},)"
                                          R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})")),
              R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":")" + searchResultText +
                  R"(","type":"text"}],"isError":false,"structuredContent":)" + searchStructured + "}}");
}

} // namespace
} // namespace ombrix
