// The eleven host tools through the binary: the exact frame each one sends,
// what it returns, and the edge cases of their replies.
#include "ToolCallFixture.h"

#include <set>

namespace ombrix {
namespace {

// ---- The frames the tools send ----

struct FrameCase {
    // The tool's name and its arguments as JSON text, exactly as the client sends them.
    std::string tool;
    std::string argumentsJson;
    /// The whole frame but its "id".
    std::string frameJson;
};

// Prints the tool and its arguments, so two rows for the same tool can be told apart.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.tool << " " << c.argumentsJson; }

class SendsFrame : public ToolCallTest, public ::testing::WithParamInterface<FrameCase> {};

// One tool call must send exactly one frame. Both sides are compacted so the expected JSON may be
// spread over several lines.
TEST_P(SendsFrame, WithExactlyTheseMembers) {
    const FrameCase& c = GetParam();
    successText(c.tool, c.argumentsJson);
    ASSERT_EQ(host.receivedFrames().size(), 1u);
    EXPECT_EQ(compact(lastRequestWithoutIdentifier()), compact(parseJson(c.frameJson)));
}

// Builds the expected frame text without an id, and omits params when none are given. For example,
// frame("ping") yields {"kind":"request","method":"ping"}.
std::string frame(std::string_view method, std::string_view params = {}) {
    std::string text = R"({"kind":"request","method":")" + std::string(method) + '"';
    if (!params.empty()) text += R"(,"params":)" + std::string(params);
    return text + "}";
}

// These rows pin down how arguments are turned into the frame. list_targets drops an unknown
// argument. get_hierarchy keeps depth 0, drops includeLayoutGuides false, and turns the string "3"
// into 3. find_views adds includeHidden true when absent, parses matchFields given as JSON text,
// turns "false" into false, and passes limit -5 unchanged. read_attributes defaults
// includeUserCustom to true, and list_class_methods defaults includeArguments to false.
INSTANTIATE_TEST_SUITE_P(
    Inspection, SendsFrame,
    ::testing::Values(
        FrameCase{"ping_host", "{}", frame("ping")},
        FrameCase{"list_targets", R"({"ignored":1})", frame("targets.list")},
        FrameCase{"get_hierarchy", R"({"targetIdentifier":"t"})",
                  frame("hierarchy.read", R"({"targetIdentifier":"t"})")},
        FrameCase{"get_hierarchy", R"({"targetIdentifier":"t","depth":0,"includeLayoutGuides":false})",
                  frame("hierarchy.read", R"({"depth":0,"targetIdentifier":"t"})")},
        FrameCase{
            "get_hierarchy",
            R"({"targetIdentifier":"t","rootObjectIdentifier":"0x2","depth":"3","includeLayoutGuides":true})",
            frame("hierarchy.read",
                  R"({"depth":3,"includeLayoutGuides":true,"rootObjectIdentifier":"0x2","targetIdentifier":"t"})")},
        FrameCase{"find_views", R"({"targetIdentifier":"t","query":""})",
                  frame("hierarchy.find", R"({"includeHidden":true,"query":"","targetIdentifier":"t"})")},
        FrameCase{
            "find_views", R"({"targetIdentifier":"t","query":"x","matchFields":[]})",
            frame("hierarchy.find", R"({"includeHidden":true,"matchFields":[],"query":"x","targetIdentifier":"t"})")},
        FrameCase{"find_views",
                  R"({"targetIdentifier":"t","query":"x","matchFields":"[\"title\",\"className\"]",
                      "rootObjectIdentifier":"0x2","includeHidden":"false","limit":-5})",
                  frame("hierarchy.find", R"({"includeHidden":false,"limit":-5,"matchFields":["title","className"],
                      "query":"x","rootObjectIdentifier":"0x2","targetIdentifier":"t"})")},
        FrameCase{
            "read_attributes", R"({"targetIdentifier":"t","objectIdentifier":"0x2"})",
            frame("attributes.read", R"({"includeUserCustom":true,"objectIdentifier":"0x2","targetIdentifier":"t"})")},
        FrameCase{
            "read_view_details", R"({"targetIdentifier":"t","objectIdentifiers":[],"includeUserCustom":false})",
            frame("details.read", R"({"includeUserCustom":false,"objectIdentifiers":[],"targetIdentifier":"t"})")},
        FrameCase{"list_class_methods", R"({"targetIdentifier":"t"})",
                  frame("selectors.list", R"({"includeArguments":false,"targetIdentifier":"t"})")},
        FrameCase{"list_class_methods",
                  R"({"targetIdentifier":"t","objectIdentifier":"0x2","className":"UIView","includeArguments":true,
                      "nameFilter":"color","limit":0})",
                  frame("selectors.list", R"({"className":"UIView","includeArguments":true,"limit":0,
                      "nameFilter":"color","objectIdentifier":"0x2","targetIdentifier":"t"})")},
        FrameCase{"refresh_hierarchy", R"({"targetIdentifier":"t"})",
                  frame("hierarchy.refresh", R"({"targetIdentifier":"t"})")}));

// take_screenshot defaults mode to "group" and never forwards acknowledgeSecureContent to the
// host. modify_attribute drops a null data and an unknown extra member from value, and parses a
// value given as JSON text into an object.
INSTANTIATE_TEST_SUITE_P(
    Actions, SendsFrame,
    ::testing::Values(
        FrameCase{"take_screenshot", R"({"targetIdentifier":"t"})",
                  frame("screenshot.read", R"({"mode":"group","targetIdentifier":"t"})")},
        FrameCase{
            "take_screenshot",
            R"({"targetIdentifier":"t","objectIdentifier":"0x2","mode":"solo","maximumPixelDimension":4096,
                      "acknowledgeSecureContent":true})",
            frame("screenshot.read",
                  R"({"maximumPixelDimension":4096,"mode":"solo","objectIdentifier":"0x2","targetIdentifier":"t"})")},
        FrameCase{"invoke_method", R"({"targetIdentifier":"t","objectIdentifier":"0x2","selector":"setText:"})",
                  frame("invoke.method", R"({"objectIdentifier":"0x2","selector":"setText:","targetIdentifier":"t"})")},
        FrameCase{
            "modify_attribute",
            R"({"targetIdentifier":"t","objectIdentifier":"0x2","attributeIdentifier":"a",
                      "value":{"kind":"bool","data":true}})",
            frame("attribute.modify", R"({"attributeIdentifier":"a","objectIdentifier":"0x2","targetIdentifier":"t",
                      "value":{"data":true,"kind":"bool"}})")},
        FrameCase{
            "modify_attribute",
            R"({"targetIdentifier":"t","objectIdentifier":"0x2","attributeIdentifier":"a","value":{"kind":"color"}})",
            frame("attribute.modify", R"({"attributeIdentifier":"a","objectIdentifier":"0x2","targetIdentifier":"t",
                      "value":{"kind":"color"}})")},
        FrameCase{
            "modify_attribute",
            R"({"targetIdentifier":"t","objectIdentifier":"0x2","attributeIdentifier":"a",
                      "value":{"kind":"color","data":null,"extra":1}})",
            frame("attribute.modify", R"({"attributeIdentifier":"a","objectIdentifier":"0x2","targetIdentifier":"t",
                      "value":{"kind":"color"}})")},
        FrameCase{
            "modify_attribute",
            R"({"targetIdentifier":"t","objectIdentifier":"0x2","attributeIdentifier":"a",
                      "value":"{\"kind\":\"size\",\"data\":{\"w\":[1.5,null],\"h\":\"x/y\"}}"})",
            frame("attribute.modify", R"({"attributeIdentifier":"a","objectIdentifier":"0x2","targetIdentifier":"t",
                      "value":{"data":{"h":"x/y","w":[1.5,null]},"kind":"size"}})")}));

// Five calls must produce five distinct request identifiers in the frames the host received.
TEST_F(ToolCallTest, EveryRequestHasAFreshIdentifier) {
    for (int index = 0; index < 5; ++index) successText("ping_host");
    std::set<std::string> identifiers;
    for (const JsonValue& received : host.receivedFrames()) identifiers.insert(TestHost::identifierOf(received));
    EXPECT_EQ(identifiers.size(), 5u);
}

// ---- What the tools return ----

TEST_F(ToolCallTest, ListsComeBackAsTheInnerArrays) {
    // Each list tool returns only the array inside the host's result, as text. An empty targets
    // list comes back as the text "[]".
    EXPECT_EQ(successText("list_targets"),
              R"([{"applicationName":"Demo","deviceKind":"simulator","serverVersion":3,"targetIdentifier":"t"}])");
    EXPECT_EQ(successText("get_hierarchy", R"({"targetIdentifier":"t"})"),
              R"([{"alpha":1,"childObjectIdentifiers":[],"children":[],"className":"UIWindow",)"
              R"("frame":{"height":844,"width":390,"x":0,"y":0},"isHidden":false,"objectIdentifier":"0x1",)"
              R"("representsKeyWindow":true}])");
    host.onMethod("targets.list", HostReply::result(parseJson(R"({"targets":[]})")));
    const JsonValue empty = call("list_targets");
    EXPECT_EQ(compact(empty), R"({"content":[{"text":"[]","type":"text"}],"isError":false})");
}

// One shape of host reply to ping, and the text the tool should return for it.
struct PingCase {
    std::string name;
    std::string responseLine; // "ID" stands for the request's identifier
    std::string expected;
};

TEST_F(ToolCallTest, PingTellsTheHostsVersionOrJustOk) {
    // Only a string serverVersion produces the "alive" text. Every other shape, including a
    // response with no result at all, gives "ok", whereas other tools fail on a missing result.
    const PingCase cases[] = {
        {"string version", R"x({"kind":"response","id":"ID","result":{"serverVersion":"2.1 (beta/3)"}})x",
         "Host MCPBridge alive (Ombrix 2.1 (beta/3))."},
        {"number version", R"({"kind":"response","id":"ID","result":{"serverVersion":2}})", "ok"},
        {"empty object", R"({"kind":"response","id":"ID","result":{}})", "ok"},
        {"string result", R"({"kind":"response","id":"ID","result":"2.1"})", "ok"},
        {"array result", R"({"kind":"response","id":"ID","result":["2.1"]})", "ok"},
        {"null result", R"({"kind":"response","id":"ID","result":null})", "ok"},
        {"no result", R"({"kind":"response","id":"ID"})", "ok"},
    };
    for (const PingCase& c : cases) {
        // onNextRequest answers exactly one ping per case. The line is captured by value so each
        // lambda keeps its own copy.
        host.onNextRequest("ping", HostReply::raw([line = c.responseLine](const std::string& identifier) {
                               std::string text = line;
                               // Replaces the first "ID" with the real request identifier so the
                               // server can match the response to its request. The lowercase "id"
                               // key does not match, so only the placeholder is replaced.
                               text.replace(text.find("ID"), 2, identifier);
                               return std::vector<std::string>{text + "\n"};
                           }));
        // The expected text is encoded through JsonValue::string, so the quotes and parentheses in
        // the version compare in the server's own escaping.
        EXPECT_EQ(compact(call("ping_host")), R"({"content":[{"text":)" + compact(JsonValue::string(c.expected)) +
                                                  R"(,"type":"text"}],"isError":false})")
            << c.name;
    }
}

// An error member fails the ping even when a result sits beside it. The text is the host's code
// and message joined by ": ".
TEST_F(ToolCallTest, PingFailsWithTheHostsErrorEvenBesideAResult) {
    host.onNextRequest("ping", HostReply::error("bridge.unavailable", "Not ready."));
    EXPECT_EQ(errorText("ping_host"), "bridge.unavailable: Not ready.");
    host.onNextRequest("ping", HostReply::raw([](const std::string& identifier) {
                           return std::vector<std::string>{
                               R"({"kind":"response","id":")" + identifier +
                               R"(","result":{"serverVersion":"1"},"error":{"code":"c","message":"m"}})"
                               "\n"};
                       }));
    EXPECT_EQ(errorText("ping_host"), "c: m");
}

TEST_F(ToolCallTest, HostRefusalsReachTheAgentAsCodeAndMessage) {
    // A host refusal reaches the agent as the code, ": " and the message, with nothing added.
    host.onMethod("invoke.method", HostReply::error("invoke.unsupportedSelector", "setText: takes an argument."));
    EXPECT_EQ(errorText("invoke_method", R"({"targetIdentifier":"t","objectIdentifier":"0x2","selector":"setText:"})"),
              "invoke.unsupportedSelector: setText: takes an argument.");
}

// ---- Screenshots ----

std::string screenshotReply(bool secure, std::string_view imageData, std::string_view mode = "solo",
                            std::string_view mimeType = "image/png") {
    // Builds a host screenshot result. Its fixed objectIdentifier and byteCount of 2048 are the
    // values quoted in the expected error messages.
    return R"({"objectIdentifier":"0x600000abc123","mode":")" + std::string(mode) + R"(","imageData":")" +
           std::string(imageData) + R"(","mimeType":")" + std::string(mimeType) +
           R"(","pixelWidth":1,"pixelHeight":1,"sourcePixelWidth":1,"sourcePixelHeight":1,"byteCount":2048,
             "frame":{"x":0,"y":0,"width":1,"height":1},"servedFromCache":true,"containsSecureContent":)" +
           (secure ? "true" : "false") + "}";
}

// The message quotes the reply's mode and objectIdentifier. The request asked for group mode and
// gave no object, yet the text says "solo screenshot of 0x600000abc123".
const std::string secureContentMessage =
    "The requested capture region contains a secure-input view (solo screenshot of 0x600000abc123), and a "
    "screenshot cannot redact it \u2014 whatever is on screen ends up in the image. Retry with "
    "acknowledgeSecureContent: true if the user wants the picture anyway, or capture a specific child view that "
    "excludes the secure field.";

TEST_F(ToolCallTest, ASecureCaptureIsRefusedUnlessAcknowledged) {
    host.onMethod("screenshot.read", HostReply::result(parseJson(screenshotReply(true, "iVBORw0KGgo="))));
    // The host captured the key window; the message names what it captured.
    EXPECT_EQ(errorText("take_screenshot", R"({"targetIdentifier":"t"})"), secureContentMessage);
    // Once acknowledged, the same reply comes back as image content carrying the data and mimeType
    // unchanged.
    EXPECT_EQ(compact(call("take_screenshot", R"({"targetIdentifier":"t","acknowledgeSecureContent":true})")),
              R"({"content":[{"data":"iVBORw0KGgo=","mimeType":"image/png","type":"image"}],"isError":false})");
}

// A non-base64 image fails with the reply's reported byteCount. When the capture is also secure,
// the secure refusal is reported instead, so that check runs first.
TEST_F(ToolCallTest, ImageDataMustBeValidBase64AndTheSecureCheckComesFirst) {
    host.onMethod("screenshot.read", HostReply::result(parseJson(screenshotReply(false, "not base64!"))));
    EXPECT_EQ(errorText("take_screenshot", R"({"targetIdentifier":"t"})"),
              "The host returned image data that is not valid base64 (2048 bytes reported).");
    host.onMethod("screenshot.read", HostReply::result(parseJson(screenshotReply(true, "not base64!"))));
    EXPECT_EQ(errorText("take_screenshot", R"({"targetIdentifier":"t"})"), secureContentMessage);
}

// The mimeType is passed through unchecked, and empty image data is accepted and returned as an
// empty image.
TEST_F(ToolCallTest, TheImageKeepsTheRepliesMimeTypeAndMayBeEmpty) {
    host.onMethod("screenshot.read",
                  HostReply::result(parseJson(screenshotReply(false, "", "group", "image/x-made-up"))));
    EXPECT_EQ(compact(call("take_screenshot", R"({"targetIdentifier":"t"})")),
              R"({"content":[{"data":"","mimeType":"image/x-made-up","type":"image"}],"isError":false})");
}

} // namespace
} // namespace ombrix
