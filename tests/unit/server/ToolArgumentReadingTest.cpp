// Reading one argument as its value type: every spelling each type accepts,
// and the kind named when a value is refused.
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCoding.h"
#include "server/ToolArguments.h"
#include "server/ToolCallError.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace ombrix {
namespace {

using Type = ToolValueType;

// The value read, prefixed with its type, so that Int 1 and Double 1 differ.
std::string describe(const ToolArgumentValue& value) {
    struct Describer {
        // Goes through toJsonText so the quotes and escapes show. "x/y" comes out as String "x/y",
        // and the empty string as String "" rather than nothing.
        std::string operator()(const std::string& text) const {
            return "String " + toJsonText(JsonValue::string(text));
        }
        // std::to_string prints the whole int64 range exactly, down to Int -9223372036854775808.
        std::string operator()(std::int64_t integer) const { return "Int " + std::to_string(integer); }
        // to_chars with no format or precision gives the shortest text that reads back to the same
        // double. That is how 2.5 stays "2.5", 3.0 shows as "3" and infinity as "-inf", which the
        // expected strings depend on.
        std::string operator()(double number) const {
            char buffer[32];
            // to_chars writes no terminating NUL, so the returned ptr marks where the text ends.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
            return "Double " + std::string(buffer, end);
        }
        std::string operator()(bool flag) const { return flag ? "Bool true" : "Bool false"; }
        // A list prints as a one-line JSON array, so element order and quoting are part of the
        // comparison: ["b","a"] stays in that order.
        std::string operator()(const std::vector<std::string>& list) const {
            return "List " + recordToJsonText(list, stdoutLineStyle);
        }
        // Printed through its record coding. The cases below show "data" left out when absent or
        // null, and the keys coming out as data then kind.
        std::string operator()(const AttributeValueInput& input) const {
            return "Value " + recordToJsonText(input, stdoutLineStyle);
        }
    };
    return std::visit(Describer{}, value);
}

// What reading gives: the described value, or the error after "Parameter 'p' ".
std::string outcome(Type type, std::string_view argumentJson) {
    // The case's argument is JSON text, so a string argument arrives quoted, as in R"("3")".
    const JsonValue argument = parseJson(argumentJson);
    try {
        // The parameter name is fixed as "p" so that the catch below can strip one known prefix.
        return describe(readToolArgument("p", type, argument));
    } catch (const ToolCallError& error) {
        // Only ToolCallError is turned into an outcome. Any other exception escapes and fails the
        // test as uncaught.
        const std::string message = error.what();
        const std::string prefix = "Parameter 'p' ";
        // A message without the prefix comes back whole, so an unexpected format shows up in the
        // failed comparison rather than being hidden.
        return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
    }
}

// One row of the tables below: the type to read as, the argument as JSON text, and the outcome()
// text expected for it.
struct ReadCase {
    Type type;
    std::string argumentJson;
    std::string expected;
};

// googletest finds PrintTo by argument-dependent lookup and uses it to name a failing case by its
// argument JSON instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.argumentJson; }

class ReadsArgument : public testing::TestWithParam<ReadCase> {};

// Each row of every INSTANTIATE_TEST_SUITE_P below runs as its own instance of this test.
TEST_P(ReadsArgument, AsItsValueType) {
    const ReadCase& c = GetParam();
    // The argument is streamed again so the failure message shows which row failed, next to the
    // two outcomes.
    EXPECT_EQ(outcome(c.type, c.argumentJson), c.expected) << "argument " << c.argumentJson;
}

// Only JSON strings are accepted. Anything else is refused with the kind jsonKindName gives it,
// which is why "7.0" is named Int and not Double.
INSTANTIATE_TEST_SUITE_P(
    String, ReadsArgument,
    testing::Values(ReadCase{Type::string, R"("x/y")", R"(String "x/y")"},
                    ReadCase{Type::string, R"("")", R"(String "")"},
                    ReadCase{Type::string, "7", "expected type String but received type Int"},
                    ReadCase{Type::string, "2.5", "expected type String but received type Double"},
                    ReadCase{Type::string, "7.0", "expected type String but received type Int"},
                    ReadCase{Type::string, "true", "expected type String but received type Bool"},
                    ReadCase{Type::string, "null", "expected type String but received type Null"},
                    ReadCase{Type::string, R"(["a"])", "expected type String but received type Array"},
                    ReadCase{Type::string, "{}", "expected type String but received type Object"}));

// Accepts in-range integers, whole doubles, signed decimal-digit strings and booleans as 1 or 0.
// "9223372036854775808" is one past the int64 maximum, so it arrives as UInt and is refused, while
// "-9223372036854775809" is accepted because it parses to the double -2^63. The string form gets
// no such rounding, so "9223372036854775808" as a string is refused too.
INSTANTIATE_TEST_SUITE_P(
    Int, ReadsArgument,
    testing::Values(ReadCase{Type::integer, "7", "Int 7"}, ReadCase{Type::integer, "-7", "Int -7"},
                    ReadCase{Type::integer, "9223372036854775807", "Int 9223372036854775807"},
                    ReadCase{Type::integer, "-9223372036854775808", "Int -9223372036854775808"},
                    // A double with no fraction that an Int holds exactly.
                    ReadCase{Type::integer, "2.0", "Int 2"}, ReadCase{Type::integer, "-0.0", "Int 0"},
                    ReadCase{Type::integer, "3e2", "Int 300"},
                    ReadCase{Type::integer, "-9223372036854775808.0", "Int -9223372036854775808"},
                    // Decimal digits with an optional sign and nothing else.
                    ReadCase{Type::integer, R"("3")", "Int 3"}, ReadCase{Type::integer, R"("+3")", "Int 3"},
                    ReadCase{Type::integer, R"("-3")", "Int -3"}, ReadCase{Type::integer, R"("007")", "Int 7"},
                    ReadCase{Type::integer, R"("9223372036854775807")", "Int 9223372036854775807"},
                    ReadCase{Type::integer, R"("-9223372036854775808")", "Int -9223372036854775808"},
                    ReadCase{Type::integer, "true", "Int 1"}, ReadCase{Type::integer, "false", "Int 0"},
                    ReadCase{Type::integer, "2.5", "expected type Int but received type Double"},
                    ReadCase{Type::integer, "1e300", "expected type Int but received type Double"},
                    ReadCase{Type::integer, "9223372036854775808", "expected type Int but received type UInt"},
                    ReadCase{Type::integer, "18446744073709551615", "expected type Int but received type UInt"},
                    // Beyond the range as text, but it arrives as the double -2^63, which an Int holds.
                    ReadCase{Type::integer, "-9223372036854775809", "Int -9223372036854775808"},
                    ReadCase{Type::integer, "-1e19", "expected type Int but received type Double"},
                    ReadCase{Type::integer, R"("9223372036854775808")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("3.0")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"(" 3")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("3 ")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("+")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("+-3")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("0x10")", "expected type Int but received type String"},
                    ReadCase{Type::integer, R"("\u0663")", "expected type Int but received type String"},
                    ReadCase{Type::integer, "null", "expected type Int but received type Null"},
                    ReadCase{Type::integer, "[1]", "expected type Int but received type Array"},
                    ReadCase{Type::integer, R"({"a":1})", "expected type Int but received type Object"}));

INSTANTIATE_TEST_SUITE_P(
    Double, ReadsArgument,
    testing::Values(ReadCase{Type::floatingPoint, "2.5", "Double 2.5"}, ReadCase{Type::floatingPoint, "3", "Double 3"},
                    ReadCase{Type::floatingPoint, "9223372036854775808", "Double 9223372036854775808"},
                    ReadCase{Type::floatingPoint, "true", "Double 1"},
                    ReadCase{Type::floatingPoint, "false", "Double 0"},
                    // What strtod reads to the very end, in the C locale.
                    ReadCase{Type::floatingPoint, R"("2.5")", "Double 2.5"},
                    ReadCase{Type::floatingPoint, R"("+1.5")", "Double 1.5"},
                    ReadCase{Type::floatingPoint, R"(".5")", "Double 0.5"},
                    ReadCase{Type::floatingPoint, R"("1e3")", "Double 1000"},
                    ReadCase{Type::floatingPoint, R"("0x10")", "Double 16"},
                    ReadCase{Type::floatingPoint, R"("-inf")", "Double -inf"},
                    ReadCase{Type::floatingPoint, R"(" 1")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("\t1")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("1 ")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("1,5")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("\u00001")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("1\u0000")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, R"("abc")", "expected type Double but received type String"},
                    ReadCase{Type::floatingPoint, "null", "expected type Double but received type Null"},
                    ReadCase{Type::floatingPoint, "[]", "expected type Double but received type Array"}));

// JSON booleans, and "true" or "false" as strings in any letter case. Unlike Int, which takes a
// boolean, Bool refuses every number, 0 and 1 included.
INSTANTIATE_TEST_SUITE_P(
    Bool, ReadsArgument,
    testing::Values(ReadCase{Type::boolean, "true", "Bool true"}, ReadCase{Type::boolean, "false", "Bool false"},
                    ReadCase{Type::boolean, R"("true")", "Bool true"},
                    ReadCase{Type::boolean, R"("FALSE")", "Bool false"},
                    ReadCase{Type::boolean, R"("TrUe")", "Bool true"},
                    ReadCase{Type::boolean, "0", "expected type Bool but received type Int"},
                    ReadCase{Type::boolean, "1", "expected type Bool but received type Int"},
                    ReadCase{Type::boolean, "1.5", "expected type Bool but received type Double"},
                    ReadCase{Type::boolean, R"("yes")", "expected type Bool but received type String"},
                    ReadCase{Type::boolean, R"(" true")", "expected type Bool but received type String"},
                    ReadCase{Type::boolean, R"("1")", "expected type Bool but received type String"},
                    ReadCase{Type::boolean, "null", "expected type Bool but received type Null"},
                    ReadCase{Type::boolean, "{}", "expected type Bool but received type Object"}));

// An array of strings, or a string holding such an array's JSON text, with whitespace around it
// allowed. A wrong element is named against String, the element type. A string whose text is not
// an array of strings, including unbalanced text like "[\"a\"", is named as a String given where
// Array of String was expected.
INSTANTIATE_TEST_SUITE_P(
    ListOfTexts, ReadsArgument,
    testing::Values(ReadCase{Type::stringList, R"(["b","a"])", R"(List ["b","a"])"},
                    ReadCase{Type::stringList, "[]", "List []"},
                    // The JSON text of such an array, inside a string.
                    ReadCase{Type::stringList, R"("[\"title\"]")", R"(List ["title"])"},
                    ReadCase{Type::stringList, R"(" [ \"a\" , \"b\" ] ")", R"(List ["a","b"])"},
                    ReadCase{Type::stringList, R"("[]")", "List []"},
                    // An element of another kind is named against the element type.
                    ReadCase{Type::stringList, R"(["title",3])", "expected type String but received type Int"},
                    ReadCase{Type::stringList, "[null]", "expected type String but received type Null"},
                    ReadCase{Type::stringList, R"([["a"]])", "expected type String but received type Array"},
                    ReadCase{Type::stringList, R"("title")", "expected type Array of String but received type String"},
                    ReadCase{Type::stringList, R"("[1]")", "expected type Array of String but received type String"},
                    ReadCase{Type::stringList, R"("{}")", "expected type Array of String but received type String"},
                    ReadCase{Type::stringList, R"("[\"a\"")", "expected type Array of String but received type String"},
                    ReadCase{Type::stringList, "5", "expected type Array of String but received type Int"},
                    ReadCase{Type::stringList, R"({"a":"b"})",
                             "expected type Array of String but received type Object"},
                    ReadCase{Type::stringList, "null", "expected type Array of String but received type Null"}));

// An object with a string "kind", or a string holding that object's text. "data" is optional, and
// a null "data" reads the same as no "data". Members other than kind and data are dropped. A
// missing or non-string kind is refused as Object, and a string holding an array is refused as
// String.
INSTANTIATE_TEST_SUITE_P(
    AttributeValue, ReadsArgument,
    testing::Values(
        ReadCase{Type::attributeValueInput, R"({"kind":"bool","data":true})", R"(Value {"data":true,"kind":"bool"})"},
        ReadCase{Type::attributeValueInput, R"("{\"kind\":\"bool\",\"data\":true}")",
                 R"(Value {"data":true,"kind":"bool"})"},
        ReadCase{Type::attributeValueInput, R"({"kind":"color"})", R"(Value {"kind":"color"})"},
        ReadCase{Type::attributeValueInput, R"({"kind":"color","data":null})", R"(Value {"kind":"color"})"},
        ReadCase{Type::attributeValueInput, R"({"kind":"k","data":{"b":[1,{"c":null}]},"extra":1})",
                 R"(Value {"data":{"b":[1,{"c":null}]},"kind":"k"})"},
        ReadCase{Type::attributeValueInput, "5", "expected type AttributeValueInput but received type Int"},
        ReadCase{Type::attributeValueInput, "{}", "expected type AttributeValueInput but received type Object"},
        ReadCase{Type::attributeValueInput, R"({"kind":5})",
                 "expected type AttributeValueInput but received type Object"},
        ReadCase{Type::attributeValueInput, R"("{}")", "expected type AttributeValueInput but received type String"},
        ReadCase{Type::attributeValueInput, R"("bool")", "expected type AttributeValueInput but received type String"},
        ReadCase{Type::attributeValueInput, R"("[{\"kind\":\"bool\"}]")",
                 "expected type AttributeValueInput but received type String"},
        ReadCase{Type::attributeValueInput, "null", "expected type AttributeValueInput but received type Null"},
        ReadCase{Type::attributeValueInput, "[]", "expected type AttributeValueInput but received type Array"}));

// A kind goes by the number's value: whole numbers written with a fraction or
// an exponent are Int within the signed range; above it, up to the unsigned
// maximum, they are UInt. The maximum and 2^64 read as the same double, so
// there the text tells them apart.
TEST(JsonKindName, NamesEveryKindWithUnsignedWholeNumbersApart) {
    // The bounds of each kind: -9223372036854775808 and 9223372036854775807 are the ends of Int,
    // the next value up is UInt up to 18446744073709551615, and one past that is Double. "-1e2"
    // and "-0.0" are whole values, so they count as Int despite the exponent or the fraction.
    const std::pair<std::string, std::string> cases[] = {
        {"true", "Bool"},
        {"0", "Int"},
        {"-9223372036854775808", "Int"},
        {"9223372036854775807", "Int"},
        {"9223372036854775808", "UInt"},
        {"18446744073709551615", "UInt"},
        {"18446744073709551615.0", "UInt"},
        {"18446744073709551616", "Double"},
        {"1.8446744073709551616e19", "Double"},
        {"36893488147419103232", "Double"},
        {"-9223372036854775809", "Int"}, // arrives as the double -2^63, read as an Int too
        {"2.5", "Double"},
        {"2.0", "Int"},
        {"-1e2", "Int"},
        {"-0.0", "Int"},
        {"\"1\"", "String"},
        {"[]", "Array"},
        {"{}", "Object"},
        {"null", "Null"},
    };
    // Each text is parsed on its own, and streaming it into the message names the row that failed.
    for (const auto& [json, kind] : cases) EXPECT_EQ(jsonKindName(parseJson(json)), kind) << json;
}

// Checked with std::isnan instead of in the Double table, because NaN compares unequal to every
// value, itself included, so no expected value could match it.
TEST(ReadsArgument, DoubleTakesNotANumberFromText) {
    const ToolArgumentValue read = readToolArgument("p", Type::floatingPoint, JsonValue::string("nan"));
    // std::get throws if the read produced another alternative, which fails the test rather than
    // passing it.
    EXPECT_TRUE(std::isnan(std::get<double>(read)));
}

} // namespace
} // namespace ombrix
