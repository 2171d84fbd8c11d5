#include "mcp/ResourceTypes.h"

namespace ombrix::mcp {
namespace {

using Members = std::vector<JsonObject::Member>;

void addOptional(Members& members, const char* key, const std::optional<std::string>& value) {
    if (value) {
        members.emplace_back(key, JsonValue::string(*value));
    }
}

// The array keeps the input order, and an empty vector gives an empty array under the key, e.g.
// {"resources": []}.
template <typename T, typename Encode>
JsonValue listResult(const char* key, const std::vector<T>& items, Encode encode) {
    JsonArray list;
    list.reserve(items.size());
    for (const T& item : items) {
        list.push_back(encode(item));
    }
    return JsonValue::object(Members{{key, JsonValue::array(std::move(list))}});
}

} // namespace

JsonValue resourceListResult(const std::vector<Resource>& resources) {
    return listResult("resources", resources, [](const Resource& resource) {
        // uri and name are always written; for example, a resource with only mimeType set gives
        // the members uri, name, mimeType.
        Members members{{"uri", JsonValue::string(resource.uri)}, {"name", JsonValue::string(resource.name)}};
        addOptional(members, "description", resource.description);
        addOptional(members, "mimeType", resource.mimeType);
        return JsonValue::object(std::move(members));
    });
}

JsonValue resourceTemplateListResult(const std::vector<ResourceTemplate>& templates) {
    return listResult("resourceTemplates", templates, [](const ResourceTemplate& resourceTemplate) {
        Members members{{"uriTemplate", JsonValue::string(resourceTemplate.uriTemplate)},
                        {"name", JsonValue::string(resourceTemplate.name)}};
        addOptional(members, "description", resourceTemplate.description);
        addOptional(members, "mimeType", resourceTemplate.mimeType);
        return JsonValue::object(std::move(members));
    });
}

JsonValue resourceReadResult(const std::vector<ResourceContents>& contents) {
    return listResult("contents", contents, [](const ResourceContents& item) {
        // Contents are text only, written before the optional mimeType, and no "blob" member is
        // produced.
        Members members{{"uri", JsonValue::string(item.uri)}, {"text", JsonValue::string(item.text)}};
        addOptional(members, "mimeType", item.mimeType);
        return JsonValue::object(std::move(members));
    });
}

} // namespace ombrix::mcp
