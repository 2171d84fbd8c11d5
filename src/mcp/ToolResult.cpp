/*
 * Builds tool-call results and writes them as the JSON answer to tools/call. The text, image and
 * error factories each make a result with one content item, and error is text with the error mark
 * set. toJson works only on an rvalue and moves every content item and the structured content out,
 * so the result is spent afterwards. Structured content is written only when the result has it and
 * the protocol version carries it.
 */
#include "mcp/ToolResult.h"

#include "core/models/Base64.h"
#include "mcp/ProtocolVersion.h"

namespace ombrix::mcp {
namespace {

using Members = std::vector<JsonObject::Member>;

// Takes the item by value: a record's text can run to megabytes, so the
// rvalue path moves it instead of copying.
JsonValue contentToJson(Content item) {
    if (auto* text = std::get_if<TextContent>(&item)) {
        return JsonValue::object(
            Members{{"type", JsonValue::string("text")}, {"text", JsonValue::string(std::move(text->text))}});
    }
    // A non-text item is read as an image, since Content holds only these two alternatives.
    auto& image = std::get<ImageContent>(item);
    Members members{{"type", JsonValue::string("image")},
                    {"data", JsonValue::string(std::move(image.data))},
                    {"mimeType", JsonValue::string(std::move(image.mimeType))}};
    // An image made by ToolResult::image has no annotations, so it is written with three members.
    if (image.annotations) {
        members.emplace_back("annotations", std::move(*image.annotations));
    }
    return JsonValue::object(std::move(members));
}

} // namespace

ToolResult ToolResult::text(std::string text) {
    ToolResult result;
    result.content.emplace_back(TextContent{std::move(text)});
    return result;
}

ToolResult ToolResult::image(std::string_view bytes, std::string mimeType) {
    ToolResult result;
    // The raw bytes become base64 here, so "data" always holds text.
    result.content.emplace_back(ImageContent{encodeBase64(bytes), std::move(mimeType), std::nullopt});
    return result;
}

ToolResult ToolResult::error(std::string description) {
    ToolResult result = text(std::move(description));
    result.isError = true;
    return result;
}

JsonValue ToolResult::toJson(std::string_view protocolVersion) && {
    JsonArray items;
    items.reserve(content.size());
    for (Content& item : content) {
        items.push_back(contentToJson(std::move(item)));
    }
    // "isError" is written on every result, false included.
    Members members{{"content", JsonValue::array(std::move(items))}, {"isError", JsonValue::boolean(isError)}};
    // A record result under a version without structured content still carries the same JSON as
    // its text item.
    if (structuredContent && ProtocolVersion::carriesStructuredContent(protocolVersion)) {
        members.emplace_back("structuredContent", std::move(*structuredContent));
    }
    return JsonValue::object(std::move(members));
}

} // namespace ombrix::mcp
