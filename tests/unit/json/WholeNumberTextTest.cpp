// A number's text decides whether it writes a whole number, and which: the
// double it reads as can round across an integer or a range's end.
#include "core/json/JsonReader.h"
#include "core/json/WholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ombrix {
namespace {

using Range = WrittenWholeNumber::Range;

// One expectation: the text, the range its whole value falls in, and the value itself for signed64
// only. The other ranges keep signedValue at its default of 0, which is what the test compares
// against.
struct TextCase {
    std::string text;
    Range range;
    std::int64_t signedValue = 0;
};

// The verdict comes from the decimal text, not from a double: "9007199254740993.0" is 2^53 + 1,
// which a double cannot hold, yet it yields that exact value. Zero with any exponent and fractions
// that cancel ("2.50e1" is 25, "100e-2" is 1) are whole. Any nonzero digit left after the point,
// however far out, gives none, as do values above 18446744073709551615 or below the int64 minimum.
TEST(WholeNumberOfText, DecidesFromTheTextAlone) {
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    const TextCase cases[] = {
        {"0", Range::signed64, 0},
        {"-0.0", Range::signed64, 0},
        {"0e99999999999999999999", Range::signed64, 0},
        {"0.000e-7", Range::signed64, 0},
        {"1.0", Range::signed64, 1},
        {"1E+2", Range::signed64, 100},
        {"-1e2", Range::signed64, -100},
        {"0.1e1", Range::signed64, 1},
        {"100e-2", Range::signed64, 1},
        {"2.50e1", Range::signed64, 25},
        {"9007199254740993.0", Range::signed64, 9007199254740993},
        {"9223372036854775807.000", Range::signed64, int64Max},
        {"-9223372036854775808", Range::signed64, int64Min},
        {"-92233720368547758.08e2", Range::signed64, int64Min},
        {"9223372036854775808", Range::unsigned64},
        {"1e19", Range::unsigned64},
        {"18446744073709551615", Range::unsigned64},
        {"18446744073709551615.0", Range::unsigned64},
        {"18446744073709551616", Range::none},
        {"2e19", Range::none},
        {"-9223372036854775809", Range::none},
        {"-1e19", Range::none},
        {"1.5", Range::none},
        {"12e-1", Range::none},
        {"1.0000000000000000000001", Range::none},
        {"1e-400", Range::none},
        {"1e-99999999999999999999", Range::none},
        {"1e99999999999999999999", Range::none},
        {"000000000000000000000000001e0", Range::signed64, 1},
    };
    for (const TextCase& expected : cases) {
        const WrittenWholeNumber written = wholeNumberOfText(expected.text);
        EXPECT_EQ(written.range, expected.range) << expected.text;
        EXPECT_EQ(written.signedValue, expected.signedValue) << expected.text;
    }
}

// The reader keeps the text's verdict beside the double; nothing else sees it.
TEST(WholeNumberOfText, TheReaderKeepsItBesideTheDouble) {
    // The double rounds down to 9007199254740992.0, but writtenWholeNumber keeps the text's exact
    // value. Equality ignores it, so the read value equals a plain number(9007199254740992.0).
    const JsonValue rounded = parseJson("9007199254740993.0");
    ASSERT_TRUE(rounded.isDouble());
    EXPECT_EQ(rounded.asDouble(), 9007199254740992.0);
    EXPECT_EQ(rounded.writtenWholeNumber().range, Range::signed64);
    EXPECT_EQ(rounded.writtenWholeNumber().signedValue, 9007199254740993);
    EXPECT_EQ(rounded, JsonValue::number(9007199254740992.0));

    EXPECT_EQ(parseJson("18446744073709551615").writtenWholeNumber().range, Range::unsigned64);
    EXPECT_EQ(parseJson("18446744073709551616").writtenWholeNumber().range, Range::none);
    EXPECT_EQ(parseJson("1.0000000000000000000001").writtenWholeNumber().range, Range::none);
    // A value built with number() has no text, so its range is none even when the double is whole.
    EXPECT_EQ(JsonValue::number(1.0).writtenWholeNumber().range, Range::none);
}

} // namespace
} // namespace ombrix
