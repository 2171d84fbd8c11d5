/*
 * Checks parseJson against hand-built JsonValue trees. Table rows compare kind and then the whole
 * value, and separate tests cover signed zero, object key order and lookup, embedded NUL, large
 * inputs, rejected text and nesting depth. Every rejection must be a DecodingError whose message
 * starts with "Invalid JSON at byte ". The depth tests treat maximumJsonDepth as an exact bound,
 * and they also compare and write a value at that depth.
 */
#include "core/json/JsonReader.h"
#include "core/json/DecodingError.h"

#include "JsonTestPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ombrix {
namespace {

using Kind = JsonValue::Kind;

struct ReadCase {
    std::string text;
    JsonValue expected;
};

// Failure output shows the row's text through typeableText, so tabs and line feeds in the input
// print as escapes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << typeableText(c.text); }

class ReadsTheRightCase : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsTheRightCase, KindAndPayload) {
    const ReadCase& c = GetParam();
    const JsonValue value = parseJson(c.text);
    // Kind is checked apart from equality so that a failure names a kind mismatch, such as an
    // integer read where a double was expected.
    EXPECT_EQ(value.kind(), c.expected.kind()) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
}

JsonValue str(const char* s) { return JsonValue::string(s); }
JsonValue integer(std::int64_t i) { return JsonValue::integer(i); }
JsonValue dbl(double d) { return JsonValue::number(d); }

INSTANTIATE_TEST_SUITE_P(
    Scalars, ReadsTheRightCase,
    testing::Values(ReadCase{"42", integer(42)}, ReadCase{"-0", integer(0)}, ReadCase{"0", integer(0)},
                    ReadCase{"1", integer(1)}, ReadCase{"9223372036854775807", integer(INT64_MAX)},
                    ReadCase{"-9223372036854775808", integer(INT64_MIN)},
                    ReadCase{"9223372036854775808", dbl(9223372036854775808.0)},
                    ReadCase{"18446744073709551615", dbl(18446744073709551615.0)},
                    ReadCase{"18446744073709551616", dbl(18446744073709551616.0)},
                    ReadCase{"-9223372036854775809", dbl(-9223372036854775809.0)}, ReadCase{"0.5", dbl(0.5)},
                    ReadCase{"1.5e-3", dbl(1.5e-3)}, ReadCase{"1.0", dbl(1.0)}, ReadCase{"2E3", dbl(2000.0)},
                    ReadCase{"-0.0", dbl(-0.0)}, ReadCase{"1e-400", dbl(0.0)},
                    ReadCase{"true", JsonValue::boolean(true)}, ReadCase{"false", JsonValue::boolean(false)},
                    ReadCase{"null", JsonValue::null()}, ReadCase{"\"12\"", str("12")},
                    ReadCase{"\"true\"", str("true")}, ReadCase{"\"\"", str("")}, ReadCase{" \t\r\n 7 \n", integer(7)},
                    ReadCase{R"("a\/b\\c\"d\n\u00e9\ud83d\ude00")", str("a/b\\c\"d\n\xc3\xa9\xf0\x9f\x98\x80")},
                    ReadCase{"\"caf\xc3\xa9\"", str("caf\xc3\xa9")}),
    CaseNumberName());

// An empty array and an empty object keep distinct kinds. A repeated key keeps only its last
// value, even when that value has a different kind from the earlier ones.
INSTANTIATE_TEST_SUITE_P(
    Containers, ReadsTheRightCase,
    testing::Values(
        ReadCase{"[]", JsonValue::array({})}, ReadCase{"{}", JsonValue::object(JsonObject())},
        ReadCase{"[null]", JsonValue::array({JsonValue::null()})},
        ReadCase{R"({"a":null})", JsonValue::object({{"a", JsonValue::null()}})},
        ReadCase{R"([1,"x",[true,{}],{"k":[2.5]}])",
                 JsonValue::array({integer(1), str("x"),
                                   JsonValue::array({JsonValue::boolean(true), JsonValue::object(JsonObject())}),
                                   JsonValue::object({{"k", JsonValue::array({dbl(2.5)})}})})},
        // Duplicate keys: the last one wins.
        ReadCase{R"({"a":1,"b":2,"a":3})", JsonValue::object({{"a", integer(3)}, {"b", integer(2)}})},
        ReadCase{R"({"a":1,"a":2,"a":{"x":1}})", JsonValue::object({{"a", JsonValue::object({{"x", integer(1)}})}})}),
    CaseNumberName());

// signbit is needed because -0.0 == 0.0. "-0.0" and the underflowing "-1e-400" must both give
// negative zero, while "1e-400" gives positive zero.
TEST(JsonReader, NegativeZeroKeepsItsSignAsDouble) {
    EXPECT_TRUE(std::signbit(parseJson("-0.0").asDouble()));
    EXPECT_TRUE(std::signbit(parseJson("-1e-400").asDouble()));
    EXPECT_FALSE(std::signbit(parseJson("1e-400").asDouble()));
}

// Members iterate in byte order, so uppercase "B" precedes the lowercase keys, "aa" follows its
// prefix "a", and the key starting with byte 0xC3 comes last. find matches bytes exactly: "A"
// finds nothing, and a missing key gives nullptr.
TEST(JsonReader, ObjectMembersAreSortedByKeyBytesAndFoundByExactKey) {
    const JsonValue value = parseJson(R"({"b":1,"a":2,"B":3,"aa":4,"é":5})");
    std::string order;
    for (const auto& [key, member] : value.asObject()) {
        order += key + ",";
    }
    EXPECT_EQ(order, "B,a,aa,b,\xc3\xa9,");
    ASSERT_NE(value.asObject().find("aa"), nullptr);
    EXPECT_EQ(*value.asObject().find("aa"), integer(4));
    EXPECT_EQ(value.asObject().find("c"), nullptr);
    EXPECT_EQ(value.asObject().find("A"), nullptr);
}

// The expected strings are built with explicit lengths; built from a literal alone they would stop
// at the NUL.
TEST(JsonReader, StringsMayHoldEscapedNul) {
    const JsonValue value = parseJson(R"({"k\u0000":"a\u0000b"})");
    const auto& [key, member] = *value.asObject().begin();
    EXPECT_EQ(key, std::string("k\0", 2));
    EXPECT_EQ(member.asString(), std::string("a\0b", 3));
}

TEST(JsonReader, LongStringsAndManyMembersSurvive) {
    const std::string longText(100000, 'x');
    EXPECT_EQ(parseJson("\"" + longText + "\\n\"").asString(), longText + "\n");

    std::string text = "{";
    for (int i = 0; i < 500; ++i) {
        // Member i has key k(499 - i) and value i, so keys are written in descending order, k0
        // ends up holding 499 and k499 holding 0. Only the first member has no leading comma.
        text += (i ? ",\"k" : "\"k") + std::to_string(499 - i) + "\":" + std::to_string(i);
    }
    text += "}";
    const JsonValue value = parseJson(text);
    const JsonObject& object = value.asObject();
    ASSERT_EQ(object.size(), 500U);
    EXPECT_EQ(*object.find("k0"), integer(499));
    EXPECT_EQ(*object.find("k499"), integer(0));
}

class RejectsMalformedText : public testing::TestWithParam<std::string> {};

// Returning normally reaches FAIL. An exception of any other type escapes the catch and fails the
// test as well.
TEST_P(RejectsMalformedText, WithReadableDecodingError) {
    try {
        (void)parseJson(GetParam());
        FAIL() << "accepted: " << GetParam();
    } catch (const DecodingError& error) {
        // rfind from position 0 matches only at the start, so this checks that the message begins
        // with the fixed prefix.
        EXPECT_EQ(std::string(error.what()).rfind("Invalid JSON at byte ", 0), 0U) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Malformed, RejectsMalformedText,
                         testing::Values("", "   ", "[1,2", "{\"a\":", "{\"a\" 1}", "\"abc", "tru", "nul", "[1,]",
                                         "{,}", "01", "1.", "-", "+1", ".5", "1e", "NaN", "Infinity", "'a'", "[1] x",
                                         "1 2", "{} {}", "{\"a\":1}}", "garbage", "\"a\x01b\"", "\"\xff\"", "\"\xc3\"",
                                         "\"\xe2\x82\"", "\"\xed\xa0\x80\"", "\"\xc0\xaf\"", "{\"\xff\":1}",
                                         R"("\ud800")", R"("\udc00")", R"("\ud800x")", R"("\ud800\u0041")", R"("\x")",
                                         R"("\u12")", "[1e400]", "-1e400", "1e99999999999", "/*c*/1",
                                         std::string("1\0", 2), std::string("\"a\0b\"", 5)),
                         CaseNumberName());

// Offsets count from zero: in "[1,2] x" the x is byte 6. For the overflow case only the reason
// text is checked.
TEST(JsonReader, ErrorNamesTheByteAndTheReason) {
    try {
        (void)parseJson("[1,2] x");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_STREQ(error.what(), "Invalid JSON at byte 6: unexpected data after the JSON value");
    }
    try {
        (void)parseJson("[1e400]");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_NE(std::string(error.what()).find("beyond the range of a double"), std::string::npos) << error.what();
    }
}

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A view tree: each node is an object whose "children" array holds the next
// level, so every tree level costs two levels of JSON nesting.
std::string viewTree(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        // Each level opens an object whose children array stays open; the second loop closes one
        // array and its object per level.
        text += R"({"className":"UIView","frame":{"x":0,"y":0.5},"children":[)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text;
}

TEST(JsonReaderDepth, ThousandLevelViewTreeParses) {
    const JsonValue tree = parseJson(viewTree(1000));
    int levels = 0;
    const JsonValue* node = &tree;
    while (node != nullptr) {
        ++levels;
        // Follows the first child down to the innermost empty children array, counting nodes.
        // Every generated node has a children member, so the result of find is not checked.
        const JsonArray& children = node->asObject().find("children")->asArray();
        node = children.empty() ? nullptr : &children.front();
    }
    EXPECT_EQ(levels, 1000);
}

// Exactly maximumJsonDepth levels parse and one more throws. Text of 100000 opening brackets,
// braces or "{"a": prefixes must also end in a DecodingError.
TEST(JsonReaderDepth, LimitIsExactAndBeyondFailsCleanly) {
    EXPECT_TRUE(parseJson(nestedArrays(maximumJsonDepth)).isArray());
    EXPECT_THROW((void)parseJson(nestedArrays(maximumJsonDepth + 1)), DecodingError);
    EXPECT_THROW((void)parseJson(std::string(100000, '[')), DecodingError);
    EXPECT_THROW((void)parseJson(std::string(100000, '{')), DecodingError);
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_THROW((void)parseJson(objects), DecodingError);
}

// Equality, writing and destruction all walk the whole tree, so each runs on the deepest value the
// reader accepts. The written text must match the input exactly.
TEST(JsonReaderDepth, DeepestValueCanBeComparedWrittenAndDestroyed) {
    const std::string text = nestedArrays(maximumJsonDepth);
    const JsonValue a = parseJson(text);
    const JsonValue b = parseJson(text);
    EXPECT_EQ(a, b);
    EXPECT_EQ(toJsonText(a), text);
}

} // namespace
} // namespace ombrix
