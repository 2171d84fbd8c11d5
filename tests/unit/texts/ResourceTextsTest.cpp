/*
 * Checks the two resource description texts. Each must be printable ASCII and split by single
 * blank lines into a fixed number of one-line paragraphs ending in a period. Each must also keep
 * its backticks, double hyphens and escaped quotes verbatim.
 */
#include "server/ResourceTexts.h"

#include "TextShape.h"

#include <gtest/gtest.h>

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
        // A triple line feed would leave a paragraph starting with a line feed, so it is ruled out
        // directly.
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

// Exact sentences catch changes to markup or quotes that the shape checks would let through.
TEST(ResourceTexts, DescriptionsKeepTheirMarkupAndQuotes) {
    EXPECT_EQ(paragraphsOf(targetsDescription)[0],
              "Every app currently attached to the Ombrix inspector, in the same shape `list_targets` returns.");
    EXPECT_EQ(paragraphsOf(hierarchyDescription)[0], "One attached target's root view nodes, one level deep -- the "
                                                     "same thing `get_hierarchy` returns with `depth: 1`.");
    EXPECT_NE(hierarchyDescription.find("the target pushes no \"the UI changed\" message."), std::string_view::npos);
    EXPECT_TRUE(hierarchyDescription.ends_with("if you want to hear about it afterwards, that call is what this "
                                               "notification reports."));
}

} // namespace
} // namespace ombrix
