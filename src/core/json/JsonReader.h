// Reading JSON text into values. Numbers pass through exactly and deep nesting
// fails cleanly instead of exhausting the stack.
#pragma once

#include "core/json/JsonValue.h"

#include <cstddef>
#include <string_view>

namespace ombrix {

/// Deepest nesting of arrays and objects accepted. A view tree costs two levels
/// per tree level, so this admits trees well beyond 1,000 levels.
inline constexpr std::size_t maximumJsonDepth = 4096;

/// Parses exactly one JSON document (surrounding whitespace allowed).
/// Throws `DecodingError` with a readable description on malformed text,
/// invalid UTF-8, nesting deeper than `maximumJsonDepth`, or trailing data.
JsonValue parseJson(std::string_view text);

} // namespace ombrix
