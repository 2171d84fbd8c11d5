// What the fuzz targets share: a failure that stops the run with a readable
// message (so libFuzzer saves the input), and a JSON comparison that allows the
// one change writing and reading back may make to a value.
#pragma once

#include "core/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrix::fuzzing {

/// Writes `what` to standard error and aborts, which makes libFuzzer keep the input.
[[noreturn]] void fail(std::string_view what);

/// The fuzzer's bytes as text.
[[nodiscard]] inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Whether two values hold the same JSON: same cases, byte-equal strings and
/// keys, members in the same order; except that an integer and a double are
/// the same when they are numerically equal. (A whole double is written as
/// "3" and reads back as the integer 3; -0.0 is written "-0" and reads back
/// as the integer 0.)
[[nodiscard]] bool sameJson(const JsonValue& a, const JsonValue& b);

} // namespace ombrix::fuzzing
