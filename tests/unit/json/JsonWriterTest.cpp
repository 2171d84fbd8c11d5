/*
 * Tests toJsonText and the streaming JsonWriter. Compact output for each kind must match an exact
 * string and parse back to an equal value, and doubles use shortest round-trip text. Non-finite
 * doubles throw JsonWriteError and leave nothing written, while the named styles change slash
 * escaping and indentation. Objects built as JsonValue come out in sorted key order; the streaming
 * interface writes keys in the order they are given.
 */
#include "core/json/JsonWriter.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"

#include "JsonTestPrinting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ombrix {
namespace {

using V = JsonValue;

struct WriteCase {
    V value;
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << typeableText(c.expected); }

class WritesCompactText : public testing::TestWithParam<WriteCase> {};

TEST_P(WritesCompactText, AndReadsBackEqual) {
    const WriteCase& c = GetParam();
    const std::string text = toJsonText(c.value);
    EXPECT_EQ(text, c.expected);
    // Every double in the table is written with a fraction or an exponent, so it reads back as a
    // double. An integral double such as 1.0 is written "1", reads back as an integer, and would
    // fail here.
    EXPECT_EQ(parseJson(text), c.value) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, WritesCompactText,
    testing::Values(
        WriteCase{V::null(), "null"}, WriteCase{V::boolean(true), "true"}, WriteCase{V::boolean(false), "false"},
        WriteCase{V::integer(0), "0"}, WriteCase{V::integer(-42), "-42"},
        WriteCase{V::integer(INT64_MAX), "9223372036854775807"},
        WriteCase{V::integer(INT64_MIN), "-9223372036854775808"}, WriteCase{V::number(0.5), "0.5"},
        WriteCase{V::number(1e300), "1e+300"}, WriteCase{V::number(1.5e-3), "0.0015"},
        WriteCase{V::number(-2.25), "-2.25"}, WriteCase{V::number(0.1), "0.1"}, WriteCase{V::number(5e-324), "5e-324"},
        WriteCase{V::string("plain"), "\"plain\""}, WriteCase{V::string(""), "\"\""},
        WriteCase{V::string("q\"b\\s/"), R"("q\"b\\s/")"}, WriteCase{V::string("\n\t\r\b\f"), R"("\n\t\r\b\f")"},
        WriteCase{V::string(std::string("\x01\x1f\0\x7f", 4)), "\"\\u0001\\u001f\\u0000\x7f\""},
        WriteCase{V::string("caf\xc3\xa9 \xf0\x9f\x98\x80"), "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
        WriteCase{V::array({}), "[]"}, WriteCase{V::object(JsonObject()), "{}"},
        WriteCase{V::array({V::null(), V::integer(1), V::array({V::array({})})}), "[null,1,[[]]]"},
        WriteCase{V::object({{"b", V::integer(1)}, {"a", V::object({{"d/e", V::string("x")}, {"c", V::array({})}})}}),
                  R"({"a":{"c":[],"d/e":"x"},"b":1})"}),
    CaseNumberName());

TEST(JsonWriter, DoublesUseShortestRoundTripTextAndStayDoubles) {
    // An integral double is written without a fraction; it then reads back as an integer.
    EXPECT_EQ(toJsonText(V::number(1.0)), "1");
    // The sign of zero survives as "-0", and 1e21 switches to exponent form.
    EXPECT_EQ(toJsonText(V::number(-0.0)), "-0");
    EXPECT_EQ(toJsonText(V::number(1e21)), "1e+21");
}

TEST(JsonWriter, NonFiniteDoublesFailAndProduceNoDocument) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW((void)toJsonText(V::number(bad)), JsonWriteError);
        EXPECT_THROW((void)toJsonText(V::object({{"a", V::array({V::integer(1), V::number(bad)})}})), JsonWriteError);
    }
    // Writing into a caller's buffer, a failing number call must leave the buffer untouched.
    std::string out;
    JsonWriter writer(out);
    EXPECT_THROW(writer.number(std::numeric_limits<double>::infinity()), JsonWriteError);
    EXPECT_EQ(out, "");
}

// Only toolResultTextStyle writes "/" as "\/", in keys and values alike. When such text is itself
// written as a string in stdout style, its backslash is escaped again, giving "\\/". The reader
// turns "\/" back into a plain slash.
TEST(JsonWriter, SlashIsEscapedOnlyInTheToolResultForm) {
    const V value = V::object({{"a/b", V::string("x/y//")}});
    EXPECT_EQ(toJsonText(value, toolResultTextStyle), R"({"a\/b":"x\/y\/\/"})");
    EXPECT_EQ(toJsonText(value, stdoutLineStyle), R"({"a/b":"x/y//"})");
    EXPECT_EQ(toJsonText(value, bridgeFrameStyle), R"({"a/b":"x/y//"})");
    // A tool-result text embedded in a stdout line: each escaped slash becomes "\\/".
    EXPECT_EQ(toJsonText(V::string(toJsonText(V::string("a/b"), toolResultTextStyle)), stdoutLineStyle),
              R"("\"a\\/b\"")");
    EXPECT_EQ(parseJson(R"("x\/y")").asString(), "x/y");
}

// resourceTextStyle indents two spaces per level and puts ": " after each key. Empty containers
// stay on one line, members are still sorted, and a top-level scalar gets no line break.
TEST(JsonWriter, PrettyTextPutsOneMemberPerLineIndentedByNesting) {
    const V value = V::object({{"name", V::string("root")},
                               {"children", V::array({V::object({{"id", V::integer(1)}}), V::array({})})},
                               {"empty", V::object(JsonObject())}});
    EXPECT_EQ(toJsonText(value, resourceTextStyle), "{\n"
                                                    "  \"children\": [\n"
                                                    "    {\n"
                                                    "      \"id\": 1\n"
                                                    "    },\n"
                                                    "    []\n"
                                                    "  ],\n"
                                                    "  \"empty\": {},\n"
                                                    "  \"name\": \"root\"\n"
                                                    "}");
    EXPECT_EQ(toJsonText(V::integer(3), resourceTextStyle), "3");
    EXPECT_EQ(parseJson(toJsonText(value, resourceTextStyle)), value);
}

// Keys come out in call order (z, a, m), while value() embeds a JsonValue whose own members are
// sorted. Output is appended after the existing "prefix:".
TEST(JsonWriter, StreamingWritesKeysInTheGivenOrder) {
    std::string out = "prefix:";
    JsonWriter writer(out, stdoutLineStyle);
    writer.beginObject();
    writer.key("z");
    writer.beginArray();
    writer.integer(1);
    writer.string("s");
    writer.beginObject();
    writer.endObject();
    writer.null();
    writer.endArray();
    writer.key("a");
    writer.boolean(false);
    writer.key("m");
    writer.value(V::object({{"y", V::number(2.5)}, {"x", V::null()}}));
    writer.endObject();
    EXPECT_EQ(out, R"(prefix:{"z":[1,"s",{},null],"a":false,"m":{"x":null,"y":2.5}})");
}

} // namespace
} // namespace ombrix
