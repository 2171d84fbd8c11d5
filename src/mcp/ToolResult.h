// The result of a tools/call: content items, the error mark and, for records,
// the structured content, which is written only under the protocol versions
// that have it.
#pragma once

#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCoding.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix::mcp {

struct TextContent {
    std::string text;
};

struct ImageContent {
    /// Standard base64 of the image bytes.
    std::string data;
    std::string mimeType;
    std::optional<JsonValue> annotations;
};

using Content = std::variant<TextContent, ImageContent>;

struct ToolResult {
    std::vector<Content> content;
    bool isError = false;
    /// The record a result holds, as an object; written only where the protocol version has it.
    std::optional<JsonValue> structuredContent;

    /// A successful result holding one text item, shown to the agent exactly as given.
    static ToolResult text(std::string text);
    /// A successful result holding one image item: the raw bytes and their MIME type.
    static ToolResult image(std::string_view bytes, std::string mimeType);
    /// A failed call: one text item with the error's description, marked as an error.
    static ToolResult error(std::string description);

    /// A record: its JSON text in the tool-result text form (keys sorted, "/"
    /// escaped), and the same JSON as structured content.
    template <typename Record> static ToolResult record(const Record& record) {
        JsonValue value = recordToJsonValue(record);
        ToolResult result = text(toJsonText(value, toolResultTextStyle));
        result.structuredContent = std::move(value);
        return result;
    }

    /// A list of records: its JSON text only (structured content is an object).
    /// Written straight from the records, so a large tree is written once.
    template <typename Record> static ToolResult list(const std::vector<Record>& records) {
        return text(recordToJsonText(records, toolResultTextStyle));
    }

    /// The result as answered to a request under `protocolVersion`.
    [[nodiscard]] JsonValue toJson(std::string_view protocolVersion) &&;
};

} // namespace ombrix::mcp
