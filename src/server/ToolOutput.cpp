/*
 * Turns a ToolOutput into the MCP tool result and consumes it. Text passes through unchanged, an
 * image's raw bytes are base64-encoded into image content with their MIME type, and JSON output
 * supplies its prewritten text.
 */
#include "server/ToolOutput.h"

#include "core/models/Base64.h"
#include "mcp/ProtocolVersion.h"

namespace ombrix {

ToolOutput ToolOutput::text(std::string text) {
    return ToolOutput(Text{std::move(text)});
}

ToolOutput ToolOutput::image(ToolImage image) {
    return ToolOutput(std::move(image));
}

McpToolResult ToolOutput::toToolResult(std::string_view protocolVersion) && {
    if (auto* text = std::get_if<Text>(&value_)) {
        return McpToolResult::text(std::move(text->text));
    }
    if (auto* image = std::get_if<ToolImage>(&value_)) {
        McpToolResult result;
        result.content.emplace_back(McpImageContent{encodeBase64(image->bytes), std::move(image->mimeType), std::nullopt});
        return result;
    }
    auto& json = std::get<Json>(value_);
    McpToolResult result = McpToolResult::text(std::move(json.text));
    // Structured content is added only for records, whose object is present, and only under
    // protocol versions that carry it; lists stay text.
    if (json.object && ProtocolVersion::carriesStructuredContent(protocolVersion)) {
        result.structuredContent = std::move(json.object);
    }
    return result;
}

} // namespace ombrix
