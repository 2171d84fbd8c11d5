// Whether a text is a well-formed URI (absolute or relative reference). A
// resources/read of a text that is not one is refused, and a URI that is not
// one is neither listed nor notified.
#pragma once

#include <string_view>

namespace ombrix::mcp {

/// True for a non-empty URI reference made only of the characters URIs allow
/// (letters, digits, "-._~", the delimiters ":/?#@!$&'()*+,;=", and "%"
/// followed by two hex digits), with "[" and "]" only in the authority, at
/// most one "#", and a scheme (the text before a ":" that comes before any
/// "/", "?" or "#") that starts with a letter and holds only letters, digits,
/// "+", "-" and ".". Blanks, control characters and non-ASCII bytes make it false.
[[nodiscard]] bool isValidUri(std::string_view text);

} // namespace ombrix::mcp
