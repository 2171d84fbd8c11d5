// Bridge frames: their JSON form both ways, and turning a response into the
// record its caller asked for.
#include "core/bridge/MCPBridgeFrame.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/InspectionModels.h"

#include "unit/json/JsonTestPrinting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace ombrix {
namespace {

JsonValue json(std::string_view text) { return parseJson(text); }

// ---- Requests ----

TEST(BridgeRequest, ParamsOnlyWhenPresentAndEmptyMapIsAnObject) {
    // The three requests cover parameters absent (nullopt), empty (an empty JsonObject) and
    // filled. Absent parameters must leave the "params" member out entirely, while an empty map
    // must still be written as {}.
    const MCPBridgeRequest ping("3F2A8C1E-5B7D-4E09-A6C4-1D2E3F405B6A", "ping", std::nullopt);
    const MCPBridgeRequest empty("ID", "targets.list", JsonObject());
    const MCPBridgeRequest read(
        "ID", "hierarchy.read",
        JsonObject({{"targetIdentifier", JsonValue::string("demo/target")}, {"depth", JsonValue::integer(1)}}));
    // The constructor sets kind to request on its own: none of the three constructions passes a
    // kind.
    EXPECT_EQ(ping.kind, MCPBridgeFrameKind::request);

    const std::string pingText = encodeRequestFrame(ping);
    EXPECT_EQ(json(pingText),
              json(R"({"kind":"request","id":"3F2A8C1E-5B7D-4E09-A6C4-1D2E3F405B6A","method":"ping"})"));
    // Checks the raw text as well as the parsed value, so writing "params":null for a missing
    // parameter set would also fail here.
    EXPECT_EQ(pingText.find("params"), std::string::npos);
    EXPECT_EQ(json(encodeRequestFrame(empty)),
              json(R"({"kind":"request","id":"ID","method":"targets.list","params":{}})"));
    const std::string readText = encodeRequestFrame(read);
    EXPECT_EQ(json(readText), json(R"({"kind":"request","id":"ID","method":"hierarchy.read",)"
                                   R"("params":{"depth":1,"targetIdentifier":"demo/target"}})"));
    // The encoded frame must stay on one line, since frames on the socket are separated by line
    // feeds.
    EXPECT_EQ(readText.find('\n'), std::string::npos);
}

TEST(BridgeRequest, ReadsBackWhatItWrites) {
    const MCPBridgeRequest request("ID", "attribute.modify",
                                   JsonObject({{"value", json(R"({"kind":"bool","data":null})")}}));
    // Encodes and decodes again. The nested object inside params, with its null member, must come
    // back equal to what was sent.
    const MCPBridgeRequest read = decodeRequestFrame(encodeRequestFrame(request));
    EXPECT_EQ(read.identifier, "ID");
    EXPECT_EQ(read.method, "attribute.modify");
    ASSERT_TRUE(read.parameters.has_value());
    EXPECT_EQ(*read.parameters, *request.parameters);
    // An explicit "params":null reads as absent parameters, the same as leaving the member out.
    EXPECT_FALSE(decodeRequestFrame(R"({"kind":"request","id":"I","method":"ping","params":null})").parameters);
}

// ---- Frames that fail to read, as a whole ----

struct BadFrame {
    // Used both as the failure message and, through testName, as the gtest parameter name, so each
    // label in a suite must be distinct.
    std::string label;
    std::string text;
    // Selects decodeEventFrame instead of decodeResponseFrame for this case.
    bool asEvent = false;
};

// Lets gtest print a failing parameter by its label rather than by the raw frame text.
void PrintTo(const BadFrame& c, std::ostream* os) { *os << c.label; }

// gtest accepts only letters, digits and underscores in parameter names, so every other byte
// becomes '_'. For example, "kind a number" becomes "kind_a_number".
std::string testName(std::string label) {
    for (char& c : label)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    return label;
}

class RejectsFrame : public testing::TestWithParam<BadFrame> {};

// Each case must throw DecodingError in particular; any other exception, or none, fails the case.
TEST_P(RejectsFrame, WithDecodingError) {
    const BadFrame& c = GetParam();
    if (c.asEvent) {
        EXPECT_THROW((void)decodeEventFrame(c.text), DecodingError) << c.label;
    } else {
        EXPECT_THROW((void)decodeResponseFrame(c.text), DecodingError) << c.label;
    }
}

// Response cases cover a top-level value that is not an object, truncated text, and kind, id or
// error members that are missing or of the wrong type. The kind name is matched case-sensitively,
// and an error object needs both code and message as strings.
INSTANTIATE_TEST_SUITE_P(
    Responses, RejectsFrame,
    testing::Values(BadFrame{"array", R"([1])"}, BadFrame{"string", R"("response")"},
                    BadFrame{"malformed text", R"({"kind":"response","id":"A")"},
                    BadFrame{"kind missing", R"({"id":"A","result":{}})"},
                    BadFrame{"kind capitalised", R"({"kind":"Response","id":"A","result":{}})"},
                    BadFrame{"kind a number", R"({"kind":1,"id":"A","result":{}})"},
                    BadFrame{"kind null", R"({"kind":null,"id":"A","result":{}})"},
                    BadFrame{"id missing", R"({"kind":"response","result":{}})"},
                    BadFrame{"id a number", R"({"kind":"response","id":7,"result":{}})"},
                    BadFrame{"error without message", R"({"kind":"response","id":"A","error":{"code":"x"}})"},
                    BadFrame{"error code a number", R"({"kind":"response","id":"A","error":{"code":1,"message":"m"}})"},
                    BadFrame{"error a string", R"({"kind":"response","id":"A","error":"boom"})"}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// Event cases require topic to be a string and payload, when present, to be an object. A kind
// outside the three known names is rejected here too.
INSTANTIATE_TEST_SUITE_P(
    Events, RejectsFrame,
    testing::Values(BadFrame{"topic missing", R"({"kind":"event","payload":{}})", true},
                    BadFrame{"topic a number", R"({"kind":"event","topic":3})", true},
                    BadFrame{"payload an array", R"({"kind":"event","topic":"t","payload":[1]})", true},
                    BadFrame{"payload a string", R"({"kind":"event","topic":"t","payload":"p"})", true},
                    BadFrame{"kind unknown", R"({"kind":"notice","topic":"t"})", true}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// The message takes the form "member: reason" and quotes the unrecognised name exactly as it
// appeared in the frame.
TEST(BridgeResponse, DescriptionOfABadKindNamesTheMember) {
    try {
        (void)decodeResponseFrame(R"({"kind":"Response","id":"A"})");
        // Reached only when decoding did not throw.
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()), R"(kind: unknown name "Response")");
    }
}

// ---- Responses that read ----

TEST(BridgeResponse, UndeclaredMembersIgnoredResultMembersKept) {
    // The unknown top-level member "extra" is skipped, and the result is kept exactly, null member
    // and mixed integer/float array included. An error object with an extra "detail" member still
    // decodes, and both result and error can be present in one decoded frame.
    const auto response =
        decodeResponseFrame(R"({"extra":true,"kind":"response","id":"A","result":{"a":null,"b":[1,2.5]},)"
                            R"("error":{"code":"c","message":"m","detail":{"x":1}}})");
    EXPECT_EQ(response.kind, MCPBridgeFrameKind::response);
    EXPECT_EQ(response.identifier, "A");
    EXPECT_EQ(response.result, json(R"({"a":null,"b":[1,2.5]})"));
    ASSERT_TRUE(response.error.has_value());
    EXPECT_EQ(response.error->code(), "c");
    EXPECT_EQ(response.error->message(), "m");
}

TEST(BridgeResponse, KindIsReadButNotChecked) {
    // decodeResponseFrame accepts any of the three kind names and records it; only unknown names
    // fail, as the RejectsFrame cases show.
    const auto response = decodeResponseFrame(R"({"kind":"event","id":"A","result":{"serverVersion":"1.0"}})");
    EXPECT_EQ(response.kind, MCPBridgeFrameKind::event);
    EXPECT_EQ(response.result, json(R"({"serverVersion":"1.0"})"));
}

TEST(BridgeResponse, WritesAndReadsBack) {
    // The result holds a JSON null value here, not an empty optional.
    MCPBridgeResponse response{MCPBridgeFrameKind::response, "A", JsonValue::null(),
                               MCPBridgeErrorPayload("modify.readOnly", "Attribute is read-only.")};
    const std::string text = encodeResponseFrame(response);
    // A result holding null is written out as "result":null.
    EXPECT_EQ(json(text), json(R"({"kind":"response","id":"A","result":null,)"
                               R"("error":{"code":"modify.readOnly","message":"Attribute is read-only."}})"));
    const auto read = decodeResponseFrame(text);
    // Reading that same text gives back an empty optional, so a null result does not survive the
    // round trip as a value.
    EXPECT_FALSE(read.result.has_value()); // null reads as absent
    EXPECT_EQ(read.error->code(), "modify.readOnly");

    response.result.reset();
    response.error.reset();
    // With both optionals empty, neither result nor error is written.
    EXPECT_EQ(json(encodeResponseFrame(response)), json(R"({"kind":"response","id":"A"})"));
}

// ---- decodeResult ----

TEST(DecodeResult, ErrorWinsOverResult) {
    // The result below is a valid Rect, yet the error member still decides the outcome.
    const auto response =
        decodeResponseFrame(R"({"kind":"response","id":"A","result":{"x":1,"y":2,"width":3,"height":4},)"
                            R"("error":{"code":"modify.readOnly","message":"Attribute is read-only."}})");
    try {
        (void)response.decodeResult<Rect>();
        ADD_FAILURE() << "no error";
    } catch (const MCPBridgeErrorPayload& error) {
        // decodeResult throws the MCPBridgeErrorPayload itself, and its what() is "code: message".
        EXPECT_EQ(std::string(error.what()), "modify.readOnly: Attribute is read-only.");
        EXPECT_EQ(error.code(), "modify.readOnly");
    }
}

TEST(DecodeResult, MissingOrNullResultIsMissingResult) {
    // The three shapes are no result, a null result, and a null error with a null result. All
    // three end in BridgeResponseError, which shows that a null error counts as no error. The
    // message and requestIdentifier both carry the frame's id.
    for (const char* text :
         {R"({"kind":"response","id":"9C41D7E2-0A5B"})", R"({"kind":"response","id":"9C41D7E2-0A5B","result":null})",
          R"({"kind":"response","id":"9C41D7E2-0A5B","error":null,"result":null})"}) {
        try {
            (void)decodeResponseFrame(text).decodeResult<Rect>();
            ADD_FAILURE() << text;
        } catch (const BridgeResponseError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Host returned a success frame without a `result` body (request id 9C41D7E2-0A5B).")
                << text;
            EXPECT_EQ(error.requestIdentifier(), "9C41D7E2-0A5B");
        }
    }
}

TEST(DecodeResult, ReadsTheRecordFromTheResult) {
    // From a response kept for later, and from one about to be dropped.
    const auto response =
        decodeResponseFrame(R"({"kind":"response","id":"A","result":{"x":1,"y":2,"width":3,"height":4}})");
    // decodeResult is called on a const lvalue here and on a temporary on the next line. The 4.5
    // shows the height is read as a floating-point number.
    EXPECT_EQ(response.decodeResult<Rect>(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(decodeResponseFrame(R"({"kind":"response","id":"A","result":{"x":1,"y":2,"width":3,"height":4.5}})")
                  .decodeResult<Rect>(),
              (Rect{1, 2, 3, 4.5}));
    const auto text = decodeResponseFrame(R"({"kind":"response","id":"A","result":["a","b"]})");
    // Decoding from an rvalue copy must leave the original's result unchanged, whatever the two
    // copies share.
    auto copy = text;
    EXPECT_EQ(std::move(copy).decodeResult<std::vector<std::string>>(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text.result, json(R"(["a","b"])")) << "a result shared with another response stays intact";

    // A result that is present but not a Rect fails with DecodingError, not BridgeResponseError.
    // This holds for an empty object missing its fields and for an array.
    const auto empty = decodeResponseFrame(R"({"kind":"response","id":"A","result":{}})");
    EXPECT_THROW((void)empty.decodeResult<Rect>(), DecodingError);
    const auto notObject = decodeResponseFrame(R"({"kind":"response","id":"A","result":[1]})");
    EXPECT_THROW((void)notObject.decodeResult<Rect>(), DecodingError);
}

TEST(DecodeResult, NumbersReadAsAfterARoundTripThroughText) {
    // A whole-valued double reads into an integer field, an integer into a number field.
    MCPBridgeResponse response{MCPBridgeFrameKind::response, "A",
                               JsonValue::object({{"targetIdentifier", JsonValue::string("t")},
                                                  {"rootObjectIdentifiers", JsonValue::array({})},
                                                  {"nodeCount", JsonValue::number(5.0)},
                                                  {"previousNodeCount", JsonValue::integer(4)},
                                                  {"durationMilliseconds", JsonValue::number(-0.0)}}),
                               std::nullopt};
    const auto refresh = response.decodeResult<RefreshResult>();
    EXPECT_EQ(refresh.nodeCount, 5);
    // The stored value is the double -0.0; it compares equal to 0.
    EXPECT_EQ(refresh.durationMilliseconds, 0);

    response.result = JsonValue::object({{"x", JsonValue::integer(1)},
                                         {"y", JsonValue::number(2.5)},
                                         {"width", JsonValue::integer(-3)},
                                         {"height", JsonValue::number(4.0)}});
    // The reverse direction: the integer -3 fills Rect's number field, and 4.0 fills it as 4.
    EXPECT_EQ(response.decodeResult<Rect>(), (Rect{1, 2.5, -3, 4}));
}

// ---- Events ----

TEST(BridgeEvent, PayloadAbsentNullEmptyOrFull) {
    // An absent payload and a null payload both read as no payload; only {} gives a payload that
    // is present but empty.
    EXPECT_FALSE(decodeEventFrame(R"({"kind":"event","topic":"hierarchy.reloaded"})").payload.has_value());
    EXPECT_FALSE(decodeEventFrame(R"({"kind":"event","topic":"t","payload":null})").payload.has_value());
    const auto empty = decodeEventFrame(R"({"kind":"event","topic":"t","payload":{}})");
    ASSERT_TRUE(empty.payload.has_value());
    EXPECT_TRUE(empty.payload->empty());

    // The "id" member on an event frame is accepted and not kept.
    const auto full = decodeEventFrame(R"({"kind":"event","topic":"hierarchy.reloaded","id":"ignored",)"
                                       R"("payload":{"targetIdentifier":"demo-target","initiator":"agent","n":null}})");
    EXPECT_EQ(full.topic, "hierarchy.reloaded");
    ASSERT_TRUE(full.payload.has_value());
    EXPECT_EQ(full.payload->size(), 3U);
    EXPECT_EQ(*full.payload->find("initiator"), JsonValue::string("agent"));
    // A member whose value is null stays in the payload rather than being dropped; the size of 3
    // counts it.
    EXPECT_TRUE(full.payload->find("n")->isNull());
    // Encoding and decoding again gives back the same payload.
    EXPECT_EQ(decodeEventFrame(encodeEventFrame(full)).payload, full.payload);
}

TEST(FrameKind, CodedAsExactlyItsThreeNames) {
    // Each kind is written as its lower-case name. Decoding is case-sensitive, so "EVENT" throws.
    EXPECT_EQ(recordToJsonText(MCPBridgeFrameKind::request, bridgeFrameStyle), R"("request")");
    EXPECT_EQ(recordToJsonText(MCPBridgeFrameKind::response, bridgeFrameStyle), R"("response")");
    EXPECT_EQ(recordToJsonText(MCPBridgeFrameKind::event, bridgeFrameStyle), R"("event")");
    EXPECT_EQ(decodeRecordFromJson<MCPBridgeFrameKind>(R"("event")"), MCPBridgeFrameKind::event);
    EXPECT_THROW((void)decodeRecordFromJson<MCPBridgeFrameKind>(R"("EVENT")"), DecodingError);
}

} // namespace
} // namespace ombrix
