/*
 * Tests the session's answers through SessionHarness, one JSON-RPC line at a time, comparing each
 * reply as exact text. The parameterised LineCase suites give every case a fresh harness, send its
 * `before` lines with their replies unchecked, then compare the reply to its last line. The suites
 * cover the initialise gate, batches, version negotiation, methods the session answers itself, and
 * methods it hands to the handler. Separate tests read the RecordingHandler's records, the
 * session's own state (initialised flag, negotiated version, subscriptions) and what its
 * notifications write. No case shares a harness with another, so no state carries between them.
 */
#include "SessionHarness.h"

#include "core/json/DecodingError.h"

#include <gtest/gtest.h>

namespace ombrix::mcp {
namespace {

using testSupport::SessionHarness;

// Builds an initialize request with id 0 and only protocolVersion in params, without the
// capabilities and clientInfo that SessionHarness::initialize sends; the cases show the session
// accepts this shorter form.
std::string initializeLine(std::string_view version) {
    return R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" + std::string(version) +
           R"("}})";
}

// The initialize lines for the latest supported version and the oldest supported version, which
// most cases send first.
const std::string init1125 = initializeLine("2025-11-25");
const std::string init0326 = initializeLine("2025-03-26");
// The refusal a request with id 1 gets before initialisation; the gate cases also use it as the
// first element of refused batches. In every expected text the keys appear in sorted order, as
// stdoutLineStyle writes them.
const std::string notInitialised =
    R"({"error":{"code":-32000,"message":"Session not initialized. Send initialize first."},"id":1,"jsonrpc":"2.0"})";
// Spliced into each expected initialize and server/discover result; serverInfo carries
// RecordingHandler's identity, with its two nullopt fields absent from the output.
const std::string capabilities =
    R"({"completions":{},"experimental":{},"resources":{"listChanged":true,"subscribe":true},"tools":{"listChanged":true}})";
const std::string serverInfo = R"({"description":"A test server.","name":"tester","version":"9.9"})";

struct LineCase {
    std::string name;
    std::vector<std::string> before; // sent first; their replies are not checked
    std::string line;
    // An empty optional means send must return nothing, that is, the session writes no line.
    std::optional<std::string> expected;
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SessionAnswers : public testing::TestWithParam<LineCase> {};

// Each case gets a new harness, so state set by the `before` lines of one case cannot leak into
// another.
TEST_P(SessionAnswers, Line) {
    const LineCase& c = GetParam();
    SessionHarness harness;
    for (const std::string& line : c.before) {
        harness.send(line);
    }
    EXPECT_EQ(harness.send(c.line), c.expected);
}

// Before initialize, a request is refused and a notification gets no reply at all.
// server/discover, and a lone request whose _meta names a version by marker, pass without
// initialising the session. In a batch the marker does not open the gate; only a batch whose first
// member is initialize passes, and its later members are answered even at a version that refuses
// batches once negotiated. A refused batch answers only its requests, and a single refusal comes
// back bare rather than in an array.
INSTANTIATE_TEST_SUITE_P(
    Gate, SessionAnswers,
    testing::Values(
        LineCase{"RequestBeforeInitializeIsRefused", {}, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", notInitialised},
        LineCase{"NotificationBeforeInitializeGetsNothing", {}, R"({"jsonrpc":"2.0","method":"ping"})", std::nullopt},
        LineCase{"LoneDiscoverPassesTheGate",
                 {},
                 R"({"jsonrpc":"2.0","id":1,"method":"server/discover"})",
                 R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"resultType":"complete","serverInfo":)" + serverInfo +
                     R"(,"supportedVersions":["2025-11-25","2025-06-18","2025-03-26"]}})"},
        LineCase{"DiscoverLeavesTheSessionUninitialised",
                 {R"({"jsonrpc":"2.0","id":9,"method":"server/discover"})"},
                 R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
                 notInitialised},
        LineCase{
            "MarkerOnlyVersionPassesTheGateAlone",
            {},
            R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        LineCase{
            "MarkerOnlyVersionDoesNotPassInABatch",
            {},
            R"([{"jsonrpc":"2.0","id":1,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}},)"
            R"({"jsonrpc":"2.0","id":"b","method":"ping"}])",
            R"([)" + notInitialised +
                R"(,{"error":{"code":-32000,"message":"Session not initialized. Send initialize first."},"id":"b","jsonrpc":"2.0"}])"},
        LineCase{"RefusedBatchAnswersOnlyItsRequests",
                 {},
                 R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"jsonrpc":"2.0","id":1,"method":"ping"}])",
                 notInitialised},
        LineCase{
            "BatchStartingWithInitializePassesAtAnyVersion",
            {},
            R"([{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}},{"jsonrpc":"2.0","id":2,"method":"ping"}])",
            R"([{"id":1,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                R"(,"protocolVersion":"2025-06-18","serverInfo":)" + serverInfo +
                R"(}},{"id":2,"jsonrpc":"2.0","result":{}}])"},
        LineCase{
            "InitializeNotFirstInBatchIsRefused",
            {},
            R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","id":2,"method":"initialize"}])",
            R"([)" + notInitialised +
                R"(,{"error":{"code":-32000,"message":"Session not initialized. Send initialize first."},"id":2,"jsonrpc":"2.0"}])"}));

// A one-element array gets a bare object reply. Under the two newer supported versions any larger
// batch gets one -32600 error without an id, naming the negotiated version. Under the oldest
// supported version the members are answered in order, as an array. A batch that yields a single
// reply is answered bare, and a batch of client replies, or an empty array, writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Batches, SessionAnswers,
    testing::Values(
        LineCase{"ArrayOfOneGetsABareReply",
                 {init1125},
                 R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
                 R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        LineCase{
            "BatchRefusedUnderLatestVersion",
            {init1125},
            R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","id":2,"method":"ping"}])",
            R"({"error":{"code":-32600,"message":"JSON-RPC batching is not supported in protocol version 2025-11-25."},"jsonrpc":"2.0"})"},
        LineCase{
            "BatchRefusedUnder0618",
            {initializeLine("2025-06-18")},
            R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"x"}])",
            R"({"error":{"code":-32600,"message":"JSON-RPC batching is not supported in protocol version 2025-06-18."},"jsonrpc":"2.0"})"},
        LineCase{
            "BatchAnsweredInOrderUnder0326",
            {init0326},
            R"([{"jsonrpc":"2.0","id":"a","method":"ping"},{"jsonrpc":"2.0","id":2,"method":"nope"}])",
            R"([{"id":"a","jsonrpc":"2.0","result":{}},{"error":{"code":-32601,"message":"Method not found"},"id":2,"jsonrpc":"2.0"}])"},
        LineCase{"BatchWithOneRequestAndOneNotificationGetsABareReply",
                 {init0326},
                 R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"}])",
                 R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        LineCase{"BatchOfClientRepliesGetsNothing",
                 {init0326},
                 R"([{"jsonrpc":"2.0","id":1,"result":{}},{"jsonrpc":"2.0","error":{"code":1,"message":"m"}}])",
                 std::nullopt},
        LineCase{"EmptyArrayGetsNothing", {init1125}, "[]", std::nullopt}));

// An initialize that offers an unsupported version, the marker-only version, a non-string version
// or no params at all is answered with the latest supported version, whereas a supported offer is
// kept. A later initialize replaces the version in force. On a request, a string marker naming an
// unsupported version is refused with -32004 and data listing the requested and supported
// versions. server/discover ignores the marker, and a marker that is not a string counts as no
// marker.
INSTANTIATE_TEST_SUITE_P(
    Versions, SessionAnswers,
    testing::Values(
        LineCase{"OldVersionNegotiatesTheFallback",
                 {},
                 initializeLine("2024-11-05"),
                 R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"protocolVersion":"2025-11-25","serverInfo":)" + serverInfo + "}}"},
        LineCase{"MarkerOnlyVersionIsNeverNegotiated",
                 {},
                 initializeLine("2026-07-28"),
                 R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"protocolVersion":"2025-11-25","serverInfo":)" + serverInfo + "}}"},
        LineCase{"NonStringVersionNegotiatesTheFallback",
                 {},
                 R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":7}})",
                 R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"protocolVersion":"2025-11-25","serverInfo":)" + serverInfo + "}}"},
        LineCase{"NoParamsNegotiatesTheFallback",
                 {},
                 R"({"jsonrpc":"2.0","id":0,"method":"initialize"})",
                 R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"protocolVersion":"2025-11-25","serverInfo":)" + serverInfo + "}}"},
        LineCase{"OfferedVersionIsNegotiated",
                 {},
                 init0326,
                 R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                     R"(,"protocolVersion":"2025-03-26","serverInfo":)" + serverInfo + "}}"},
        LineCase{
            "RepeatedInitializeReplacesTheVersion",
            {init0326, initializeLine("2025-06-18")},
            R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","id":2,"method":"ping"}])",
            R"({"error":{"code":-32600,"message":"JSON-RPC batching is not supported in protocol version 2025-06-18."},"jsonrpc":"2.0"})"},
        LineCase{
            "UnknownMarkerIsRefused",
            {init1125},
            R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2001-01-01"}}})",
            R"({"error":{"code":-32004,"data":{"requested":"2001-01-01","supported":["2025-11-25","2025-06-18","2025-03-26"]},"message":"Unsupported protocol version"},"id":3,"jsonrpc":"2.0"})"},
        LineCase{
            "UnknownMarkerIsIgnoredByDiscover",
            {},
            R"({"jsonrpc":"2.0","id":3,"method":"server/discover","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"x"}}})",
            R"({"id":3,"jsonrpc":"2.0","result":{"capabilities":)" + capabilities +
                R"(,"resultType":"complete","serverInfo":)" + serverInfo +
                R"(,"supportedVersions":["2025-11-25","2025-06-18","2025-03-26"]}})"},
        LineCase{
            "NonStringMarkerIsNoMarker",
            {init1125},
            R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":5}}})",
            R"({"id":3,"jsonrpc":"2.0","result":{}})"}));

// Methods the session answers without the handler. logging/setLevel matches levels in any letter
// case and echoes an unknown level exactly as sent. Completion for a declared template parameter
// reports hasMore and total, while other completions give only an empty values list. A
// cancellation for an already answered id writes nothing, and an id that was cancelled can be used
// again. A null id makes the message a notification, and string ids are echoed unchanged.
INSTANTIATE_TEST_SUITE_P(
    SessionRequests, SessionAnswers,
    testing::Values(
        LineCase{"PromptsListIsEmpty",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"prompts/list"})",
                 R"({"id":1,"jsonrpc":"2.0","result":{"prompts":[]}})"},
        LineCase{
            "PromptsGetWithANameIsNotFound",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"prompts/get","params":{"name":"summarise"}})",
            R"({"error":{"code":-32000,"message":"The tool 'summarise' was not found on the server"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"PromptsGetWithoutANameIsInvalid",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"prompts/get","params":{"name":3}})",
                 R"({"error":{"code":-32602,"message":"Missing prompt name"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"UnknownMethodIsNotFound",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"sampling/createMessage"})",
                 R"({"error":{"code":-32601,"message":"Method not found"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"SetLevelAcceptsAnyLetterCase",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"logging/setLevel","params":{"level":"WARNING"}})",
                 R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        LineCase{
            "SetLevelNamesAnUnknownLevelAsSent",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"logging/setLevel","params":{"level":"Verbose"}})",
            R"({"error":{"code":-32602,"message":"Invalid log level: 'Verbose'. Valid levels are: debug, info, notice, warning, error, critical, alert, emergency"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "SetLevelWithoutALevel",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"logging/setLevel","params":{"level":1}})",
            R"({"error":{"code":-32602,"message":"Invalid parameters: 'level' parameter is required"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "CompletionOfATemplateParameter",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"completion/complete","params":{"ref":{"type":"ref/resource","uri":"test://items/{itemIdentifier}/detail"},"argument":{"name":"itemIdentifier","value":"a"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"completion":{"hasMore":false,"total":0,"values":[]}}})"},
        LineCase{
            "CompletionOfAnUnknownParameter",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"completion/complete","params":{"ref":{"type":"ref/resource","uri":"test://items/{itemIdentifier}/detail"},"argument":{"name":"other"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"completion":{"values":[]}}})"},
        LineCase{
            "CompletionOfAPrompt",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"completion/complete","params":{"ref":{"type":"ref/prompt","name":"p"},"argument":{"name":"x"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"completion":{"values":[]}}})"},
        LineCase{"CompletionWithoutParams",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"completion/complete"})",
                 R"({"id":1,"jsonrpc":"2.0","result":{"completion":{"values":[]}}})"},
        LineCase{"CancellingAnAnsweredRequestWritesNothing",
                 {init1125, R"({"jsonrpc":"2.0","id":7,"method":"ping"})"},
                 R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})",
                 std::nullopt},
        LineCase{"ARequestReusingACancelledIdIsAnswered",
                 {init1125, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})"},
                 R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
                 R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        LineCase{
            "IdOfNullMakesANotification", {init1125}, R"({"jsonrpc":"2.0","id":null,"method":"ping"})", std::nullopt},
        LineCase{"IdIsEchoedAsReceived",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":"x/y","method":"ping"})",
                 R"({"id":"x/y","jsonrpc":"2.0","result":{}})"}));

// Methods handed on to RecordingHandler. tools/list writes only the ToolHints set to true and
// turns the empty schema into a closed object schema. tools/call needs a string name, but
// arguments that are not an object still reach the handler. A resource-not-found error maps to
// -32001 naming the URI, and a plain exception maps to -32000 with "Error getting resource:"
// prefixed. Subscribe and unsubscribe need a uri, and subscribe accepts any text as one.
INSTANTIATE_TEST_SUITE_P(
    HandedOn, SessionAnswers,
    testing::Values(
        LineCase{
            "ToolsListFromTheHandler",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})",
            R"({"id":1,"jsonrpc":"2.0","result":{"tools":[{"annotations":{"idempotentHint":true,"readOnlyHint":true},"description":"Echoes.","inputSchema":{"additionalProperties":false,"type":"object"},"name":"echo"}]}})"},
        LineCase{"ToolCallWithoutParams",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})",
                 R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"ToolCallWithANumberForName",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":5}})",
                 R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "ToolCallIsHandedOn",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":[1]}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"called echo","type":"text"}],"isError":false}})"},
        LineCase{
            "ToolsListBeforeInitializeWithTheMarker",
            {},
            R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"tools":[{"annotations":{"idempotentHint":true,"readOnlyHint":true},"description":"Echoes.","inputSchema":{"additionalProperties":false,"type":"object"},"name":"echo"}]}})"},
        LineCase{"ResourceReadWithoutUri",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":1}})",
                 R"({"error":{"code":-32602,"message":"Invalid or missing URI parameter"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"ResourceReadOfAnUnknownUri",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"test://nothing"}})",
                 R"({"error":{"code":-32001,"message":"Resource not found: test://nothing"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "ResourceReadThatFails",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"test://broken"}})",
            R"({"error":{"code":-32000,"message":"Error getting resource: host unreachable"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "ResourceRead",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"test://items"}})",
            R"({"id":1,"jsonrpc":"2.0","result":{"contents":[{"mimeType":"application/json","text":"[]","uri":"test://items"}]}})"},
        LineCase{
            "ResourceTemplates",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"resources/templates/list"})",
            R"({"id":1,"jsonrpc":"2.0","result":{"resourceTemplates":[{"mimeType":"application/json","name":"Item detail","uriTemplate":"test://items/{itemIdentifier}/detail"}]}})"},
        LineCase{"ResourceListDefaultsToEmpty",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})",
                 R"({"id":1,"jsonrpc":"2.0","result":{"resources":[]}})"},
        LineCase{
            "SubscribeWithoutUri",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"resources/subscribe","params":{}})",
            R"({"error":{"code":-32602,"message":"Invalid parameters: 'uri' parameter is required"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{
            "UnsubscribeWithoutUri",
            {init1125},
            R"({"jsonrpc":"2.0","id":1,"method":"resources/unsubscribe"})",
            R"({"error":{"code":-32602,"message":"Invalid parameters: 'uri' parameter is required"},"id":1,"jsonrpc":"2.0"})"},
        LineCase{"SubscribeToAnyText",
                 {init1125},
                 R"({"jsonrpc":"2.0","id":1,"method":"resources/subscribe","params":{"uri":"no such thing"}})",
                 R"({"id":1,"jsonrpc":"2.0","result":{}})"}));

// The first call comes before initialize and passes the gate through its marker, so the handler
// sees the marker's version. The loop then sends four calls whose arguments are not objects; each
// of them reaches the handler as an empty object under the negotiated version, giving 1 + 4 = 5
// records.
TEST(Session, ToolCallsGetTheArgumentObjectAndTheVersionInForce) {
    SessionHarness harness;
    harness.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"a":1},)"
                 R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})");
    harness.initialize("2025-03-26");
    for (const char* arguments : {"null", "[]", "\"x\"", "5"}) {
        harness.send(
            std::string(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":)") +
            arguments + "}}");
    }
    ASSERT_EQ(harness.handler.toolCalls.size(), 5u);
    EXPECT_EQ(harness.handler.toolCalls[0].protocolVersion, "2026-07-28");
    EXPECT_EQ(toJsonText(JsonValue::object(harness.handler.toolCalls[0].arguments)), R"({"a":1})");
    for (std::size_t index = 1; index < 5; ++index) {
        EXPECT_EQ(harness.handler.toolCalls[index].protocolVersion, "2025-03-26");
        EXPECT_TRUE(harness.handler.toolCalls[index].arguments.empty());
    }
}

// The handler throws a plain runtime_error, and the session turns it into a JSON-RPC internal
// error (-32603) whose message is the exception text.
TEST(Session, AnUnexpectedHandlerFailureBecomesAnInternalError) {
    SessionHarness harness;
    harness.initialize();
    harness.handler.toolFailure = "bad state";
    EXPECT_EQ(harness.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo"}})"),
              R"({"error":{"code":-32603,"message":"bad state"},"id":1,"jsonrpc":"2.0"})");
}

// A refused ping sets neither the flag nor the version, while initialize sets both. Subscriptions
// are matched by exact, case-sensitive URI, and unsubscribing from a URI never subscribed still
// succeeds with an empty result.
TEST(Session, KeepsTheStateTheClientSets) {
    SessionHarness harness;
    EXPECT_FALSE(harness.session->isInitialised());
    harness.send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_FALSE(harness.session->isInitialised());
    EXPECT_FALSE(harness.session->negotiatedVersion());

    harness.initialize("2025-06-18");
    EXPECT_TRUE(harness.session->isInitialised());
    EXPECT_EQ(harness.session->negotiatedVersion(), "2025-06-18");

    harness.send(R"({"jsonrpc":"2.0","id":4,"method":"resources/subscribe","params":{"uri":"test://a"}})");
    harness.send(R"({"jsonrpc":"2.0","id":5,"method":"resources/subscribe","params":{"uri":"test://b"}})");
    harness.send(R"({"jsonrpc":"2.0","id":6,"method":"resources/unsubscribe","params":{"uri":"test://a"}})");
    EXPECT_EQ(
        harness.send(R"({"jsonrpc":"2.0","id":7,"method":"resources/unsubscribe","params":{"uri":"test://never"}})"),
        R"({"id":7,"jsonrpc":"2.0","result":{}})");
    EXPECT_FALSE(harness.session->isSubscribed("test://a"));
    EXPECT_TRUE(harness.session->isSubscribed("test://b"));
    EXPECT_FALSE(harness.session->isSubscribed("test://B"));
}

// An initialize refused for an unsupported marker version (-32004) still leaves the session
// initialised without a negotiated version, so the flag is set before the version check answers.
TEST(Session, InitializeIsFlaggedBeforeItIsAnsweredEvenWhenRefused) {
    SessionHarness harness;
    const auto reply = harness.send(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"1999-01-01"}}})");
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("-32004"), std::string::npos);
    EXPECT_TRUE(harness.session->isInitialised());
    EXPECT_FALSE(harness.session->negotiatedVersion());
}

// The session's notifications reach the callback only while one is attached; sending before
// attachOutput or after detachOutput writes nothing and does not fail.
TEST(Session, NotificationsGoToTheAttachedOutputOnly) {
    SessionHarness harness;
    harness.session->sendResourceListChanged(); // nothing attached: nothing happens

    std::vector<std::string> written;
    harness.session->attachOutput(
        [&written](const JsonValue& message) { written.push_back(toJsonText(message, stdoutLineStyle)); });
    harness.session->sendResourceListChanged();
    harness.session->sendResourceUpdated("ombrix://targets/A/hierarchy");
    harness.session->detachOutput();
    harness.session->sendResourceListChanged();

    EXPECT_EQ(
        written,
        (std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})",
            R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"ombrix://targets/A/hierarchy"}})"}));
}

// An exception thrown by the output callback propagates out of the send call with its type intact.
TEST(Session, AFailingOutputFailsTheNotification) {
    SessionHarness harness;
    harness.session->attachOutput([](const JsonValue&) { throw std::runtime_error("Broken pipe"); });
    EXPECT_THROW(harness.session->sendResourceListChanged(), std::runtime_error);
}

} // namespace
} // namespace ombrix::mcp
