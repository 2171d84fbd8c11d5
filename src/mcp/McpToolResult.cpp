/*
 * Builds tool-call results and writes them as the tools/call result object. The factories text,
 * image and error each make a one-item result. toJson, called on an rvalue, moves each content
 * item through contentToJson and so consumes the result. "isError" is always written, and
 * "structuredContent" only when the protocol version allows it.
 */
#include "mcp/McpToolResult.h"

#include "core/models/Base64.h"
#include "mcp/ProtocolVersion.h"

namespace ombrix {
namespace {

using Members = std::vector<JsonObject::Member>;

// Takes the item by value: a record's text can run to megabytes, so the
// rvalue path moves it instead of copying.
JsonValue contentToJson(McpContent item) {
    // McpContent has only two alternatives, so any item that is not text is an image.
    if (auto* text = std::get_if<McpTextContent>(&item)) {
        return JsonValue::object(
            Members{{"type", JsonValue::string("text")}, {"text", JsonValue::string(std::move(text->text))}});
    }
    auto& image = std::get<McpImageContent>(item);
    Members members{{"type", JsonValue::string("image")},
                    {"data", JsonValue::string(std::move(image.data))},
                    {"mimeType", JsonValue::string(std::move(image.mimeType))}};
    if (image.annotations) {
        members.emplace_back("annotations", std::move(*image.annotations));
    }
    return JsonValue::object(std::move(members));
}

} // namespace

McpToolResult McpToolResult::text(std::string text) {
    McpToolResult result;
    result.content.emplace_back(McpTextContent{std::move(text)});
    return result;
}

McpToolResult McpToolResult::image(std::string_view bytes, std::string mimeType) {
    McpToolResult result;
    // The raw bytes are base64-encoded here, so callers pass binary data rather than encoded text;
    // no annotations are set.
    result.content.emplace_back(McpImageContent{encodeBase64(bytes), std::move(mimeType), std::nullopt});
    return result;
}

McpToolResult McpToolResult::error(std::string description) {
    // Built on text(), so the description becomes the single text item.
    McpToolResult result = text(std::move(description));
    result.isError = true;
    return result;
}

// After this call the content strings and structuredContent have been moved from, so the result
// should not be used again.
JsonValue McpToolResult::toJson(std::string_view protocolVersion) && {
    JsonArray items;
    items.reserve(content.size());
    for (McpContent& item : content) {
        items.push_back(contentToJson(std::move(item)));
    }
    Members members{{"content", JsonValue::array(std::move(items))}, {"isError", JsonValue::boolean(isError)}};
    // For example, under "2025-03-26" a set structuredContent is dropped, while under "2025-06-18"
    // it is written.
    if (structuredContent && ProtocolVersion::carriesStructuredContent(protocolVersion)) {
        members.emplace_back("structuredContent", std::move(*structuredContent));
    }
    return JsonValue::object(std::move(members));
}

} // namespace ombrix
