// The shared writing rules: key order per text form, absent optionals left
// out, null JSON values kept, and decode/encode agreeing with each other.
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ombrix {
namespace {

// Builds a ViewNode that leaves nodeKind and children unset, so the tests can show that absent
// optionals are left out. The fractional height checks that every digit of the double comes back
// in the written text.
ViewNode sampleNode() {
    ViewNode node;
    node.objectIdentifier = "0x6000a1";
    node.className = "UIView";
    node.frame = {0, 0.5, 393, 44.333333333333336};
    node.alpha = 1;
    node.childObjectIdentifiers = {"0x6000b2"};
    return node;
}

// One Rect is written in three forms. bridgeFrameStyle keeps declaration order (x, y, width,
// height). toolResultTextStyle sorts the keys. resourceTextStyle sorts them too, indents by two
// spaces and puts a space after each colon. The whole numbers 1, 3 and 4 are written without a
// fraction.
TEST(RecordEncoding, KeyOrderFollowsTheTextForm) {
    const Rect rect{1, 2.5, 3, 4};
    EXPECT_EQ(recordToJsonText(rect, bridgeFrameStyle), R"({"x":1,"y":2.5,"width":3,"height":4})");
    EXPECT_EQ(recordToJsonText(rect, toolResultTextStyle), R"({"height":4,"width":3,"x":1,"y":2.5})");
    EXPECT_EQ(recordToJsonText(rect, resourceTextStyle),
              "{\n  \"height\": 4,\n  \"width\": 3,\n  \"x\": 1,\n  \"y\": 2.5\n}");
}

// isHidden and representsKeyWindow are never set, yet both are written as false. They are
// therefore plain members with defaults, not optionals, so they are always present.
TEST(RecordEncoding, AbsentOptionalsAreLeftOutAndEmptyListsWritten) {
    ViewNode node = sampleNode();
    EXPECT_EQ(recordToJsonText(node, toolResultTextStyle),
              R"({"alpha":1,"childObjectIdentifiers":["0x6000b2"],"className":"UIView",)"
              R"("frame":{"height":44.333333333333336,"width":393,"x":0,"y":0.5},"isHidden":false,)"
              R"("objectIdentifier":"0x6000a1","representsKeyWindow":false})");

    // emplace makes children an engaged empty list rather than absent, so the bridge form writes
    // "children":[]. nodeKind appears in its declared place between className and frame.
    node.children.emplace();
    node.nodeKind = "layoutGuide";
    EXPECT_EQ(recordToJsonText(node, bridgeFrameStyle),
              R"({"objectIdentifier":"0x6000a1","className":"UIView","nodeKind":"layoutGuide",)"
              R"("frame":{"x":0,"y":0.5,"width":393,"height":44.333333333333336},"isHidden":false,"alpha":1,)"
              R"("representsKeyWindow":false,"childObjectIdentifiers":["0x6000b2"],"children":[]})");
}

// The record hands the string over unchanged; only the style decides whether '/' becomes "\/".
// toolResultTextStyle escapes it and stdoutLineStyle does not. serverVersion is written as 0 even
// though it is never set.
TEST(RecordEncoding, SlashEscapingBelongsToTheWriter) {
    TargetInfo target;
    target.targetIdentifier = "a/b";
    target.deviceKind = "simulator";
    EXPECT_EQ(recordToJsonText(target, toolResultTextStyle),
              R"({"deviceKind":"simulator","serverVersion":0,"targetIdentifier":"a\/b"})");
    EXPECT_EQ(recordToJsonText(target, stdoutLineStyle),
              R"({"deviceKind":"simulator","serverVersion":0,"targetIdentifier":"a/b"})");
}

// data is an optional JsonValue. An engaged JsonValue::null() is written as "data":null, while
// nullopt drops the key altogether.
TEST(RecordEncoding, JsonValueNullCaseIsWrittenButAbsentIsNot) {
    const AttributeValueInput withNull{"color", JsonValue::null()};
    const AttributeValueInput withoutData{"bool", std::nullopt};
    EXPECT_EQ(recordToJsonText(withNull, toolResultTextStyle), R"({"data":null,"kind":"color"})");
    EXPECT_EQ(recordToJsonText(withoutData, toolResultTextStyle), R"({"kind":"bool"})");
    // Reading the written null back gives absent, not the null case.
    EXPECT_FALSE(decodeRecordFromJson<AttributeValueInput>(recordToJsonText(withNull, bridgeFrameStyle)).data);
}

// Decoding treats an explicit null as absent and ignores the unknown member "bogus". Re-encoding
// therefore writes only identifier, isUserCustom and kind, in sorted key order.
TEST(RecordEncoding, NullReadBackWrittenWithoutTheKey) {
    const std::string text =
        R"({"identifier":"A","isUserCustom":false,"kind":"color","value":null,"extraValue":null,"bogus":1})";
    EXPECT_EQ(recordToJsonText(decodeRecordFromJson<Attribute>(text), toolResultTextStyle),
              R"({"identifier":"A","isUserCustom":false,"kind":"color"})");
    // A null description in InvocationResult is likewise read as absent, so the re-encoded text
    // has no description key.
    const std::string invocation = R"({"description":null,"returnedVoid":true,"secureContent":true})";
    EXPECT_EQ(recordToJsonText(decodeRecordFromJson<InvocationResult>(invocation), toolResultTextStyle),
              R"({"returnedVoid":true,"secureContent":true})");
}

// Containers and plain values go through the same entry point. A vector becomes an array of
// records in the style's key order, an empty vector becomes "[]", a string becomes a quoted JSON
// string, and an empty optional becomes the literal null.
TEST(RecordEncoding, ListsAndBareValuesEncodeToo) {
    EXPECT_EQ(recordToJsonText(std::vector<Rect>{{1, 2, 3, 4}, {5, 6, 7, 8}}, toolResultTextStyle),
              R"([{"height":4,"width":3,"x":1,"y":2},{"height":8,"width":7,"x":5,"y":6}])");
    EXPECT_EQ(recordToJsonText(std::vector<ViewNode>{}, toolResultTextStyle), "[]");
    EXPECT_EQ(recordToJsonText(std::string("x"), toolResultTextStyle), R"("x")");
    EXPECT_EQ(recordToJsonText(std::optional<std::int64_t>{}, toolResultTextStyle), "null");
}

// A NaN in a double member such as alpha makes the whole call throw JsonWriteError, and so does an
// infinity inside a JsonValue member. This holds in both styles, and no partial text is returned.
TEST(RecordEncoding, NonFiniteNumberFailsTheWholeText) {
    ViewNode node = sampleNode();
    node.alpha = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW((void)recordToJsonText(node, toolResultTextStyle), JsonWriteError);
    Attribute attribute;
    attribute.value = JsonValue::number(std::numeric_limits<double>::infinity());
    EXPECT_THROW((void)recordToJsonText(attribute, bridgeFrameStyle), JsonWriteError);
}

// recordToJsonValue builds a JsonValue tree whose rendering by toJsonText must equal
// recordToJsonText for the same style. effectiveAttribute.value holds an engaged null, which the
// tree must keep.
TEST(RecordEncoding, JsonValueFormMatchesTheText) {
    ModificationResult result;
    result.attributeIdentifier = "A";
    result.requestedValue = {"rect", parseJson(R"({"x":0,"y":0,"width":2.5,"height":1})")};
    result.effectiveAttribute.identifier = "A";
    result.effectiveAttribute.kind = "rect";
    result.effectiveAttribute.value = JsonValue::null();
    result.frame = {1, 2, 3, 4};
    result.alpha = 0.25;

    // (Compared as text: reading "1" back would give the integer case, not 1.0.)
    const JsonValue value = recordToJsonValue(result);
    // frame.x is the double 1, and the tree still stores it as the number kind rather than as an
    // integer.
    EXPECT_EQ(value.asObject().find("frame")->asObject().find("x")->kind(), JsonValue::Kind::number);
    EXPECT_EQ(toJsonText(value, toolResultTextStyle), recordToJsonText(result, toolResultTextStyle));
    // The engaged null in effectiveAttribute.value survives the tree and is written as
    // "value":null.
    EXPECT_NE(toJsonText(value, bridgeFrameStyle).find(R"("value":null)"), std::string::npos);
}

// Decoding what was encoded gives the record back, for records that compare.
TEST(RecordEncoding, RoundTripKeepsEveryField) {
    // The values probe edge cases: the tiny and huge doubles 1e-7 and 1e300, and the smallest
    // int64. That int64 is written as -9223372036854775807 - 1 because the literal
    // 9223372036854775808 does not fit in int64. pathDescription holds quotes, a non-ASCII UTF-8
    // sequence and a newline, which must all be escaped and then restored.
    SearchMatch match;
    match.objectIdentifier = "0x6000ff";
    match.className = "UILabel";
    match.title = "Title";
    match.frame = {0.1, 0.2, 1e-7, 1e300};
    match.alpha = 0.3;
    match.depth = -9223372036854775807 - 1;
    match.ancestorObjectIdentifiers = {"a", "b"};
    match.pathDescription = "UIWindow > UILabel \"quoted\" \xc3\xa9\n";
    match.matchedFields = {"title"};
    // Two identical matches plus the remaining fields; the comparison relies on SearchResult's
    // equality operator.
    SearchResult result{{match, match}, 2, true, 123, {"title", "className"}};
    // Each style is checked by going through text. The tree path does not depend on the style, so
    // it is checked again on each pass.
    for (const JsonTextStyle style : {bridgeFrameStyle, toolResultTextStyle, resourceTextStyle}) {
        EXPECT_EQ(decodeRecordFromJson<SearchResult>(recordToJsonText(result, style)), result);
        EXPECT_EQ(decodeRecord<SearchResult>(recordToJsonValue(result)), result);
    }

    // description is absent and a nested ReturnedObject is present, so optional nested records
    // must also round-trip through the bridge form.
    InvocationResult invocation{std::nullopt, false, ReturnedObject{"o", "0x1", {"A"}, "trace"}, true};
    EXPECT_EQ(decodeRecordFromJson<InvocationResult>(recordToJsonText(invocation, bridgeFrameStyle)), invocation);
}

} // namespace
} // namespace ombrix
