/*
 * Parses a URI template once into literal and variable pieces, then matches URIs against those
 * pieces in order. The constructor also notes whether the template has a "?", which decides
 * whether match drops the URI's query before comparing.
 */
#include "mcp/UriTemplate.h"

#include <algorithm>

namespace ombrix::mcp {
namespace {

constexpr std::string_view variableEnd = "/?#";

} // namespace

UriTemplate::UriTemplate(std::string_view text) : text_(text), hasQuery_(text.find('?') != std::string_view::npos) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find('{', position);
        // Without a "}" after the "{", the rest of the text becomes one literal: "a{b}c{d" yields
        // "a", variable b, then literal "c{d".
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            pieces_.push_back({false, std::string(text.substr(position))});
            break;
        }
        if (open > position) {
            pieces_.push_back({false, std::string(text.substr(position, open - position))});
        }
        // "{}" gives a variable with an empty name.
        pieces_.push_back({true, std::string(text.substr(open + 1, close - open - 1))});
        position = close + 1;
    }
}

std::vector<std::string> UriTemplate::variableNames() const {
    std::vector<std::string> names;
    for (const Piece& piece : pieces_) {
        if (piece.isVariable) {
            names.push_back(piece.text);
        }
    }
    return names;
}

std::optional<UriTemplate::Variables> UriTemplate::match(std::string_view uri) const {
    if (!hasQuery_) {
        uri = uri.substr(0, uri.find('?'));
    }
    Variables variables;
    std::size_t position = 0;
    for (const Piece& piece : pieces_) {
        if (piece.isVariable) {
            // For template "x/{id}/h" and URI "x/42/h", the variable stops at the second "/", so
            // id is "42".
            const std::size_t end = std::min(uri.find_first_of(variableEnd, position), uri.size());
            // A name used twice keeps its later value.
            variables.insert_or_assign(piece.text, std::string(uri.substr(position, end - position)));
            position = end;
        } else if (uri.substr(position).starts_with(piece.text)) {
            position += piece.text.size();
        } else {
            return std::nullopt;
        }
    }
    // A URI with leftover text, such as "x/42/h/more", does not match.
    if (position != uri.size()) {
        return std::nullopt;
    }
    return variables;
}

} // namespace ombrix::mcp
