// The inspection tools of the server: each one bridge request, its reply
// decoded into the expected record.
#include "server/OmbrixServer.h"

#include "server/BridgeParameters.h"

namespace ombrix {

// Sends "ping" with no parameters. An error in the reply is thrown from the coroutine, so the
// caller's co_await fails; any other reply counts as success and only chooses which message comes
// back.
boost::asio::awaitable<std::string> OmbrixServer::pingHost(const McpRequestContext& context) {
    const MCPBridgeResponse response = co_await sendToHost(context, "ping", std::nullopt);
    if (response.error) {
        throw *response.error;
    }
    // Any other answer, even none at all, still shows the host is there.
    if (response.result && response.result->isObject()) {
        // Only a string-valued "serverVersion" member of an object result gives the long message.
        // For example, serverVersion "V" yields "Host MCPBridge alive (Ombrix V).".
        const JsonValue* version = response.result->asObject().find("serverVersion");
        if (version != nullptr && version->isString()) {
            co_return "Host MCPBridge alive (Ombrix " + version->asString() + ").";
        }
    }
    // Reached when the result is missing, is not an object, lacks "serverVersion", or holds a
    // non-string version.
    co_return "ok";
}

// Sends "targets.list" with no parameters and decodes the reply as a TargetsListResult. Only its
// targets list is returned. listConcreteResources and the targets resource both call this.
boost::asio::awaitable<std::vector<TargetInfo>> OmbrixServer::listTargets(const McpRequestContext& context) {
    MCPBridgeResponse response = co_await sendToHost(context, "targets.list", std::nullopt);
    co_return std::move(response).decodeResult<TargetsListResult>().targets;
}

boost::asio::awaitable<std::vector<ViewNode>> OmbrixServer::getHierarchy(
    const McpRequestContext& context, std::string targetIdentifier, std::optional<std::string> rootObjectIdentifier,
    std::optional<std::int64_t> depth, bool includeLayoutGuides) {
    // The target always goes out. The root and depth go through addIfPresent as optionals.
    // captureSnapshot calls this with neither, and with includeLayoutGuides false.
    BridgeParameters parameters;
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .addIfPresent("rootObjectIdentifier", std::move(rootObjectIdentifier))
        .addIfPresent("depth", depth);
    // Never sent as false: a host that predates the flag must see the same request.
    if (includeLayoutGuides) {
        parameters.add("includeLayoutGuides", true);
    }
    // build() is called on the moved builder, so parameters must not be touched after this line.
    MCPBridgeResponse response = co_await sendToHost(context, "hierarchy.read", std::move(parameters).build());
    // The decoded reply is cut down to its roots. The hierarchy resource instead keeps the whole
    // HierarchyReadResult.
    co_return std::move(response).decodeResult<HierarchyReadResult>().roots;
}

boost::asio::awaitable<SearchResult> OmbrixServer::findViews(const McpRequestContext& context,
                                                             std::string targetIdentifier, std::string query,
                                                             std::optional<std::vector<std::string>> matchFields,
                                                             std::optional<std::string> rootObjectIdentifier,
                                                             bool includeHidden, std::optional<std::int64_t> limit) {
    BridgeParameters parameters;
    // includeHidden is always sent, even when false. This differs from includeLayoutGuides in
    // getHierarchy.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("query", std::move(query))
        .add("includeHidden", includeHidden)
        .addIfPresent("matchFields", std::move(matchFields))
        .addIfPresent("rootObjectIdentifier", std::move(rootObjectIdentifier))
        .addIfPresent("limit", limit);
    // The whole decoded SearchResult is returned as the tool's result.
    MCPBridgeResponse response = co_await sendToHost(context, "hierarchy.find", std::move(parameters).build());
    co_return std::move(response).decodeResult<SearchResult>();
}

boost::asio::awaitable<AttributesReadResult> OmbrixServer::readAttributes(const McpRequestContext& context,
                                                                          std::string targetIdentifier,
                                                                          std::string objectIdentifier,
                                                                          bool includeUserCustom) {
    BridgeParameters parameters;
    // includeUserCustom is always sent, true or false. The two identifiers are required strings.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("objectIdentifier", std::move(objectIdentifier))
        .add("includeUserCustom", includeUserCustom);
    MCPBridgeResponse response = co_await sendToHost(context, "attributes.read", std::move(parameters).build());
    co_return std::move(response).decodeResult<AttributesReadResult>();
}

boost::asio::awaitable<DetailsReadResult> OmbrixServer::readViewDetails(const McpRequestContext& context,
                                                                        std::string targetIdentifier,
                                                                        std::vector<std::string> objectIdentifiers,
                                                                        bool includeUserCustom) {
    BridgeParameters parameters;
    // Takes a list of identifiers, where readAttributes takes a single one. The target and
    // includeUserCustom flag are sent the same way.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("objectIdentifiers", objectIdentifiers)
        .add("includeUserCustom", includeUserCustom);
    MCPBridgeResponse response = co_await sendToHost(context, "details.read", std::move(parameters).build());
    co_return std::move(response).decodeResult<DetailsReadResult>();
}

boost::asio::awaitable<SelectorListResult> OmbrixServer::listClassMethods(
    const McpRequestContext& context, std::string targetIdentifier, std::optional<std::string> objectIdentifier,
    std::optional<std::string> className, bool includeArguments, std::optional<std::string> nameFilter,
    std::optional<std::int64_t> limit) {
    // Both identifier and class name go out when both are given; the host picks.
    BridgeParameters parameters;
    // The target and includeArguments are always sent. The object identifier, class name, filter
    // and limit go through addIfPresent.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("includeArguments", includeArguments)
        .addIfPresent("objectIdentifier", std::move(objectIdentifier))
        .addIfPresent("className", std::move(className))
        .addIfPresent("nameFilter", std::move(nameFilter))
        .addIfPresent("limit", limit);
    MCPBridgeResponse response = co_await sendToHost(context, "selectors.list", std::move(parameters).build());
    co_return std::move(response).decodeResult<SelectorListResult>();
}

boost::asio::awaitable<RefreshResult> OmbrixServer::refreshHierarchy(const McpRequestContext& context,
                                                                     std::string targetIdentifier) {
    BridgeParameters parameters;
    // The target is the only parameter. captureSnapshot awaits this first when refreshFirst is
    // set, and a failure there stops the capture before any hierarchy is read.
    parameters.add("targetIdentifier", std::move(targetIdentifier));
    MCPBridgeResponse response = co_await sendToHost(context, "hierarchy.refresh", std::move(parameters).build());
    // Decoded into a RefreshResult. captureSnapshot discards this value.
    co_return std::move(response).decodeResult<RefreshResult>();
}

} // namespace ombrix
