// Matching a requested URI against a resource's URI template, to find which
// resource a resources/read names and with which variable values. Templates
// use simple expressions only ("ombrix://targets/{targetIdentifier}/hierarchy").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::mcp {

class UriTemplate {
public:
    /// The variable values of a match, by variable name.
    using Variables = std::map<std::string, std::string, std::less<>>;

    /// Splits the template into literal runs and "{name}" expressions. A "{"
    /// without its "}" is taken as literal text.
    explicit UriTemplate(std::string_view text);

    [[nodiscard]] const std::string& text() const { return text_; }
    /// The variable names, in template order.
    [[nodiscard]] std::vector<std::string> variableNames() const;

    /// The variable values when `uri` matches, else nothing. Literal text must
    /// match exactly (case included); a variable takes the run of characters
    /// up to the next "/", "?" or "#" (possibly empty), with no percent-decoding.
    /// When the template has no "?", the URI's query (from its first "?" on) is
    /// not compared; everything else must be used up.
    [[nodiscard]] std::optional<Variables> match(std::string_view uri) const;

private:
    struct Piece {
        bool isVariable = false;
        /// The literal text, or the variable's name.
        std::string text;
    };

    std::string text_;
    std::vector<Piece> pieces_;
    bool hasQuery_ = false;
};

} // namespace ombrix::mcp
