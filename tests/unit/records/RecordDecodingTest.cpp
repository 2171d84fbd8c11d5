// The shared reading rules, checked on the real records: each case is a JSON
// text and either the description of the decoding error it must raise or a
// check of what it must read as.
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include "unit/json/JsonTestPrinting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace ombrix {
namespace {

// ---- Texts that must fail, with the exact description ----

struct FailureCase {
    // Used to print the case and, through testName, to build the googletest parameter name.
    std::string label;
    // Runs the decode; the test expects this call to throw DecodingError.
    std::function<void()> decode;
    std::string expectedDescription;
};

// googletest prints a case by its label instead of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// Defers decoding until the test body runs. The text is moved into the lambda, so the lambda owns
// its copy for as long as the parameter lives.
template <class T> std::function<void()> decoding(std::string text) {
    return [text = std::move(text)] { (void)decodeRecordFromJson<T>(text); };
}

// Parameter names may hold only letters, digits and '_', so every other character becomes '_'. For
// example, "isHidden 0" becomes "isHidden_0". Labels must stay distinct after this mapping,
// because googletest requires unique names.
std::string testName(std::string label) {
    for (char& c : label)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    return label;
}

class RejectsWithPath : public testing::TestWithParam<FailureCase> {};

TEST_P(RejectsWithPath, DescriptionNamesTheFailingMember) {
    const FailureCase& c = GetParam();
    // Only DecodingError is caught; any other exception escapes and fails the test, and decoding
    // without any error is reported as a failure.
    try {
        c.decode();
        ADD_FAILURE() << c.label << ": decoded without error";
    } catch (const DecodingError& error) {
        EXPECT_EQ(std::string(error.what()), c.expectedDescription) << c.label;
    }
}

// A target with every required member and no applicationName. It serves as the valid first element
// of lists and as the decoding input where applicationName is missing.
const char* const goodTarget = R"({"targetIdentifier":"t1","deviceKind":"simulator","serverVersion":3})";

// The valid target sits at index 0, so the errors in the list cases below name targets[1].
std::string targets(const std::string& second) {
    return std::string(R"({"targets":[)") + goodTarget + "," + second + "]}";
}

// View nodes: `node` wraps members in braces; `leaf` is a well-formed node
// whose last members (identifiers, children) the caller chooses.
std::string node(const std::string& members) { return "{" + members + "}"; }
// A complete frame, shared by the nodes built below.
const std::string frame = R"("frame":{"x":0,"y":0,"width":10,"height":20})";
// Every required node member except childObjectIdentifiers, so that leaf("") builds a node missing
// exactly that member.
const std::string nodeBase = R"("objectIdentifier":"0x6000aa","className":"UIView",)" + frame +
                             R"(,"isHidden":false,"alpha":1,"representsKeyWindow":false)";
// By default the node has no children and an empty identifier list, which makes it a well-formed
// leaf.
std::string leaf(const std::string& more = R"(,"childObjectIdentifiers":[])") { return node(nodeBase + more); }

// Target cases show that a required member is told apart as missing or null, that the optional
// applicationName still rejects a wrong type, and that the document-level error has no path
// prefix. They also show that 1e19, beyond int64, is refused and printed back as 1e+19.
INSTANTIATE_TEST_SUITE_P(
    Targets, RejectsWithPath,
    testing::Values(
        FailureCase{"serverVersion as text",
                    decoding<TargetsListResult>(
                        targets(R"({"targetIdentifier":"t2","deviceKind":"device","serverVersion":"3"})")),
                    "targets[1].serverVersion: expected an integer"},
        FailureCase{"deviceKind missing",
                    decoding<TargetsListResult>(targets(R"({"targetIdentifier":"t2","serverVersion":3})")),
                    "targets[1].deviceKind: missing required member"},
        FailureCase{
            "deviceKind null",
            decoding<TargetsListResult>(targets(R"({"targetIdentifier":"t2","deviceKind":null,"serverVersion":3})")),
            "targets[1].deviceKind: expected a string, got null"},
        FailureCase{"applicationName a number",
                    decoding<TargetsListResult>(
                        targets(R"({"targetIdentifier":"t2","deviceKind":"d","serverVersion":3,"applicationName":7})")),
                    "targets[1].applicationName: expected a string"},
        FailureCase{"targets missing", decoding<TargetsListResult>("{}"), "targets: missing required member"},
        FailureCase{"targets an object", decoding<TargetsListResult>(R"({"targets":{}})"),
                    "targets: expected an array"},
        FailureCase{"element not an object", decoding<TargetsListResult>(R"({"targets":[1]})"),
                    "targets[0]: expected an object"},
        FailureCase{"document not an object", decoding<TargetsListResult>("[]"), "expected an object"},
        FailureCase{"serverVersion beyond int64",
                    decoding<TargetsListResult>(
                        R"({"targets":[{"targetIdentifier":"t","deviceKind":"d","serverVersion":1e19}]})"),
                    "targets[0].serverVersion: expected an integer, got 1e+19"}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// View-tree cases show that booleans refuse 0, that member names are case-sensitive, and that
// paths add an index at every children step. In the expected messages, ", got …" follows for null
// and for non-integral numbers, but not for a string or a boolean where a number belongs.
INSTANTIATE_TEST_SUITE_P(
    ViewTrees, RejectsWithPath,
    testing::Values(
        FailureCase{"isHidden 0",
                    decoding<HierarchyReadResult>(R"({"roots":[)" +
                                                  node(R"("objectIdentifier":"a","className":"UIView",)" + frame +
                                                       R"(,"isHidden":0,"alpha":1,"representsKeyWindow":false,)"
                                                       R"("childObjectIdentifiers":[])") +
                                                  "]}"),
                    "roots[0].isHidden: expected true or false"},
        FailureCase{"className with a capital C",
                    decoding<HierarchyReadResult>(R"({"roots":[)" +
                                                  node(R"("objectIdentifier":"a","ClassName":"UIView",)" + frame +
                                                       R"(,"isHidden":false,"alpha":1,"representsKeyWindow":false,)"
                                                       R"("childObjectIdentifiers":[])") +
                                                  "]}"),
                    "roots[0].className: missing required member"},
        FailureCase{"frame without height",
                    decoding<HierarchyReadResult>(
                        R"({"roots":[{"objectIdentifier":"a","className":"UIView","frame":{"x":0,"y":0,"width":10},)"
                        R"("isHidden":false,"alpha":1,"representsKeyWindow":false,"childObjectIdentifiers":[]}]})"),
                    "roots[0].frame.height: missing required member"},
        FailureCase{
            "deep bad frame width",
            decoding<HierarchyReadResult>(R"({"roots":[)" +
                                          leaf(R"(,"childObjectIdentifiers":["b"],"children":[)" +
                                               leaf(R"(,"childObjectIdentifiers":["c","d","e","f"],"children":[)" +
                                                    leaf() + "," + leaf() + "," + leaf() + "," +
                                                    node(R"("objectIdentifier":"f","className":"UIView",)"
                                                         R"("frame":{"x":0,"y":0,"width":"10","height":20},)"
                                                         R"("isHidden":false,"alpha":1,"representsKeyWindow":false,)"
                                                         R"("childObjectIdentifiers":[])") +
                                                    "]") +
                                               "]") +
                                          "]}"),
            "roots[0].children[0].children[3].frame.width: expected a number"},
        FailureCase{"deep node without childObjectIdentifiers",
                    decoding<HierarchyReadResult>(
                        R"({"roots":[)" +
                        leaf(R"(,"childObjectIdentifiers":["b"],"children":[)" +
                             leaf(R"(,"childObjectIdentifiers":["c"],"children":[)" + leaf("") + "]") + "]") +
                        "]}"),
                    "roots[0].children[0].children[0].childObjectIdentifiers: missing required member"},
        FailureCase{
            "identifier list holding a number",
            decoding<HierarchyReadResult>(R"({"roots":[)" + leaf(R"(,"childObjectIdentifiers":["a",2])") + "]}"),
            "roots[0].childObjectIdentifiers[1]: expected a string"},
        FailureCase{"alpha as text",
                    decoding<HierarchyReadResult>(
                        R"({"roots":[{"objectIdentifier":"a","className":"UIView",)" + frame +
                        R"(,"isHidden":false,"alpha":"1","representsKeyWindow":false,"childObjectIdentifiers":[]}]})"),
                    "roots[0].alpha: expected a number"},
        FailureCase{"nodeCount 2.5",
                    decoding<RefreshResult>(R"({"targetIdentifier":"t","rootObjectIdentifiers":[],)"
                                            R"("nodeCount":2.5,"previousNodeCount":1,"durationMilliseconds":3})"),
                    "nodeCount: expected an integer, got 2.5"},
        FailureCase{"durationMilliseconds true",
                    decoding<RefreshResult>(R"({"targetIdentifier":"t","rootObjectIdentifiers":[],)"
                                            R"("nodeCount":2,"previousNodeCount":1,"durationMilliseconds":true})"),
                    "durationMilliseconds: expected an integer"}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// A complete attribute, valid as it stands.
const std::string attribute = R"({"identifier":"A","isUserCustom":false,"kind":"color"})";
// Wraps the given attributes in one group and one section, so error paths start with
// groups[0].sections[0].attributes.
std::string attributesResult(const std::string& attributes) {
    return R"({"groups":[{"identifier":"G","isUserCustom":false,"isSwiftUIGroup":false,"sections":[)"
           R"({"identifier":"S","attributes":[)" +
           attributes + R"(]}]}],"detailsCached":true,"secureContent":false})";
}
// The members a ModificationResult needs after its attribute parts; cases place them after the
// part under test.
const std::string modificationTail =
    R"(,"effectiveMatchesRequested":true,"frame":{"x":0,"y":0,"width":1,"height":1},)"
    R"("bounds":{"x":0,"y":0,"width":1,"height":1},"isHidden":false,"alpha":1,"secureContent":false})";

// Attribute cases show that a nested optional record with no index in its path reports plain
// "effectiveAttribute.identifier". When AttributeValueInput is decoded on its own, the path is
// just the member name.
INSTANTIATE_TEST_SUITE_P(
    Attributes, RejectsWithPath,
    testing::Values(
        FailureCase{
            "attribute without kind",
            decoding<AttributesReadResult>(attributesResult(attribute + R"(,{"identifier":"B","isUserCustom":false})")),
            "groups[0].sections[0].attributes[1].kind: missing required member"},
        FailureCase{"attribute without isUserCustom",
                    decoding<AttributesReadResult>(attributesResult(R"({"identifier":"B","kind":"bool"})")),
                    "groups[0].sections[0].attributes[0].isUserCustom: missing required member"},
        FailureCase{"effective attribute without identifier",
                    decoding<ModificationResult>(R"({"attributeIdentifier":"A","requestedValue":{"kind":"bool"},)"
                                                 R"("effectiveAttribute":{"isUserCustom":false,"kind":"bool"})" +
                                                 modificationTail),
                    "effectiveAttribute.identifier: missing required member"},
        FailureCase{"failedIdentifiers missing", decoding<DetailsReadResult>(R"({"details":[]})"),
                    "failedIdentifiers: missing required member"},
        FailureCase{"value input without kind", decoding<AttributeValueInput>(R"({"data":true})"),
                    "kind: missing required member"},
        FailureCase{"value input with a number as kind", decoding<AttributeValueInput>(R"({"kind":3})"),
                    "kind: expected a string"}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// A complete search match without a title, used as a valid element and in the cross-check test
// further down.
const std::string match =
    R"({"objectIdentifier":"a","className":"UILabel","frame":{"x":0,"y":0,"width":1,"height":1},"isHidden":false,)"
    R"("alpha":1,"depth":2,"ancestorObjectIdentifiers":[],"pathDescription":"UIWindow > UILabel",)"
    R"("matchedFields":["className"],"secureContent":false})";

// These cases reach integer and required members inside search matches, invocation return objects
// and screenshot results.
INSTANTIATE_TEST_SUITE_P(
    SearchInvocationScreenshot, RejectsWithPath,
    testing::Values(
        FailureCase{"search match with depth 2.5",
                    decoding<SearchResult>(R"({"matches":[)" + match + "," +
                                           R"({"objectIdentifier":"b","className":"UIView",)"
                                           R"("frame":{"x":0,"y":0,"width":1,"height":1},"isHidden":false,"alpha":1,)"
                                           R"("depth":2.5,"ancestorObjectIdentifiers":[],"pathDescription":"p",)"
                                           R"("matchedFields":[],"secureContent":false})"
                                           R"(],"totalMatchCount":2,"truncated":false,"searchedNodeCount":9,)"
                                           R"("searchedFields":["className"]})"),
                    "matches[1].depth: expected an integer, got 2.5"},
        FailureCase{"returned object without memoryAddress",
                    decoding<InvocationResult>(R"({"returnedVoid":false,"secureContent":false,)"
                                               R"("returnObject":{"objectIdentifier":"o","classChainList":[]}})"),
                    "returnObject.memoryAddress: missing required member"},
        FailureCase{"screenshot pixelWidth as text",
                    decoding<ScreenshotResult>(
                        R"({"objectIdentifier":"a","mode":"group","imageData":"","mimeType":"image/png",)"
                        R"("pixelWidth":"10","pixelHeight":1,"sourcePixelWidth":1,"sourcePixelHeight":1,)"
                        R"("byteCount":0,"frame":{"x":0,"y":0,"width":1,"height":1},"servedFromCache":false,)"
                        R"("containsSecureContent":false})"),
                    "pixelWidth: expected an integer"}),
    [](const auto& caseInfo) { return testName(caseInfo.param.label); });

// ---- Texts that must read, and what they read as ----

TEST(RecordDecoding, OptionalTextMissingOrNullReadsAbsent) {
    // goodTarget has no applicationName member at all, so this is the missing case next to the
    // null case.
    const auto missing = decodeRecordFromJson<TargetInfo>(goodTarget);
    const auto null = decodeRecordFromJson<TargetInfo>(
        R"({"targetIdentifier":"t1","applicationName":null,"deviceKind":"simulator","serverVersion":3})");
    const auto present = decodeRecordFromJson<TargetInfo>(
        R"({"targetIdentifier":"t1","applicationName":"Demo","deviceKind":"simulator","serverVersion":3})");
    EXPECT_FALSE(missing.applicationName.has_value());
    EXPECT_FALSE(null.applicationName.has_value());
    EXPECT_EQ(present.applicationName, "Demo");
    // The integer member is still read on the record whose optional text is present.
    EXPECT_EQ(present.serverVersion, 3);
}

TEST(RecordDecoding, EmptyListIsAValidList) {
    // An empty array satisfies a required list; it is not treated as missing.
    EXPECT_TRUE(decodeRecordFromJson<TargetsListResult>(R"({"targets":[]})").targets.empty());
    const auto details = decodeRecordFromJson<DetailsReadResult>(R"({"details":[],"failedIdentifiers":[]})");
    EXPECT_TRUE(details.failedIdentifiers.empty());
}

TEST(RecordDecoding, NumbersConvertByFieldType) {
    // An integer into a number field; a whole-valued double into an integer field.
    const auto node = decodeRecordFromJson<ViewNode>(leaf());
    EXPECT_EQ(node.alpha, 1.0);
    // 2.0 and -0.0 read as the integers 2 and 0. The largest int64 must read exactly, which a pass
    // through double could not give, because the nearest double is 2^63 and lies out of range.
    const auto refresh = decodeRecordFromJson<RefreshResult>(
        R"({"targetIdentifier":"t","rootObjectIdentifiers":["r"],"nodeCount":2.0,"previousNodeCount":-0.0,)"
        R"("durationMilliseconds":9223372036854775807})");
    EXPECT_EQ(refresh.nodeCount, 2);
    EXPECT_EQ(refresh.previousNodeCount, 0);
    EXPECT_EQ(refresh.durationMilliseconds, INT64_MAX);
    EXPECT_EQ(refresh.rootObjectIdentifiers, std::vector<std::string>{"r"});
}

TEST(RecordDecoding, ChildrenNullReadsAbsentAndEmptyStaysEmpty) {
    // A null children member reads as absent, while the identifier list is read on its own and
    // keeps "x".
    const auto absent = decodeRecordFromJson<ViewNode>(leaf(R"(,"childObjectIdentifiers":["x"],"children":null)"));
    // An empty children array stays present and empty, so it is not folded into absent.
    const auto empty = decodeRecordFromJson<ViewNode>(leaf(R"(,"childObjectIdentifiers":[],"children":[])"));
    EXPECT_FALSE(absent.children.has_value());
    EXPECT_EQ(absent.childObjectIdentifiers, std::vector<std::string>{"x"});
    ASSERT_TRUE(empty.children.has_value());
    EXPECT_TRUE(empty.children->empty());
}

TEST(RecordDecoding, UnknownKeysAreIgnoredAtEveryLevel) {
    // Extra keys are placed at the start and end of the node and inside frame; all of them are
    // skipped without error.
    const auto node = decodeRecordFromJson<ViewNode>(
        R"({"aaa":1,"objectIdentifier":"a","className":"UIView","frame":{"x":1,"y":2,"width":3,"height":4,"z":9},)"
        R"("isHidden":true,"alpha":0.5,"representsKeyWindow":true,"childObjectIdentifiers":[],"zzz":[1,2]})");
    // Rect is compared as x, y, width and height, here 1, 2, 3 and 4.
    EXPECT_EQ(node.frame, (Rect{1, 2, 3, 4}));
    EXPECT_TRUE(node.isHidden);
    EXPECT_EQ(node.alpha, 0.5);
    EXPECT_TRUE(node.representsKeyWindow);
}

TEST(RecordDecoding, JsonValueFieldsTakeAnyValueButNullIsAbsent) {
    // JsonValue fields take an object, a boolean and an array holding null, while a null
    // extraValue reads as absent.
    const auto result = decodeRecordFromJson<AttributesReadResult>(attributesResult(
        R"({"identifier":"A","isUserCustom":false,"kind":"color","value":{"red":1,"alpha":0.5},"extraValue":null},)"
        R"({"identifier":"B","isUserCustom":true,"kind":"bool","value":false,"displayTitle":"Hidden"},)"
        R"({"identifier":"C","isUserCustom":false,"kind":"json","value":[null,"s",2]})"));
    const auto& attributes = result.groups.at(0).sections.at(0).attributes;
    ASSERT_EQ(attributes.size(), 3U);
    // The expected object lists its keys in a different order from the input, so this comparison
    // does not depend on member order.
    EXPECT_EQ(attributes[0].value, parseJson(R"({"alpha":0.5,"red":1})"));
    EXPECT_FALSE(attributes[0].extraValue.has_value());
    EXPECT_FALSE(attributes[0].displayTitle.has_value());
    EXPECT_EQ(attributes[1].value, JsonValue::boolean(false));
    EXPECT_EQ(attributes[1].displayTitle, "Hidden");
    EXPECT_EQ(attributes[2].value, parseJson(R"([null,"s",2])"));
    EXPECT_TRUE(result.detailsCached);

    // A null value or data member reads as absent rather than as a JSON null value.
    const auto nullValue =
        decodeRecordFromJson<Attribute>(R"({"identifier":"A","isUserCustom":false,"kind":"color","value":null})");
    EXPECT_FALSE(nullValue.value.has_value());
    const auto nullData = decodeRecordFromJson<AttributeValueInput>(R"({"kind":"color","data":null})");
    EXPECT_FALSE(nullData.data.has_value());
    const auto boolData = decodeRecordFromJson<AttributeValueInput>(R"({"kind":"bool","data":true})");
    // A non-null data member is kept as the JSON value it holds.
    EXPECT_EQ(boolData.data, JsonValue::boolean(true));
}

TEST(RecordDecoding, OptionalNestedRecordAndList) {
    // A null description and a missing returnObject both read as absent.
    const auto invocation =
        decodeRecordFromJson<InvocationResult>(R"({"description":null,"returnedVoid":true,"secureContent":true})");
    EXPECT_FALSE(invocation.description.has_value());
    EXPECT_FALSE(invocation.returnObject.has_value());
    EXPECT_TRUE(invocation.secureContent);

    // The nested return object is decoded in full, and its class chain keeps the order it was
    // given in.
    const auto withObject = decodeRecordFromJson<InvocationResult>(
        R"({"returnedVoid":false,"secureContent":false,"returnObject":{"objectIdentifier":"o",)"
        R"("memoryAddress":"0x1","classChainList":["A","NSObject"]}})");
    ASSERT_TRUE(withObject.returnObject.has_value());
    EXPECT_EQ(withObject.returnObject->classChainList, (std::vector<std::string>{"A", "NSObject"}));

    // This prefix leaves the object open, so each use below appends either a closing brace or a
    // classChain member.
    const std::string selectors =
        R"({"className":"UIView","selectors":["a"],"totalCount":9,"truncated":true,"includesArguments":false)";
    // A missing classChain is absent, while an empty one stays present and empty.
    EXPECT_FALSE(decodeRecordFromJson<SelectorListResult>(selectors + "}").classChain.has_value());
    const auto emptyChain = decodeRecordFromJson<SelectorListResult>(selectors + R"(,"classChain":[]})");
    ASSERT_TRUE(emptyChain.classChain.has_value());
    EXPECT_TRUE(emptyChain.classChain->empty());
}

TEST(RecordDecoding, FieldsAreNotCheckedAgainstEachOther) {
    // totalMatchCount is 40 with one match and truncated is false. Decoding accepts this because
    // it does not compare members with each other.
    const auto result = decodeRecordFromJson<SearchResult>(
        R"({"matches":[)" + match +
        R"(],"totalMatchCount":40,"truncated":false,"searchedNodeCount":9,"searchedFields":["title"]})");
    EXPECT_EQ(result.totalMatchCount, 40);
    EXPECT_FALSE(result.truncated);
    ASSERT_EQ(result.matches.size(), 1U);
    // The optional title is absent from the match text and stays absent.
    EXPECT_FALSE(result.matches[0].title.has_value());
    EXPECT_EQ(result.matches[0].depth, 2);
}

// ---- Reading from a value the caller gives up ----

// The outcome of a read as text: the record written out, or the error.
template <class Read> std::string outcome(Read read) {
    try {
        return recordToJsonText(read(), toolResultTextStyle);
    } catch (const DecodingError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(RecordDecoding, ConsumingReadAgreesWithCopyingRead) {
    // A two-level tree whose second child has a null children member and whose root carries an
    // extra nodeKind key.
    const std::string tree = R"({"roots":[)" +
                             leaf(R"(,"childObjectIdentifiers":["b","c"],"nodeKind":"window","children":[)" + leaf() +
                                  "," + leaf(R"(,"childObjectIdentifiers":[],"children":null)") + "]") +
                             "]}";
    // Its child is built with leaf(",\"x\":1"), which lacks childObjectIdentifiers, so both reads
    // must fail with the same message.
    const std::string badTree =
        R"({"roots":[)" + leaf(R"(,"childObjectIdentifiers":["b"],"children":[)" + leaf(R"(,"x":1)") + "]") + "]}";
    // The four texts are a valid tree, a failing tree, empty roots and a non-object document; each
    // read must give the same text or the same error.
    for (const std::string& text : {tree, badTree, std::string(R"({"roots":[]})"), std::string("[]")}) {
        const JsonValue kept = parseJson(text);
        // This read takes an lvalue, so `kept` must be left exactly as it was parsed.
        const std::string copying = outcome([&] { return decodeRecord<HierarchyReadResult>(kept); });
        // This read consumes a fresh temporary parsed from the same text.
        const std::string consuming = outcome([&] { return decodeRecord<HierarchyReadResult>(parseJson(text)); });
        EXPECT_EQ(consuming, copying) << text;
        // The check runs after both reads, so it catches any change the copying read made to its
        // argument.
        EXPECT_EQ(toJsonText(kept), toJsonText(parseJson(text))) << "the kept value changed";
    }
    const std::string attributes =
        attributesResult(R"({"identifier":"A","isUserCustom":false,"kind":"color","value":{"red":1,"alpha":0.5}},)"
                         R"({"identifier":"B","isUserCustom":true,"kind":"string","value":"text","extraValue":null})");
    // The same agreement is checked on JsonValue fields and a null extraValue, with the consuming
    // read first this time.
    EXPECT_EQ(outcome([&] { return decodeRecord<AttributesReadResult>(parseJson(attributes)); }), outcome([&] {
                  const JsonValue kept = parseJson(attributes);
                  return decodeRecord<AttributesReadResult>(kept);
              }));
}

TEST(RecordDecoding, ConsumingReadLeavesSharedPartsIntact) {
    // One parsed node, which the later reads go on to check after consuming documents that contain
    // it.
    const JsonValue node = parseJson(leaf());
    // `roots` outlives the consuming read below and is checked after it.
    const JsonValue roots = JsonValue::array({node});
    // The document alone owns its object, but shares the roots list with `roots`.
    JsonValue sharedList = JsonValue::object({{"roots", roots}});
    EXPECT_EQ(decodeRecord<HierarchyReadResult>(std::move(sharedList)).roots.at(0).className, "UIView");
    // After the document is consumed, the list held by `roots` still holds a node that reads its
    // class name.
    EXPECT_EQ(roots.asArray().at(0).asObject().find("className")->asString(), "UIView");

    // The document owns the list too, but shares the node itself.
    JsonValue sharedNode = JsonValue::object({{"roots", JsonValue::array({node})}});
    EXPECT_EQ(decodeRecord<HierarchyReadResult>(std::move(sharedNode)).roots.at(0).objectIdentifier, "0x6000aa");
    EXPECT_EQ(node.asObject().find("objectIdentifier")->asString(), "0x6000aa");
    // The whole node text is compared, not just the one member, so a change to any member shows.
    EXPECT_EQ(toJsonText(node), toJsonText(parseJson(leaf())));
}

} // namespace
} // namespace ombrix
