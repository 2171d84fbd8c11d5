// Helpers shared by the text tests: how a description text is cut into paragraphs and which
// characters it may hold.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::textShape {

/// The pieces of `text` between its "\n\n" separators.
inline std::vector<std::string_view> paragraphsOf(std::string_view text) {
    std::vector<std::string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t at = text.find("\n\n"); at != std::string_view::npos; at = text.find("\n\n", start)) {
        paragraphs.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

/// True when every character is printable ASCII or a line feed (no tabs, no carriage returns).
inline bool isPrintableAsciiOrLineFeed(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\n' || (byte >= 0x20 && byte < 0x7F);
    });
}

} // namespace ombrix::textShape
