// Doubles must pass through reading and writing bit for bit.
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace ombrix {
namespace {

// to_chars with no format argument gives the shortest text that reads back as the same double.
std::string shortestText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

void expectSameBitsAfterReading(const std::string& text, double expected) {
    const JsonValue value = parseJson(text);
    ASSERT_TRUE(value.isDouble() || value.isInteger()) << text;
    // Integral values arrive as integers, so they are compared by value instead of by bits.
    if (value.isInteger()) {
        // Integral doubles are written without a fraction and read back as integers.
        EXPECT_EQ(static_cast<double>(value.asInteger()), expected) << text;
        return;
    }
    // Comparing bit patterns also separates -0.0 from 0.0, which an equality test on doubles would
    // treat as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value.asDouble()), std::bit_cast<std::uint64_t>(expected)) << text;
}

// Cases sit where conversion is hardest: the smallest subnormal written two ways, the neighbours
// of the smallest normal, the largest finite value, an odd integer beyond exact range, and a
// thirty-digit integer.
TEST(JsonNumberExactness, TrickyDoublesReadExactly) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"6e37", 6e37},
        {"5e-324", 5e-324},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.1", 0.1},
        {"0.30000000000000004", 0.30000000000000004},
        {"9007199254740993.0", 9007199254740993.0},
        {"1.0000000000000002", 1.0000000000000002},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"8.98846567431158e307", 8.98846567431158e307},
        {"7.2057594037927933e16", 7.2057594037927933e16},
        {"2.9802322387695312e-8", 2.9802322387695312e-8},
        {"-1.5e-3", -1.5e-3},
    };
    for (const auto& c : cases) {
        expectSameBitsAfterReading(c.text, c.expected);
    }
}

TEST(JsonNumberExactness, ShortestTextOfRandomBitPatternsReadsBackBitForBit) {
    // A fixed seed makes any failing pattern reproducible.
    std::mt19937_64 random(20240611);
    int checked = 0;
    while (checked < 5000) {
        const double value = std::bit_cast<double>(random());
        // Infinities and NaNs are skipped and do not count toward the 5000 checked values.
        if (!std::isfinite(value)) {
            continue;
        }
        ++checked;
        expectSameBitsAfterReading(shortestText(value), value);
        // The same through the writer, as an array element.
        const std::string written = toJsonText(JsonValue::array({JsonValue::number(value)}));
        std::string expected = "[";
        expected.append(shortestText(value)).push_back(']');
        EXPECT_EQ(written, expected);
        const JsonValue back = parseJson(written).asArray().front();
        // Integral values come back as integers; those were already checked through
        // expectSameBitsAfterReading above.
        if (back.isDouble()) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back.asDouble()), std::bit_cast<std::uint64_t>(value)) << written;
        }
    }
}

TEST(JsonNumberExactness, SeventeenDigitDoublesReadExactly) {
    // The range where a fast but inexact conversion is off by one unit most often.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 3000; ++i) {
        char buffer[40];
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        // Scientific form with 16 digits after the point gives 17 significant digits, e.g.
        // "3.1415926535897931e+05".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
        const std::string text(buffer, result.ptr);
        // The C library's conversion, correctly rounded on glibc and macOS,
        // is the reference the reader's own is checked against.
        const double expected = std::strtod(text.c_str(), nullptr);
        expectSameBitsAfterReading(text, expected);
    }
}

TEST(JsonNumberExactness, IntegerExtremesRoundTrip) {
    // The extremes and their neighbours must survive writing and reading unchanged and still come
    // back as integers.
    for (const std::int64_t i : {INT64_MIN, INT64_MIN + 1, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
        const JsonValue back = parseJson(toJsonText(JsonValue::integer(i)));
        ASSERT_TRUE(back.isInteger());
        EXPECT_EQ(back.asInteger(), i);
    }
}

} // namespace
} // namespace ombrix
