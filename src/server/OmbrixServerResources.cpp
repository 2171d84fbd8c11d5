// The server's resources: the catalog entries and one hierarchy resource per
// attached target for resources/list, the template list, and resources/read,
// which asks the host afresh on every read and keeps nothing.
#include "server/OmbrixServer.h"

#include "core/routing/ResourceURI.h"
#include "mcp/McpError.h"
#include "mcp/UriSyntax.h"
#include "server/ResourceTexts.h"

#include <exception>

namespace ombrix {
namespace {

McpResource concreteHierarchyResource(const TargetInfo& target, std::string uri) {
    using namespace resourceTexts;
    // An empty application name still names the target.
    const std::string displayName = target.applicationName.value_or(target.targetIdentifier);
    return {std::move(uri), displayName + std::string(concreteHierarchyNameSuffix),
            std::string(concreteHierarchyDescriptionPrefix) + displayName
                + std::string(concreteHierarchyDescriptionSuffix),
            std::string(jsonMimeType)};
}

} // namespace

boost::asio::awaitable<std::vector<McpResource>> OmbrixServer::listResources(const McpRequestContext& context) {
    std::vector<McpResource> resources = fixedResources(resourceCatalog());
    std::vector<McpResource> concrete = co_await listConcreteResources(context);
    resources.insert(resources.end(), std::make_move_iterator(concrete.begin()),
                     std::make_move_iterator(concrete.end()));
    co_return resources;
}

std::vector<McpResourceTemplate> OmbrixServer::resourceTemplates() const {
    return ombrix::resourceTemplates(resourceCatalog());
}

boost::asio::awaitable<std::vector<McpResourceContents>> OmbrixServer::readResource(const McpRequestContext& context,
                                                                                    std::string uri) {
    if (!isValidUri(uri)) {
        throw McpError(JsonRpcErrorCode::invalidParams, "Invalid or missing URI parameter");
    }
    // The match with the most variables wins; on a tie, the earlier entry.
    const ResourceEntry* matchedEntry = nullptr;
    UriTemplate::Variables matchedVariables;
    for (const ResourceEntry& entry : resourceCatalog()) {
        for (const UriTemplate& uriTemplate : entry.uriTemplates) {
            std::optional<UriTemplate::Variables> variables = uriTemplate.match(uri);
            if (variables && (matchedEntry == nullptr || variables->size() > matchedVariables.size())) {
                matchedEntry = &entry;
                matchedVariables = std::move(*variables);
            }
        }
    }
    if (matchedEntry == nullptr) {
        throw McpError::resourceNotFound(uri);
    }
    std::vector<JsonObject::Member> arguments;
    for (auto& [name, value] : matchedVariables) {
        arguments.emplace_back(name, JsonValue::string(std::move(value)));
    }
    // Read like tool arguments: defaults filled in, required ones checked.
    std::string text =
        co_await matchedEntry->function(*this, context, matchedEntry->parameters, JsonObject(std::move(arguments)));
    const std::string_view mimeType = matchedEntry->mimeType.value_or(resourceTexts::fallbackMimeType);
    co_return std::vector<McpResourceContents>{{uri, std::string(mimeType), std::move(text)}};
}

boost::asio::awaitable<std::vector<McpResource>> OmbrixServer::listConcreteResources(const McpRequestContext& context) {
    captureSessionIfNeeded(context);
    std::vector<TargetInfo> targets;
    try {
        targets = co_await listTargets(context);
    } catch (const std::exception&) {
        // The listing never fails: without the host it lists no targets.
        co_return std::vector<McpResource>{};
    }
    std::vector<McpResource> resources;
    for (const TargetInfo& target : targets) {
        std::string uri = ResourceURI::hierarchy(target.targetIdentifier);
        if (isValidUri(uri)) {
            resources.push_back(concreteHierarchyResource(target, std::move(uri)));
        }
    }
    co_return resources;
}

} // namespace ombrix
