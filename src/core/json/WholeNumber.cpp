/*
 * Decides from a JSON number's text alone, never through a double, whether it writes a whole
 * number and which 64-bit range holds it. The text is split into a digit string and a power of
 * ten, and zeros are moved between the two. Only a non-negative power within twenty digits is
 * expanded and parsed as an unsigned magnitude, and the sign then places that magnitude in the
 * signed or unsigned range. A fraction, or a number beyond both ranges, gets the
 * default-constructed result.
 */
#include "core/json/WholeNumber.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>

namespace ombrix {

namespace {

bool isDigit(char character) { return character >= '0' && character <= '9'; }

} // namespace

WrittenWholeNumber wholeNumberOfText(std::string_view text) {
    std::size_t position = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) ++position;

    // The number is `digits` times ten to the power `exponent`.
    std::string digits;
    std::int64_t exponent = 0;
    // Each digit after the point lowers the exponent by one, so "1.25" becomes digits "125" with
    // exponent -2.
    for (; position < text.size() && isDigit(text[position]); ++position) digits += text[position];
    if (position < text.size() && text[position] == '.') {
        for (++position; position < text.size() && isDigit(text[position]); ++position) {
            digits += text[position];
            --exponent;
        }
    }
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        ++position;
        const bool negativeExponent = position < text.size() && text[position] == '-';
        if (position < text.size() && (text[position] == '-' || text[position] == '+')) ++position;
        // Held far below overflow: any written exponent beyond this decides the same way.
        constexpr std::int64_t exponentCap = 1'000'000'000'000;
        std::int64_t written = 0;
        for (; position < text.size() && isDigit(text[position]); ++position) {
            // Clamping on every step keeps `written * 10` far inside int64.
            written = std::min(written * 10 + (text[position] - '0'), exponentCap);
        }
        exponent += negativeExponent ? -written : written;
    }

    // When every digit is zero, find_first_not_of gives npos, and the min with size() erases the
    // whole string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) return {WrittenWholeNumber::Range::signed64, 0}; // zero, -0.0 included
    // Trailing zeros move into the exponent: for "1.50e1", the digits "150" with exponent -1
    // become "15" with exponent 0, which is 15.
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // With no trailing zero left, any negative power leaves a fraction.
    constexpr std::int64_t unsignedDigits = std::numeric_limits<std::uint64_t>::digits10 + 1;
    // Twenty digits is the length of the largest uint64, 18446744073709551615. A twenty-digit
    // number above it still gets this far and is caught by from_chars.
    if (exponent < 0 || static_cast<std::int64_t>(digits.size()) + exponent > unsignedDigits) return {};
    digits.append(static_cast<std::size_t>(exponent), '0');

    std::uint64_t magnitude = 0;
    const char* end = digits.data() + digits.size();
    if (const auto [stop, error] = std::from_chars(digits.data(), end, magnitude);
        error != std::errc{} || stop != end) {
        return {}; // beyond the unsigned range
    }
    constexpr auto signedMaximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // A negative magnitude may reach 2^63, one more than the largest positive int64.
        if (magnitude > signedMaximum + 1) return {};
        // -2^63 has no positive counterpart to negate.
        const std::int64_t value = magnitude == signedMaximum + 1 ? std::numeric_limits<std::int64_t>::min()
                                                                  : -static_cast<std::int64_t>(magnitude);
        return {WrittenWholeNumber::Range::signed64, value};
    }
    if (magnitude <= signedMaximum) return {WrittenWholeNumber::Range::signed64, static_cast<std::int64_t>(magnitude)};
    // The magnitude lies between 2^63 and the uint64 maximum. The value field is left at zero, so
    // only the range tells the caller about it.
    return {WrittenWholeNumber::Range::unsigned64, 0};
}

} // namespace ombrix
