/*
 * Pins each tool description to an exact byte length and paragraph count, then checks its shape. A
 * description must be printable ASCII with no line feed or space at either end, and its paragraphs
 * are split by single blank lines with no inner line feed and no edge spaces. Selected paragraphs
 * and parameter texts are compared verbatim, so lost markup or quotes show up. Parameter
 * descriptions come from every tool in the catalog; each must be one trimmed line ending with a
 * period, and their total count is fixed.
 */
#include "server/ToolTexts.h"
#include "server/ToolCatalog.h"

#include "TextShape.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ombrix {
namespace {

using textShape::isPrintableAsciiOrLineFeed;
using textShape::paragraphsOf;

// One row per tool: its description, the expected length in bytes, and the expected number of
// paragraphs.
struct ToolText {
    std::string_view tool;
    std::string_view text;
    std::size_t length;
    std::size_t paragraphCount;
};

// Any edit to a description, even of one character, changes its byte count, so the matching length
// here must change with it.
const ToolText toolTexts[] = {
    {"ping_host", toolDescription("ping_host"), 415, 2},
    {"list_targets", toolDescription("list_targets"), 411, 1},
    {"get_hierarchy", toolDescription("get_hierarchy"), 182, 1},
    {"find_views", toolDescription("find_views"), 906, 4},
    {"read_attributes", toolDescription("read_attributes"), 713, 3},
    {"read_view_details", toolDescription("read_view_details"), 1115, 3},
    {"take_screenshot", toolDescription("take_screenshot"), 1786, 5},
    {"list_class_methods", toolDescription("list_class_methods"), 1154, 4},
    {"refresh_hierarchy", toolDescription("refresh_hierarchy"), 1973, 6},
    {"capture_snapshot", toolDescription("capture_snapshot"), 1560, 5},
    {"list_snapshots", toolDescription("list_snapshots"), 229, 2},
    {"drop_snapshot", toolDescription("drop_snapshot"), 303, 2},
    {"diff_snapshots", toolDescription("diff_snapshots"), 1633, 4},
    {"invoke_method", toolDescription("invoke_method"), 1282, 3},
    {"modify_attribute", toolDescription("modify_attribute"), 2827, 6},
};

TEST(ToolTexts, EveryDescriptionHasItsLengthAndParagraphCount) {
    for (const auto& entry : toolTexts) {
        SCOPED_TRACE(entry.tool);
        // size() counts bytes; it equals the character count here only because the shape test
        // demands ASCII.
        EXPECT_EQ(entry.text.size(), entry.length);
        EXPECT_EQ(paragraphsOf(entry.text).size(), entry.paragraphCount);
    }
}

TEST(ToolTexts, ParagraphsAreNonEmptySingleLinesJoinedByTwoLineFeeds) {
    for (const auto& entry : toolTexts) {
        SCOPED_TRACE(entry.tool);
        EXPECT_TRUE(isPrintableAsciiOrLineFeed(entry.text));
        // A single line feed at either end would not split off an empty paragraph, so both ends
        // are checked directly.
        EXPECT_FALSE(entry.text.starts_with('\n'));
        EXPECT_FALSE(entry.text.ends_with('\n'));
        EXPECT_FALSE(entry.text.ends_with(' '));
        EXPECT_EQ(entry.text.find("\n\n\n"), std::string_view::npos);
        for (const auto paragraph : paragraphsOf(entry.text)) {
            EXPECT_FALSE(paragraph.empty());
            EXPECT_EQ(paragraph.find('\n'), std::string_view::npos) << paragraph;
            EXPECT_FALSE(paragraph.starts_with(' ')) << paragraph;
            EXPECT_FALSE(paragraph.ends_with(' ')) << paragraph;
        }
    }
}

TEST(ToolTexts, MarkupAndQuotesSurviveVerbatim) {
    const auto modifyParagraphs = paragraphsOf(toolDescription("modify_attribute"));
    // Asserted first, so a wrong count stops the test before index 3 is read.
    ASSERT_EQ(modifyParagraphs.size(), 6U);
    // The list of kinds is aligned with runs of spaces; they are part of the text.
    const auto kinds = modifyParagraphs[3];
    EXPECT_TRUE(kinds.starts_with("Wire `value` shape: `{ kind: \"<discriminator>\", data: <JSON payload> }` where"));
    EXPECT_NE(kinds.find(" * `integer`   -- data: `Int` (char / int / short"), std::string_view::npos);
    EXPECT_NE(kinds.find(" * `transform` -- data: `{ a, b, c, d, tx, ty: Double }`"), std::string_view::npos);
    // Unlike the other kinds, edgeInsets has no space before its double hyphen, and this exact
    // spacing is what gets checked.
    EXPECT_NE(kinds.find(" * `edgeInsets`-- data: `{ top, left, bottom, right: Double }`"), std::string_view::npos);
    EXPECT_TRUE(kinds.ends_with("* `color`     -- data: `{ red, green, blue, alpha: Double }` (0.0-1.0)"));

    // Matched whole, so every backtick and escaped quote in the paragraph must survive.
    EXPECT_EQ(paragraphsOf(toolDescription("find_views"))[2],
              "Matching is a case-insensitive substring test -- no wildcards, no fuzzy scoring. `\"button\"` finds "
              "`UIButton` and `RoundedButton` alike. Narrow with `matchFields` rather than by writing a cleverer "
              "query.");
    EXPECT_TRUE(paragraphsOf(toolDescription("refresh_hierarchy"))[1].starts_with(
        "**Read this before using it.** Ombrix never observes the target app on its own: nothing polls it and "
        "nothing pushes \"the UI changed\"."));
    EXPECT_TRUE(paragraphsOf(toolDescription("diff_snapshots"))[2].starts_with(
        "**What that does and does not prove.** \"Different object\" is not the same claim as \"different "
        "interface\", in both directions: * A scrolling table"));
    EXPECT_TRUE(paragraphsOf(toolDescription("read_view_details"))[2].starts_with(
        "Limits: * At most 100 object identifiers per call."));
    EXPECT_TRUE(
        toolDescription("ping_host").starts_with("Round-trips a `ping` frame through the host's MCPBridge socket"));
}

TEST(ParameterTexts, EveryTextIsOneTrimmedAsciiLine) {
    std::size_t count = 0;
    // Walks every parameter of every catalog tool, so a new parameter is checked without changes
    // here.
    for (const ToolEntry& tool : toolCatalog()) {
        for (const ToolParameter& parameter : tool.parameters) {
            SCOPED_TRACE(std::string(tool.header.exposedName) + "." + std::string(parameter.name));
            EXPECT_FALSE(parameter.description.empty());
            EXPECT_TRUE(isPrintableAsciiOrLineFeed(parameter.description));
            // isPrintableAsciiOrLineFeed lets line feeds through, so one-line texts need this
            // separate check.
            EXPECT_EQ(parameter.description.find('\n'), std::string_view::npos);
            EXPECT_FALSE(parameter.description.starts_with(' '));
            EXPECT_TRUE(parameter.description.ends_with('.')) << parameter.description;
            ++count;
        }
    }
    // There are 47 parameters in all; adding or removing one means updating this count.
    EXPECT_EQ(count, 47U);
}

TEST(ParameterTexts, QuotesDashesAndBackticksAreExact) {
    // Each text is looked up by tool and parameter name and compared whole or by fixed fragments,
    // so quotes, dashes and backticks must stay exact.
    EXPECT_EQ(parameterDescription("take_screenshot", "mode"),
              "`\"group\"` (default) renders the view together with everything inside it -- this is what a user "
              "sees. `\"solo\"` renders the view with its subviews hidden, which isolates a container's own drawing "
              "(background, border, shadow). Not every view can be captured in `\"solo\"`; the host says so "
              "explicitly when that happens.");
    EXPECT_EQ(parameterDescription("modify_attribute", "attributeIdentifier"),
              "`TarnelAttr_*` string identifying the attribute (e.g. `\"BasicViewClass_BackgroundColor\"`).");
    EXPECT_EQ(parameterDescription("list_class_methods", "nameFilter"),
              "Case-insensitive substring the selector name must contain, e.g. `\"color\"` or `\"setEnabled\"`.");
    EXPECT_EQ(parameterDescription("capture_snapshot", "label"),
              "Optional note for your own benefit, e.g. `\"before tapping Settings\"`. "
              "Shown by `list_snapshots`; nothing depends on it.");
    EXPECT_NE(parameterDescription("get_hierarchy", "includeLayoutGuides")
                  .find("(`nodeKind == \"layoutGuide\"`) in the tree."),
              std::string_view::npos);
    EXPECT_TRUE(
        parameterDescription("diff_snapshots", "scopeObjectIdentifier")
            .ends_with("is an error, because \"it is gone\" and \"nothing in it changed\" are opposite answers."));
    EXPECT_NE(parameterDescription("find_views", "matchFields")
                  .find("`className` (leaf class only -- use this to find `UIView` itself"),
              std::string_view::npos);
    EXPECT_EQ(parameterDescription("find_views", "limit"), "Maximum matches to return, 1-500. Defaults to 50.");
    EXPECT_EQ(parameterDescription("diff_snapshots", "frameTolerance"),
              "Points below which a frame difference counts as noise. Defaults to `0.5`. Layout settles at "
              "sub-pixel offsets nobody can see; reporting them buries what matters.");
}

} // namespace
} // namespace ombrix
