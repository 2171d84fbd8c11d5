// The interner must number paths exactly as their written texts compare
// (canonical composed form, or as written when not valid UTF-8), although it
// never writes a text: checked on a table of paths that look alike or spell one
// text in two ways, and on many random paths over class names full of path syntax.
#include "core/snapshots/StructuralPathInterner.h"

#include "core/snapshots/CanonicalText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ombrix {
namespace {

// A path as the views from its root down: class name and sibling index of each.
using Steps = std::vector<std::pair<std::string, std::int64_t>>;

StructuralPathInterner::PathNumber numberOf(StructuralPathInterner& interner, const Steps& steps) {
    StructuralPathInterner::Path path = StructuralPathInterner::emptyPath();
    for (const auto& [className, siblingIndex] : steps) {
        path = interner.child(path, className, siblingIndex);
    }
    return path.number();
}

// The path text as the snapshot index writes it.
std::string textOf(const Steps& steps) {
    std::string text;
    for (const auto& [className, siblingIndex] : steps) {
        if (!text.empty()) {
            text += '/';
        }
        text += className + "[" + std::to_string(siblingIndex) + "]";
    }
    return text;
}

const std::string composedE = "\xC3\xA9";    // U+00E9
const std::string decomposedE = "e\xCC\x81"; // e + U+0301

TEST(StructuralPathInterner, NumbersPathsAsTheirTextsCompare) {
    struct Case {
        const char* what;
        Steps a;
        Steps b;
        bool same;
    };
    const std::vector<Case> cases{
        {"one path twice", {{"W", 0}, {"V", 1}}, {{"W", 0}, {"V", 1}}, true},
        {"another sibling index", {{"W", 0}, {"V", 1}}, {{"W", 0}, {"V", 2}}, false},
        {"another class", {{"W", 0}, {"V", 1}}, {{"W", 0}, {"U", 1}}, false},
        {"one step under another parent", {{"W", 0}, {"V", 0}}, {{"X", 0}, {"V", 0}}, false},
        {"the parent under another root position", {{"W", 0}, {"V", 0}}, {{"W", 1}, {"V", 0}}, false},
        {"a path and its parent", {{"W", 0}, {"V", 0}}, {{"W", 0}}, false},
        {"a path and a longer one", {{"W", 0}, {"V", 0}}, {{"W", 0}, {"V", 0}, {"V", 0}}, false},
        {"a class name spelling a parent step", {{"A[0]/B", 0}}, {{"A", 0}, {"B", 0}}, true},
        {"the same below a common root", {{"W", 0}, {"A[1]/B", 0}}, {{"W", 0}, {"A", 1}, {"B", 0}}, true},
        {"a class name spelling two steps", {{"A[0]/B[1]/C", 2}}, {{"A", 0}, {"B", 1}, {"C", 2}}, true},
        {"a spelled step at another index", {{"A[0]/B", 0}}, {{"A", 1}, {"B", 0}}, false},
        {"a slash without a step before it", {{"A/B", 0}}, {{"A", 0}, {"B", 0}}, false},
        {"a class name starting with a slash", {{"A", 0}, {"/B", 0}}, {{"A[0]//B", 0}}, true},
        {"empty class names", {{"", 0}, {"", 0}}, {{"[0]/", 0}}, true},
        {"brackets that are no step", {{"A[1", 0}}, {{"A", 10}}, false},
        {"a class name ending in brackets", {{"A[1]", 0}}, {{"A", 1}}, false},
        {"canonically equal class names", {{composedE, 0}, {"V", 0}}, {{decomposedE, 0}, {"V", 0}}, true},
        {"canonically equal below", {{"W", 0}, {composedE, 3}}, {{"W", 0}, {decomposedE, 3}}, true},
        {"not UTF-8, written alike", {{"\xFF", 0}}, {{"\xFF", 0}}, true},
        {"not UTF-8, written otherwise", {{"\xFF", 0}}, {{"\xFE", 0}}, false},
        // Text without a canonical form compares as written, also where the rest would compose.
        {"not UTF-8 below equivalent spellings", {{composedE, 0}, {"\xFF", 0}}, {{decomposedE, 0}, {"\xFF", 0}}, false},
        {"not UTF-8 below one spelling", {{decomposedE, 0}, {"\xFF", 0}}, {{decomposedE, 0}, {"\xFF", 0}}, true},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        // The table itself must agree with the texts.
        ASSERT_EQ(canonicalComposedForm(textOf(example.a)) == canonicalComposedForm(textOf(example.b)), example.same);
        StructuralPathInterner interner;
        EXPECT_EQ(numberOf(interner, example.a) == numberOf(interner, example.b), example.same);
        // Numbers depend on the paths, not on which was met first.
        StructuralPathInterner reversed;
        EXPECT_EQ(numberOf(reversed, example.b) == numberOf(reversed, example.a), example.same);
    }
}

// Random paths over a few class names made of path syntax, so that many pairs
// spell one text in different ways: every pair's numbers compare as its texts.
TEST(StructuralPathInterner, AgreesWithTheWrittenTextsOnRandomPaths) {
    const std::vector<std::string> classNames{"A",   "A[0]", "A[0]/A", "]/",      "/",         "",
                                              "[0]", "]/A",  "A[1]/",  composedE, decomposedE, "\xFF"};
    std::mt19937 random(7);
    const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
    std::vector<Steps> paths;
    for (int i = 0; i < 1000; ++i) {
        Steps steps(1 + pick(3));
        for (auto& [className, siblingIndex] : steps) {
            className = classNames[pick(classNames.size() - 1)];
            siblingIndex = static_cast<std::int64_t>(pick(1));
        }
        paths.push_back(std::move(steps));
    }

    StructuralPathInterner interner;
    std::vector<StructuralPathInterner::PathNumber> numbers;
    std::vector<std::string> texts;
    for (const Steps& steps : paths) {
        numbers.push_back(numberOf(interner, steps));
        texts.push_back(canonicalComposedForm(textOf(steps)));
    }
    std::size_t spelledAlike = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            ASSERT_EQ(numbers[i] == numbers[j], texts[i] == texts[j]) << textOf(paths[i]) << " vs " << textOf(paths[j]);
            if (texts[i] == texts[j] && paths[i] != paths[j]) {
                spelledAlike += 1;
            }
        }
    }
    // The generator must make distinct step lists that spell one text.
    EXPECT_GT(spelledAlike, 100U);
}

} // namespace
} // namespace ombrix
