// What a tool returns, before it becomes the tool result the agent reads: a
// line of text, an image, or a record or list already written as JSON text.
// Records and lists are written here, in the tool-result text form (keys
// sorted, "/" escaped), so a large tree is written once, straight from its records.
#pragma once

#include "core/json/JsonWriter.h"
#include "core/json/MCPBridgeJSONValue.h"
#include "core/models/RecordCoding.h"
#include "mcp/McpToolResult.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix {

/// An image as a tool returns it: the raw bytes and their MIME type.
struct ToolImage {
    std::string bytes;
    std::string mimeType;
};

class ToolOutput {
public:
    /// Shown to the agent exactly as given.
    static ToolOutput text(std::string text);
    static ToolOutput image(ToolImage image);

    /// A record: its JSON text, and the same JSON as structured content where
    /// the protocol version has it.
    template <typename Record>
    static ToolOutput record(const Record& record) {
        JsonValue value = recordToJsonValue(record);
        std::string text = toJsonText(value, toolResultTextStyle);
        return ToolOutput(Json{std::move(text), std::move(value)});
    }

    /// A list of records: its JSON text only (structured content is an object).
    template <typename Record>
    static ToolOutput list(const std::vector<Record>& records) {
        return ToolOutput(Json{recordToJsonText(records, toolResultTextStyle), std::nullopt});
    }

    /// The tool result for a request answered under `protocolVersion`.
    [[nodiscard]] McpToolResult toToolResult(std::string_view protocolVersion) &&;

private:
    struct Text {
        std::string text;
    };
    struct Json {
        std::string text;
        /// Present for records, which are objects.
        std::optional<JsonValue> object;
    };
    using Value = std::variant<Text, ToolImage, Json>;

    explicit ToolOutput(Value value) : value_(std::move(value)) {}

    Value value_;
};

} // namespace ombrix
