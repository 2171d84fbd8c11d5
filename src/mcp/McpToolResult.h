// The result of a tools/call: content items, the error mark and, for records,
// the structured content.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ombrix {

struct McpTextContent {
    std::string text;
};

struct McpImageContent {
    /// Standard base64 of the image bytes.
    std::string data;
    std::string mimeType;
    std::optional<JsonValue> annotations;
};

using McpContent = std::variant<McpTextContent, McpImageContent>;

struct McpToolResult {
    std::vector<McpContent> content;
    bool isError = false;
    /// Only for results that are records, and only where the protocol version allows it.
    std::optional<JsonValue> structuredContent;

    /// A successful result holding one text item.
    static McpToolResult text(std::string text);
    /// A failed call: one text item with the error's description, marked as an error.
    static McpToolResult error(std::string description);

    [[nodiscard]] JsonValue toJson() const&;
    [[nodiscard]] JsonValue toJson() &&;
};

} // namespace ombrix
