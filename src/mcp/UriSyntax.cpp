/*
 * Checks a text against URI reference syntax: a scheme check first, then one pass over the
 * characters. hasValidScheme decides whether a scheme exists at all, and authorityOf finds where
 * the authority lies so that brackets are allowed there only. The pass checks that each "%" has
 * two hex digits, that there is at most one "#", and that every other character is in the plain
 * set.
 */
#include "mcp/UriSyntax.h"

namespace ombrix::mcp {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved characters, sub-delimiters and the general delimiters other than
// "[" and "]", which only an authority's IP literal may hold.
bool isPlainUriCharacter(char c) {
    return isLetter(c) || isDigit(c) || std::string_view("-._~!$&'()*+,;=:@/?#").find(c) != std::string_view::npos;
}

bool hasValidScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::size_t delimiter = text.find_first_of("/?#");
    // A colon after the first "/", "?" or "#" belongs to the path, query or fragment: "a/b:c" has
    // no scheme.
    if (colon == std::string_view::npos || (delimiter != std::string_view::npos && delimiter < colon)) {
        return true; // a relative reference: no scheme to check
    }
    // ":x" has an empty scheme and fails.
    if (colon == 0 || !isLetter(text.front())) {
        return false;
    }
    for (const char c : text.substr(0, colon)) {
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Where the authority ("//" after the scheme, up to the next "/", "?" or "#") lies.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Span authorityOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::size_t delimiter = text.find_first_of("/?#");
    std::size_t start = 0;
    if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
        start = colon + 1;
    }
    if (text.substr(start, 2) != "//") {
        // The empty span {0,0} holds no index, so any bracket then fails.
        return {};
    }
    const std::size_t begin = start + 2;
    const std::size_t end = text.find_first_of("/?#", begin);
    return {begin, end == std::string_view::npos ? text.size() : end};
}

} // namespace

bool isValidUri(std::string_view text) {
    if (text.empty() || !hasValidScheme(text)) {
        return false;
    }
    const Span authority = authorityOf(text);
    bool seenFragment = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '%') {
            // The two digits must lie inside the text: "%4" at the end fails, while "%41" at the
            // end passes.
            if (index + 2 >= text.size() || !isHexDigit(text[index + 1]) || !isHexDigit(text[index + 2])) {
                return false;
            }
            // Skips the two hex digits, so a "#" or "%" they might be is never reread.
            index += 2;
        } else if (c == '[' || c == ']') {
            if (index < authority.begin || index >= authority.end) {
                return false;
            }
        } else if (c == '#') {
            if (seenFragment) {
                return false;
            }
            seenFragment = true;
        } else if (!isPlainUriCharacter(c)) {
            return false;
        }
    }
    return true;
}

} // namespace ombrix::mcp
