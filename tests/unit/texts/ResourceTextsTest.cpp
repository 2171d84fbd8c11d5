#include "server/ResourceTexts.h"

#include "TextShape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ombrix {
namespace {

using namespace resourceTexts;
using textShape::isPrintableAsciiOrLineFeed;
using textShape::paragraphsOf;

TEST(ResourceTexts, DescriptionsAreParagraphsJoinedByTwoLineFeeds) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::size_t paragraphCount;
    };
    const Case cases[] = {{"targets", targetsDescription, 2}, {"hierarchy", hierarchyDescription, 3}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(isPrintableAsciiOrLineFeed(entry.text));
        EXPECT_EQ(entry.text.find("\n\n\n"), std::string_view::npos);
        const auto paragraphs = paragraphsOf(entry.text);
        EXPECT_EQ(paragraphs.size(), entry.paragraphCount);
        for (const auto paragraph : paragraphs) {
            EXPECT_FALSE(paragraph.empty());
            EXPECT_EQ(paragraph.find('\n'), std::string_view::npos);
            EXPECT_TRUE(paragraph.ends_with('.')) << paragraph;
        }
    }
}

TEST(ResourceTexts, DescriptionsKeepTheirMarkupAndQuotes) {
    EXPECT_EQ(paragraphsOf(targetsDescription)[0],
              "Every app currently attached to the Ombrix inspector, in the same shape `list_targets` returns.");
    EXPECT_EQ(paragraphsOf(hierarchyDescription)[0], "One attached target's root view nodes, one level deep -- the "
                                                     "same thing `get_hierarchy` returns with `depth: 1`.");
    EXPECT_NE(hierarchyDescription.find("the target pushes no \"the UI changed\" message."), std::string_view::npos);
    EXPECT_TRUE(hierarchyDescription.ends_with("if you want to hear about it afterwards, that call is what this "
                                               "notification reports."));
}

TEST(ResourceTexts, UrisNamesAndMimeTypes) {
    EXPECT_EQ(targetsURI, "ombrix://targets");
    EXPECT_EQ(hierarchyURITemplate, "ombrix://targets/{targetIdentifier}/hierarchy");
    // The template's variable and the declared parameter must be the same name, or reads never bind it.
    const auto at = hierarchyURITemplate.find(hierarchyParameter);
    ASSERT_NE(at, std::string_view::npos);
    ASSERT_GT(at, 0U);
    EXPECT_EQ(hierarchyURITemplate[at - 1], '{');
    EXPECT_EQ(hierarchyURITemplate[at + hierarchyParameter.size()], '}');
    EXPECT_EQ(targetsName, "Attached targets");
    EXPECT_EQ(hierarchyName, "Target view hierarchy");
    EXPECT_EQ(targetsFunction, "targetsResource");
    EXPECT_EQ(hierarchyFunction, "hierarchyResource");
    EXPECT_EQ(jsonMimeType, "application/json");
    EXPECT_EQ(fallbackMimeType, "text/plain");
}

TEST(ResourceTexts, ConcreteHierarchyEntryComposesAroundTheDisplayName) {
    const std::string displayName = "Demo App";
    EXPECT_EQ(displayName + std::string(concreteHierarchyNameSuffix), "Demo App hierarchy");
    EXPECT_EQ(std::string(concreteHierarchyDescriptionPrefix) + displayName +
                  std::string(concreteHierarchyDescriptionSuffix),
              "Root view nodes of Demo App. Updated when the host re-fetches this target's view tree, not when the "
              "app's own UI changes -- Ombrix only looks when asked.");
}

} // namespace
} // namespace ombrix
