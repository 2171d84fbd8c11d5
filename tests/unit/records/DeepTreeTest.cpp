// View trees as deep as the JSON reader admits: decoding, encoding and
// destroying them must not exhaust the stack (run under AddressSanitizer).
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

// {"roots":[node]} with `levels` nodes nested through "children"; the deepest
// node's width is `deepestWidth`.
std::string chainText(std::size_t levels, const std::string& deepestWidth) {
    // Writes each node's opening part in turn; every node except the deepest opens a one-element
    // "children" array that the next node fills.
    std::string text = R"({"roots":[)";
    for (std::size_t level = 1; level <= levels; ++level) {
        const bool deepest = level == levels;
        // Identifiers are numbered by level, so every node in the chain has a distinct identifier.
        text += R"({"objectIdentifier":"0x6000)" + std::to_string(level) + R"(","className":"UIView",)";
        text += R"("frame":{"x":0,"y":0,"width":)" + (deepest ? deepestWidth : "1") + R"(,"height":1},)";
        text += R"("isHidden":false,"alpha":1,"representsKeyWindow":false,"childObjectIdentifiers":[)";
        // The deepest node ends with an empty identifier list and no children member. Every other
        // node lists its one child's identifier and opens "children" with '['.
        text += deepest ? "]" : R"("0x6000)" + std::to_string(level + 1) + R"("],"children":[)";
    }
    // Closes the deepest node. The loop then closes each ancestor's children array and object with
    // "]}", and the last "]}" closes roots and the document. For levels = 2 the result is
    // {"roots":[{...,"children":[{...}]}]}.
    text += "}";
    for (std::size_t level = 1; level < levels; ++level) text += "]}";
    return text + "]}";
}

// Follows the first child down until a node whose children member is absent, counting the nodes on
// the way. at() throws if roots is empty.
std::size_t depthOf(const HierarchyReadResult& result) {
    std::size_t depth = 0;
    for (const ViewNode* node = &result.roots.at(0);; node = &node->children->at(0)) {
        ++depth;
        if (!node->children) return depth;
    }
}

// Each tree level costs two JSON levels, and the frame one more.
constexpr std::size_t deepestTreeTheReaderAdmits = (maximumJsonDepth - 2) / 2;

// bridgeFrameStyle writes the 1000-level tree back exactly as chainText built it, so member order
// and number formatting round-trip.
TEST(DeepTree, ThousandLevelsDecodeAndEncodeBack) {
    const std::string text = chainText(1000, "1");
    const auto result = decodeRecordFromJson<HierarchyReadResult>(text);
    EXPECT_EQ(depthOf(result), 1000U);
    EXPECT_EQ(recordToJsonText(result, bridgeFrameStyle), text);
    EXPECT_EQ(recordToJsonValue(result).kind(), JsonValue::Kind::object);
}

// The tree at the reader's limit must decode, and re-encoding must reach the same length. One
// level more must raise DecodingError rather than exhaust the stack.
TEST(DeepTree, DeepestAdmittedTreeDecodes) {
    const std::string text = chainText(deepestTreeTheReaderAdmits, "1");
    const auto result = decodeRecordFromJson<HierarchyReadResult>(text);
    EXPECT_EQ(depthOf(result), deepestTreeTheReaderAdmits);
    EXPECT_EQ(recordToJsonText(result, toolResultTextStyle).size(), text.size());
    EXPECT_THROW((void)decodeRecordFromJson<HierarchyReadResult>(chainText(deepestTreeTheReaderAdmits + 1, "1")),
                 DecodingError);
}

// The error path names every one of the 1000 levels: one roots[0] and 999 children[0] steps, down
// to the bad width.
TEST(DeepTree, BadDeepestNodeFailsTheWholeTreeNamingIt) {
    std::string expected = "roots[0]";
    for (std::size_t level = 2; level <= 1000; ++level) expected += ".children[0]";
    expected += ".frame.width: expected a number";
    try {
        (void)decodeRecordFromJson<HierarchyReadResult>(chainText(1000, "null"));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        // A null where a number is required adds ", got null" to the path and message.
        EXPECT_EQ(std::string(error.what()), expected + ", got null");
    }
}

} // namespace
} // namespace ombrix
