#include "server/ToolTexts.h"

#include "TextShape.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ombrix {
namespace {

using textShape::isPrintableAsciiOrLineFeed;
using textShape::paragraphsOf;

struct ToolText {
    std::string_view tool;
    std::string_view text;
    std::size_t length;
    std::size_t paragraphCount;
};

const ToolText toolTexts[] = {
    {"ping_host", pingHostDescription, 415, 2},
    {"list_targets", listTargetsDescription, 411, 1},
    {"get_hierarchy", getHierarchyDescription, 182, 1},
    {"find_views", findViewsDescription, 906, 4},
    {"read_attributes", readAttributesDescription, 713, 3},
    {"read_view_details", readViewDetailsDescription, 1115, 3},
    {"take_screenshot", takeScreenshotDescription, 1786, 5},
    {"list_class_methods", listClassMethodsDescription, 1154, 4},
    {"refresh_hierarchy", refreshHierarchyDescription, 1973, 6},
    {"capture_snapshot", captureSnapshotDescription, 1560, 5},
    {"list_snapshots", listSnapshotsDescription, 229, 2},
    {"drop_snapshot", dropSnapshotDescription, 303, 2},
    {"diff_snapshots", diffSnapshotsDescription, 1633, 4},
    {"invoke_method", invokeMethodDescription, 1282, 3},
    {"modify_attribute", modifyAttributeDescription, 2827, 6},
};

TEST(ToolTexts, EveryDescriptionHasItsLengthAndParagraphCount) {
    for (const auto& entry : toolTexts) {
        SCOPED_TRACE(entry.tool);
        EXPECT_EQ(entry.text.size(), entry.length);
        EXPECT_EQ(paragraphsOf(entry.text).size(), entry.paragraphCount);
    }
}

TEST(ToolTexts, ParagraphsAreNonEmptySingleLinesJoinedByTwoLineFeeds) {
    for (const auto& entry : toolTexts) {
        SCOPED_TRACE(entry.tool);
        EXPECT_TRUE(isPrintableAsciiOrLineFeed(entry.text));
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
    const auto modifyParagraphs = paragraphsOf(modifyAttributeDescription);
    ASSERT_EQ(modifyParagraphs.size(), 6U);
    // The list of kinds is aligned with runs of spaces; they are part of the text.
    const auto kinds = modifyParagraphs[3];
    EXPECT_TRUE(kinds.starts_with("Wire `value` shape: `{ kind: \"<discriminator>\", data: <JSON payload> }` where"));
    EXPECT_NE(kinds.find(" * `integer`   -- data: `Int` (char / int / short"), std::string_view::npos);
    EXPECT_NE(kinds.find(" * `transform` -- data: `{ a, b, c, d, tx, ty: Double }`"), std::string_view::npos);
    EXPECT_NE(kinds.find(" * `edgeInsets`-- data: `{ top, left, bottom, right: Double }`"), std::string_view::npos);
    EXPECT_TRUE(kinds.ends_with("* `color`     -- data: `{ red, green, blue, alpha: Double }` (0.0-1.0)"));

    EXPECT_EQ(paragraphsOf(findViewsDescription)[2],
              "Matching is a case-insensitive substring test -- no wildcards, no fuzzy scoring. `\"button\"` finds "
              "`UIButton` and `RoundedButton` alike. Narrow with `matchFields` rather than by writing a cleverer "
              "query.");
    EXPECT_TRUE(paragraphsOf(refreshHierarchyDescription)[1].starts_with(
        "**Read this before using it.** Ombrix never observes the target app on its own: nothing polls it and "
        "nothing pushes \"the UI changed\"."));
    EXPECT_TRUE(paragraphsOf(diffSnapshotsDescription)[2].starts_with(
        "**What that does and does not prove.** \"Different object\" is not the same claim as \"different "
        "interface\", in both directions: * A scrolling table"));
    EXPECT_TRUE(paragraphsOf(readViewDetailsDescription)[2].starts_with(
        "Limits: * At most 100 object identifiers per call."));
    EXPECT_TRUE(pingHostDescription.starts_with("Round-trips a `ping` frame through the host's MCPBridge socket"));
}

struct ParameterText {
    std::string_view name;
    std::string_view text;
};

const ParameterText parameterTextTable[] = {
    {"getHierarchy.targetIdentifier", parameterTexts::getHierarchy::targetIdentifier},
    {"getHierarchy.rootObjectIdentifier", parameterTexts::getHierarchy::rootObjectIdentifier},
    {"getHierarchy.depth", parameterTexts::getHierarchy::depth},
    {"getHierarchy.includeLayoutGuides", parameterTexts::getHierarchy::includeLayoutGuides},
    {"findViews.targetIdentifier", parameterTexts::findViews::targetIdentifier},
    {"findViews.query", parameterTexts::findViews::query},
    {"findViews.matchFields", parameterTexts::findViews::matchFields},
    {"findViews.rootObjectIdentifier", parameterTexts::findViews::rootObjectIdentifier},
    {"findViews.includeHidden", parameterTexts::findViews::includeHidden},
    {"findViews.limit", parameterTexts::findViews::limit},
    {"readAttributes.targetIdentifier", parameterTexts::readAttributes::targetIdentifier},
    {"readAttributes.objectIdentifier", parameterTexts::readAttributes::objectIdentifier},
    {"readAttributes.includeUserCustom", parameterTexts::readAttributes::includeUserCustom},
    {"readViewDetails.targetIdentifier", parameterTexts::readViewDetails::targetIdentifier},
    {"readViewDetails.objectIdentifiers", parameterTexts::readViewDetails::objectIdentifiers},
    {"readViewDetails.includeUserCustom", parameterTexts::readViewDetails::includeUserCustom},
    {"takeScreenshot.targetIdentifier", parameterTexts::takeScreenshot::targetIdentifier},
    {"takeScreenshot.objectIdentifier", parameterTexts::takeScreenshot::objectIdentifier},
    {"takeScreenshot.mode", parameterTexts::takeScreenshot::mode},
    {"takeScreenshot.maximumPixelDimension", parameterTexts::takeScreenshot::maximumPixelDimension},
    {"takeScreenshot.acknowledgeSecureContent", parameterTexts::takeScreenshot::acknowledgeSecureContent},
    {"listClassMethods.targetIdentifier", parameterTexts::listClassMethods::targetIdentifier},
    {"listClassMethods.objectIdentifier", parameterTexts::listClassMethods::objectIdentifier},
    {"listClassMethods.className", parameterTexts::listClassMethods::className},
    {"listClassMethods.includeArguments", parameterTexts::listClassMethods::includeArguments},
    {"listClassMethods.nameFilter", parameterTexts::listClassMethods::nameFilter},
    {"listClassMethods.limit", parameterTexts::listClassMethods::limit},
    {"refreshHierarchy.targetIdentifier", parameterTexts::refreshHierarchy::targetIdentifier},
    {"captureSnapshot.targetIdentifier", parameterTexts::captureSnapshot::targetIdentifier},
    {"captureSnapshot.label", parameterTexts::captureSnapshot::label},
    {"captureSnapshot.refreshFirst", parameterTexts::captureSnapshot::refreshFirst},
    {"listSnapshots.targetIdentifier", parameterTexts::listSnapshots::targetIdentifier},
    {"dropSnapshot.snapshotIdentifier", parameterTexts::dropSnapshot::snapshotIdentifier},
    {"dropSnapshot.targetIdentifier", parameterTexts::dropSnapshot::targetIdentifier},
    {"diffSnapshots.baseSnapshotIdentifier", parameterTexts::diffSnapshots::baseSnapshotIdentifier},
    {"diffSnapshots.headSnapshotIdentifier", parameterTexts::diffSnapshots::headSnapshotIdentifier},
    {"diffSnapshots.scopeObjectIdentifier", parameterTexts::diffSnapshots::scopeObjectIdentifier},
    {"diffSnapshots.fields", parameterTexts::diffSnapshots::fields},
    {"diffSnapshots.frameTolerance", parameterTexts::diffSnapshots::frameTolerance},
    {"diffSnapshots.limitPerCategory", parameterTexts::diffSnapshots::limitPerCategory},
    {"invokeMethod.targetIdentifier", parameterTexts::invokeMethod::targetIdentifier},
    {"invokeMethod.objectIdentifier", parameterTexts::invokeMethod::objectIdentifier},
    {"invokeMethod.selector", parameterTexts::invokeMethod::selector},
    {"modifyAttribute.targetIdentifier", parameterTexts::modifyAttribute::targetIdentifier},
    {"modifyAttribute.objectIdentifier", parameterTexts::modifyAttribute::objectIdentifier},
    {"modifyAttribute.attributeIdentifier", parameterTexts::modifyAttribute::attributeIdentifier},
    {"modifyAttribute.value", parameterTexts::modifyAttribute::value},
};

TEST(ParameterTexts, EveryTextIsOneTrimmedAsciiLine) {
    for (const auto& entry : parameterTextTable) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.text.empty());
        EXPECT_TRUE(isPrintableAsciiOrLineFeed(entry.text));
        EXPECT_EQ(entry.text.find('\n'), std::string_view::npos);
        EXPECT_FALSE(entry.text.starts_with(' '));
        EXPECT_TRUE(entry.text.ends_with('.')) << entry.text;
    }
}

TEST(ParameterTexts, QuotesDashesAndBackticksAreExact) {
    using namespace parameterTexts;
    EXPECT_EQ(takeScreenshot::mode,
              "`\"group\"` (default) renders the view together with everything inside it -- this is what a user "
              "sees. `\"solo\"` renders the view with its subviews hidden, which isolates a container's own drawing "
              "(background, border, shadow). Not every view can be captured in `\"solo\"`; the host says so "
              "explicitly when that happens.");
    EXPECT_EQ(modifyAttribute::attributeIdentifier,
              "`TarnelAttr_*` string identifying the attribute (e.g. `\"BasicViewClass_BackgroundColor\"`).");
    EXPECT_EQ(listClassMethods::nameFilter,
              "Case-insensitive substring the selector name must contain, e.g. `\"color\"` or `\"setEnabled\"`.");
    EXPECT_EQ(captureSnapshot::label, "Optional note for your own benefit, e.g. `\"before tapping Settings\"`. "
                                      "Shown by `list_snapshots`; nothing depends on it.");
    EXPECT_NE(getHierarchy::includeLayoutGuides.find("(`nodeKind == \"layoutGuide\"`) in the tree."),
              std::string_view::npos);
    EXPECT_TRUE(diffSnapshots::scopeObjectIdentifier.ends_with(
        "is an error, because \"it is gone\" and \"nothing in it changed\" are opposite answers."));
    EXPECT_NE(findViews::matchFields.find("`className` (leaf class only -- use this to find `UIView` itself"),
              std::string_view::npos);
    EXPECT_EQ(findViews::limit, "Maximum matches to return, 1-500. Defaults to 50.");
    EXPECT_EQ(diffSnapshots::frameTolerance,
              "Points below which a frame difference counts as noise. Defaults to `0.5`. Layout settles at "
              "sub-pixel offsets nobody can see; reporting them buries what matters.");
}

} // namespace
} // namespace ombrix
