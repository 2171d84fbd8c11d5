#include "server/ResourceCatalog.h"

#include "server/ResourceTexts.h"

#include <string>

namespace ombrix {
namespace {

std::optional<std::string> optionalText(const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

} // namespace

const std::vector<ResourceEntry>& resourceCatalog() {
    using namespace resourceTexts;
    static const std::vector<ResourceEntry> catalog{
        {{UriTemplate(targetsURI)}, targetsName, targetsFunction, targetsDescription, {}, jsonMimeType},
        {{UriTemplate(hierarchyURITemplate)},
         hierarchyName,
         hierarchyFunction,
         hierarchyDescription,
         {{hierarchyParameter, ToolValueType::string, true, std::nullopt, {}}},
         jsonMimeType},
    };
    return catalog;
}

std::vector<McpResource> fixedResources(const std::vector<ResourceEntry>& catalog) {
    std::vector<McpResource> resources;
    for (const ResourceEntry& entry : catalog) {
        if (!entry.parameters.empty()) continue;
        for (const UriTemplate& uri : entry.uriTemplates) {
            resources.push_back({uri.text(), std::string(entry.name), std::string(entry.description),
                                 optionalText(entry.mimeType)});
        }
    }
    return resources;
}

std::vector<McpResourceTemplate> resourceTemplates(const std::vector<ResourceEntry>& catalog) {
    std::vector<McpResourceTemplate> templates;
    for (const ResourceEntry& entry : catalog) {
        if (entry.parameters.empty()) continue;
        for (const UriTemplate& uriTemplate : entry.uriTemplates) {
            templates.push_back({uriTemplate.text(), std::string(entry.name), std::string(entry.description),
                                 optionalText(entry.mimeType)});
        }
    }
    return templates;
}

} // namespace ombrix
