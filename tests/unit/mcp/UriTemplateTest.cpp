// Matching requested URIs against resource templates, and telling URIs from
// texts that are none.
#include "mcp/UriTemplate.h"
#include "mcp/UriSyntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ombrix::mcp {
namespace {

using Variables = UriTemplate::Variables;

// One variable between two fixed segments, shared by many of the cases below.
constexpr const char* hierarchyTemplate = "ombrix://targets/{targetIdentifier}/hierarchy";

// expected is nullopt when the URI must not match; otherwise it holds the exact variable bindings
// the match must return.
struct MatchCase {
    const char* uriTemplate;
    const char* uri;
    std::optional<Variables> expected;
};

TEST(UriTemplateMatch, TakesVariablesUpToTheNextDelimiterAndIgnoresTheQuery) {
    // Literal text must match exactly and with the same case. A query after a template that has
    // none is ignored, but a fragment with no query before it, or a trailing slash, makes the
    // match fail. A variable stops at the next '/' or '#', so "a/b" and "ABC#x" fail. For
    // "{a}{b}", a takes all of "12" and b is left empty. An unclosed brace is treated as literal
    // text with no variable.
    const MatchCase cases[] = {
        {"ombrix://targets", "ombrix://targets", Variables{}},
        {"ombrix://targets", "ombrix://targets?refresh=1", Variables{}},
        {"ombrix://targets", "ombrix://targets/", std::nullopt},
        {"ombrix://targets", "ombrix://target", std::nullopt},
        {"ombrix://targets", "ombrix://Targets", std::nullopt},
        {"ombrix://targets", "ombrix://targets#top", std::nullopt},
        {hierarchyTemplate, "ombrix://targets/ABC/hierarchy", Variables{{"targetIdentifier", "ABC"}}},
        // No percent-decoding; an empty run is a value too.
        {hierarchyTemplate, "ombrix://targets/My%20App/hierarchy", Variables{{"targetIdentifier", "My%20App"}}},
        {hierarchyTemplate, "ombrix://targets//hierarchy", Variables{{"targetIdentifier", ""}}},
        {hierarchyTemplate, "ombrix://targets/ABC/hierarchy?x=1#y", Variables{{"targetIdentifier", "ABC"}}},
        {hierarchyTemplate, "ombrix://targets/a/b/hierarchy", std::nullopt},
        {hierarchyTemplate, "ombrix://targets/ABC/hierarchy/", std::nullopt},
        {hierarchyTemplate, "ombrix://targets/ABC", std::nullopt},
        {hierarchyTemplate, "ombrix://targets/", std::nullopt},
        {hierarchyTemplate, "ombrix://targets", std::nullopt},
        {hierarchyTemplate, "ombrix://targets/ABC#x/hierarchy", std::nullopt},
        // A template with a query compares the URI's query as well.
        {"x://a?q={q}", "x://a?q=1", Variables{{"q", "1"}}},
        {"x://a?q={q}", "x://a", std::nullopt},
        {"x://{a}/{b}", "x://1/2", Variables{{"a", "1"}, {"b", "2"}}},
        {"x://{a}{b}", "x://12", Variables{{"a", "12"}, {"b", ""}}},
        {"x://{open", "x://{open", Variables{}},
    };
    // The failure message names both the template and the URI, because every case runs in one
    // loop.
    for (const MatchCase& matchCase : cases) {
        EXPECT_EQ(UriTemplate(matchCase.uriTemplate).match(matchCase.uri), matchCase.expected)
            << matchCase.uriTemplate << " against " << matchCase.uri;
    }
}

TEST(UriTemplateMatch, ListsItsVariablesInOrder) {
    EXPECT_EQ(UriTemplate(hierarchyTemplate).variableNames(), std::vector<std::string>{"targetIdentifier"});
    EXPECT_EQ(UriTemplate("x://{b}/{a}").variableNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(UriTemplate("ombrix://targets").variableNames().empty());
    // text() returns the template exactly as it was given to the constructor.
    EXPECT_EQ(UriTemplate(hierarchyTemplate).text(), hierarchyTemplate);
}

TEST(UriSyntax, AcceptsUriReferencesAndRefusesOtherTexts) {
    // Accepted are absolute URIs and also references: relative paths, a lone query or fragment, a
    // bracketed IPv6 host with a port, percent escapes, and every sub-delimiter together with ':'
    // and '@' in a path.
    for (const char* uri : {"ombrix://targets", "ombrix://targets/ABC-1.2_x~/hierarchy", "ombrix://targets//hierarchy",
                            "ombrix://targets/My%20App/hierarchy", "ombrix://targets?refresh=1#top", "relative/path",
                            "x", "urn:isbn:0451450523", "http://[::1]:80/", "a+b-c.d:rest", "?q", "#f",
                            "ombrix://targets/!$&'()*+,;=:@/hierarchy"}) {
        EXPECT_TRUE(isValidUri(uri)) << uri;
    }
    // Refused are the empty text, a raw space, incomplete or non-hex percent escapes, a scheme
    // that starts with a digit, is empty or contains '_', a second '#', brackets outside the host,
    // quotes, angle brackets, a backslash, braces, '|', '^', '`', non-ASCII bytes, and tab or line
    // feed. Because braces are refused, a template text is itself not a valid URI.
    for (const char* text : {"",
                             "ombrix://targets/My App/hierarchy",
                             "ombrix://targets/%2/hierarchy",
                             "ombrix://targets/%zz",
                             "ombrix://targets/%",
                             "1x://a",
                             ":no-scheme",
                             "a_b://x",
                             "x://a#b#c",
                             "x://a/[b]",
                             "x://a/\"quoted\"",
                             "x://a/<b>",
                             "x://a\\b",
                             "x://a/{b}",
                             "x://a/|",
                             "x://a/^",
                             "x://a/`",
                             "x://caf\xc3\xa9",
                             "x://a\tb",
                             "x://a\nb"}) {
        EXPECT_FALSE(isValidUri(text)) << text;
    }
}

} // namespace
} // namespace ombrix::mcp
