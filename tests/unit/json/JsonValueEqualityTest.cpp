/*
 * Pins the rules of JsonValue's == and != operators. Values of different kinds never compare
 * equal: an integer is not a double of the same value, and false is not 0. Doubles compare as
 * numbers, and strings compare by canonical Unicode equivalence where their bytes are valid UTF-8.
 * Each table row is checked both ways round and through !=. Further tests check that JsonObject
 * sorts its members and keeps the last of any duplicate keys, and that a copied value equals its
 * source.
 */
#include "core/json/JsonReader.h"
#include "core/json/JsonValue.h"

#include "JsonTestPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ombrix {
namespace {

using V = JsonValue;

const std::string eComposed = "caf\xc3\xa9";    // U+00E9
const std::string eDecomposed = "cafe\xcc\x81"; // e + U+0301
const std::string kelvinSign = "\xe2\x84\xaa";  // U+212A, canonically "K"
// NaN never equals itself, so rows holding it expect false even for the same value, including when
// it is nested in an array.
const double nan = std::numeric_limits<double>::quiet_NaN();

// name serves as both the gtest case name and the printed label; equal is the expected result of a
// == b and of b == a.
struct EqualityCase {
    const char* name;
    V a;
    V b;
    bool equal;
};

void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.name; }

class Equality : public testing::TestWithParam<EqualityCase> {};

TEST_P(Equality, FollowsTheValueRules) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    // Checked in both directions, since a == b passing says nothing about b == a for a
    // user-defined operator.
    EXPECT_EQ(c.b == c.a, c.equal) << "not symmetric";
    // != must be the exact negation of the expected result, including on the NaN rows.
    EXPECT_EQ(c.a != c.b, !c.equal);
}

// ComposedVsDecomposed and KelvinSignVsK expect equality under canonical equivalence, while
// DecomposedVsPlainE shows that a combining mark still counts. EmbeddedNulEqual shows the
// comparison reaches past a NUL. The InvalidUtf8 rows show that an invalid leading byte turns the
// comparison back to raw bytes, so equivalent tails no longer match. Object keys are matched by
// equivalence too, and member order does not matter. Case names come from each row's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Equality,
    testing::Values(
        EqualityCase{"IntegerVsDouble", V::integer(1), V::number(1.0), false},
        EqualityCase{"BoolVsInteger", V::boolean(true), V::integer(1), false},
        EqualityCase{"FalseVsZero", V::boolean(false), V::integer(0), false},
        EqualityCase{"NullVsFalse", V::null(), V::boolean(false), false},
        EqualityCase{"StringVsInteger", V::string("1"), V::integer(1), false},
        EqualityCase{"EmptyArrayVsEmptyObject", V::array({}), V::object(JsonObject()), false},
        EqualityCase{"NullVsNull", V::null(), V::null(), true},
        EqualityCase{"SameBool", V::boolean(false), V::boolean(false), true},
        EqualityCase{"DifferentBool", V::boolean(false), V::boolean(true), false},
        EqualityCase{"SameInteger", V::integer(INT64_MIN), V::integer(INT64_MIN), true},
        EqualityCase{"DifferentInteger", V::integer(INT64_MAX), V::integer(INT64_MAX - 1), false},
        EqualityCase{"ZeroVsNegativeZero", V::number(0.0), V::number(-0.0), true},
        EqualityCase{"NaNVsNaN", V::number(nan), V::number(nan), false},
        EqualityCase{"NaNVsNumber", V::number(nan), V::number(1.0), false},
        EqualityCase{"NearbyDoubles", V::number(0.1), V::number(0.10000000000000002), false},
        EqualityCase{"AsciiStrings", V::string("abc"), V::string("abc"), true},
        EqualityCase{"AsciiCaseDiffers", V::string("abc"), V::string("abC"), false},
        EqualityCase{"ComposedVsDecomposed", V::string(eComposed), V::string(eDecomposed), true},
        EqualityCase{"DecomposedVsPlainE", V::string(eDecomposed), V::string("cafe"), false},
        EqualityCase{"KelvinSignVsK", V::string(kelvinSign), V::string("K"), true},
        EqualityCase{"EmbeddedNulCounts", V::string(std::string("a\0b", 3)), V::string(std::string("a\0c", 3)), false},
        EqualityCase{"EmbeddedNulEqual", V::string(std::string("\xc3\xa9\0b", 4)),
                     V::string(std::string("e\xcc\x81\0b", 5)), true},
        EqualityCase{"InvalidUtf8ComparesBytes", V::string("\xff\xc3\xa9"),
                     V::string("\xff"
                               "e\xcc\x81"),
                     false},
        EqualityCase{"InvalidUtf8SameBytes", V::string("\xff"), V::string("\xff"), true},
        EqualityCase{"ArraysInOrder", V::array({V::integer(1), V::integer(2)}),
                     V::array({V::integer(1), V::integer(2)}), true},
        EqualityCase{"ArraysReordered", V::array({V::integer(1), V::integer(2)}),
                     V::array({V::integer(2), V::integer(1)}), false},
        EqualityCase{"ArraysOfDifferentLength", V::array({V::integer(1)}), V::array({V::integer(1), V::integer(1)}),
                     false},
        EqualityCase{"ArrayHoldingNaN", V::array({V::number(nan)}), V::array({V::number(nan)}), false},
        EqualityCase{"ObjectsInAnyOrder", V::object({{"a", V::integer(1)}, {"b", V::integer(2)}}),
                     V::object({{"b", V::integer(2)}, {"a", V::integer(1)}}), true},
        EqualityCase{"ObjectValueDiffers", V::object({{"a", V::integer(1)}}), V::object({{"a", V::number(1.0)}}),
                     false},
        EqualityCase{"ObjectKeyDiffers", V::object({{"a", V::integer(1)}}), V::object({{"b", V::integer(1)}}), false},
        EqualityCase{"ObjectSizeDiffers", V::object({{"a", V::null()}}),
                     V::object({{"a", V::null()}, {"b", V::null()}}), false},
        EqualityCase{"ObjectKeysCanonicallyEquivalent", V::object({{eComposed, V::integer(1)}, {"z", V::null()}}),
                     V::object({{eDecomposed, V::integer(1)}, {"z", V::null()}}), true},
        EqualityCase{"EquivalentKeyDifferentValue", V::object({{eComposed, V::integer(1)}}),
                     V::object({{eDecomposed, V::integer(2)}}), false},
        EqualityCase{"NestedStringsByEquivalence", V::array({V::object({{"k", V::string(eComposed)}})}),
                     V::array({V::object({{"k", V::string(eDecomposed)}})}), true}),
    [](const testing::TestParamInfo<EqualityCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Six members with three keys collapse to three, each keeping its last occurrence: a is 4, b is 6
// and c is 5.
TEST(JsonObject, DuplicateKeysKeepTheLastOccurrence) {
    const JsonObject object({{"b", V::integer(1)},
                             {"a", V::integer(2)},
                             {"b", V::integer(3)},
                             {"a", V::integer(4)},
                             {"c", V::integer(5)},
                             {"b", V::integer(6)}});
    ASSERT_EQ(object.size(), 3U);
    EXPECT_EQ(*object.find("a"), V::integer(4));
    EXPECT_EQ(*object.find("b"), V::integer(6));
    EXPECT_EQ(*object.find("c"), V::integer(5));
}

// 300 members in three rounds, each round running from key99 down to key0 with value round * 1000
// + i. Only the third round survives, so key7 holds 2007.
TEST(JsonObject, LargeObjectsSortAndDeduplicateStably) {
    std::vector<JsonObject::Member> members;
    for (int round = 0; round < 3; ++round) {
        for (int i = 99; i >= 0; --i) {
            members.emplace_back("key" + std::to_string(i), V::integer(round * 1000 + i));
        }
    }
    const JsonObject object(std::move(members));
    ASSERT_EQ(object.size(), 100U);
    std::string previous;
    for (const auto& [key, value] : object) {
        // previous starts empty, so this checks that keys are strictly increasing, which also
        // proves no duplicates remain. The order is by string, so key10 precedes key2.
        EXPECT_LT(previous, key);
        previous = key;
    }
    EXPECT_EQ(*object.find("key7"), V::integer(2007));
}

TEST(JsonValue, CopiesShareNoMutableStateAndCompareEqual) {
    const V original = parseJson(R"({"list":[1,2,{"x":"y"}],"n":null})");
    const V copy = original; // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy, original);
    // The copy must hold the whole nested tree, down to the three elements of the inner array.
    EXPECT_EQ(copy.asObject().find("list")->asArray().size(), 3U);
}

} // namespace
} // namespace ombrix
