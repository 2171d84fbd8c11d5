// Standard base64 (RFC 4648) read strictly: screenshots arrive as megabytes of
// it, so decoding is table-driven and rejects anything not in canonical form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// The bytes that `text` encodes in standard base64 (alphabet with "+" and "/",
/// "=" padding required), or nothing when `text` is not such an encoding: a
/// character outside the alphabet (line breaks and blanks included), padding
/// anywhere but at the end, or a length that is not a multiple of four.
/// The empty text encodes zero bytes.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace ombrix
