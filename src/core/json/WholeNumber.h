// Whole numbers among JSON numbers. The reader gives an integer for a number
// written as one within the signed 64-bit range and a double for any other,
// which may still be whole (2.0, 1e3).
#pragma once

#include "core/json/JsonValue.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrix {

/// Whether the value is an integer, or a finite double with no fraction.
[[nodiscard]] inline bool isWholeNumber(const JsonValue& value) {
    if (value.isInteger()) {
        return true;
    }
    if (!value.isDouble()) {
        return false;
    }
    const double number = value.asDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

/// The value as a signed 64-bit integer when it is whole and that type holds it
/// exactly, else nothing.
[[nodiscard]] inline std::optional<std::int64_t> wholeNumberWithinInt64(const JsonValue& value) {
    if (value.isInteger()) {
        return value.asInteger();
    }
    // 2^63 is exact as a double; every whole double below it fits in int64.
    constexpr double twoToThe63 = 9223372036854775808.0;
    if (isWholeNumber(value) && value.asDouble() >= -twoToThe63 && value.asDouble() < twoToThe63) {
        return static_cast<std::int64_t>(value.asDouble());
    }
    return std::nullopt;
}

/// The whole number that a JSON number's text writes, decided from the text
/// alone and exactly: 1.0, 1e2 and -0.0 are whole, 1.5 and 1e-400 are not,
/// and 9007199254740993.0 is that number, not the double it rounds to.
/// `text` must be a valid JSON number.
[[nodiscard]] WrittenWholeNumber wholeNumberOfText(std::string_view text);

} // namespace ombrix
