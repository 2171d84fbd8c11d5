// Standard base64 (RFC 4648): screenshots arrive as megabytes of it, read
// strictly and table-driven, and leave again as the image of a tool result.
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

/// `bytes` in standard base64, padded with "=", without line breaks.
std::string encodeBase64(std::string_view bytes);

} // namespace ombrix
