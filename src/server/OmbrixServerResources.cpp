// The server's resources: the catalog entries and one hierarchy resource per
// attached target for resources/list, the template list, and resources/read,
// which asks the host afresh on every read and keeps nothing.
#include "server/OmbrixServer.h"

#include "core/routing/ResourceURI.h"
#include "mcp/Error.h"
#include "mcp/UriSyntax.h"
#include "server/ResourceTexts.h"

#include <exception>

namespace ombrix {
namespace {

mcp::Resource concreteHierarchyResource(const TargetInfo& target, std::string uri) {
    using namespace resourceTexts;
    // An empty application name still names the target.
    const std::string displayName = target.applicationName.value_or(target.targetIdentifier);
    return {std::move(uri), displayName + std::string(concreteHierarchyNameSuffix),
            std::string(concreteHierarchyDescriptionPrefix) + displayName +
                std::string(concreteHierarchyDescriptionSuffix),
            std::string(jsonMimeType)};
}

} // namespace

boost::asio::awaitable<std::vector<mcp::Resource>> OmbrixServer::listResources(const mcp::RequestContext& context) {
    std::vector<mcp::Resource> resources = fixedResources(resourceCatalog());
    std::vector<mcp::Resource> concrete = co_await listConcreteResources(context);
    resources.insert(resources.end(), std::make_move_iterator(concrete.begin()),
                     std::make_move_iterator(concrete.end()));
    co_return resources;
}

std::vector<mcp::ResourceTemplate> OmbrixServer::resourceTemplates() const {
    return ombrix::resourceTemplates(resourceCatalog());
}

boost::asio::awaitable<std::vector<mcp::ResourceContents>>
OmbrixServer::readResource(const mcp::RequestContext& context, std::string uri) {
    if (!mcp::isValidUri(uri)) {
        throw mcp::Error(mcp::JsonRpcErrorCode::invalidParams, "Invalid or missing URI parameter");
    }
    // The match with the most variables wins; on a tie, the earlier entry.
    const ResourceEntry* matchedEntry = nullptr;
    mcp::UriTemplate::Variables matchedVariables;
    for (const ResourceEntry& entry : resourceCatalog()) {
        for (const mcp::UriTemplate& uriTemplate : entry.uriTemplates) {
            std::optional<mcp::UriTemplate::Variables> variables = uriTemplate.match(uri);
            if (variables && (matchedEntry == nullptr || variables->size() > matchedVariables.size())) {
                matchedEntry = &entry;
                matchedVariables = std::move(*variables);
            }
        }
    }
    if (matchedEntry == nullptr) {
        throw mcp::Error::resourceNotFound(uri);
    }
    std::vector<JsonObject::Member> arguments;
    for (auto& [name, value] : matchedVariables) {
        arguments.emplace_back(name, JsonValue::string(std::move(value)));
    }
    // Read like tool arguments: defaults filled in, required ones checked.
    std::string text =
        co_await matchedEntry->function(*this, context, matchedEntry->parameters, JsonObject(std::move(arguments)));
    const std::string_view mimeType = matchedEntry->mimeType.value_or(resourceTexts::fallbackMimeType);
    co_return std::vector<mcp::ResourceContents>{{uri, std::string(mimeType), std::move(text)}};
}

boost::asio::awaitable<std::vector<mcp::Resource>>
OmbrixServer::listConcreteResources(const mcp::RequestContext& context) {
    captureSessionIfNeeded(context);
    std::vector<TargetInfo> targets;
    try {
        targets = co_await listTargets(context);
    } catch (const std::exception&) {
        // The listing never fails: without the host it lists no targets.
        co_return std::vector<mcp::Resource>{};
    }
    std::vector<mcp::Resource> resources;
    for (const TargetInfo& target : targets) {
        std::string uri = ResourceURI::hierarchy(target.targetIdentifier);
        if (mcp::isValidUri(uri)) {
            resources.push_back(concreteHierarchyResource(target, std::move(uri)));
        }
    }
    co_return resources;
}

} // namespace ombrix
