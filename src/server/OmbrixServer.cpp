/*
 * Builds the server, gives its identity, dispatches tools/call and runs every host call. The tool
 * descriptions are built from the catalog once, in the constructor, and are handed out by
 * reference afterwards. callTool wraps dispatchToolCall and turns any std::exception into an error
 * result. sendToHost makes the request, runs the capture step and then sends through the host
 * client.
 */
#include "server/OmbrixServer.h"

#include "core/errors/DescribedError.h"
#include "server/RequestIdentifier.h"
#include "server/ToolCallError.h"
#include "server/ToolCatalog.h"

#include <exception>

namespace ombrix {

// The liveness token points at this server from construction on; weak references to it let
// callbacks outlive the server safely.
OmbrixServer::OmbrixServer(std::unique_ptr<HostClient> hostClient)
    : hostClient_(std::move(hostClient)), toolDescriptions_(toolDescriptions(toolCatalog())),
      livenessToken_(std::make_shared<LivenessToken>(LivenessToken{this})) {}

const mcp::ServerIdentity& OmbrixServer::serverIdentity() {
    // Built on the first call and shared by every later one.
    static const mcp::ServerIdentity identity{"ombrix", "0.1.0",
                                              "Inspect and mutate running iOS / macOS UI trees through Ombrix.",
                                              std::nullopt, std::nullopt};
    return identity;
}

const mcp::ServerIdentity& OmbrixServer::identity() const { return serverIdentity(); }

const std::vector<mcp::ToolDescription>& OmbrixServer::tools() const { return toolDescriptions_; }

// ---- tools/call ----

boost::asio::awaitable<mcp::ToolResult> OmbrixServer::callTool(const mcp::RequestContext& context, std::string name,
                                                               JsonObject arguments) {
    try {
        // Only std::exception is caught here; anything else thrown leaves the coroutine.
        co_return co_await dispatchToolCall(context, name, arguments);
    } catch (const std::exception& error) {
        co_return mcp::ToolResult::error(std::string(descriptionOf(error)));
    }
}

boost::asio::awaitable<mcp::ToolResult>
OmbrixServer::dispatchToolCall(const mcp::RequestContext& context, std::string_view name, const JsonObject& arguments) {
    const ToolEntry* tool = findTool(name);
    if (tool == nullptr) {
        // A method name is never callable, but its missing parameters are
        // reported first, as for the tool it names.
        if (const ToolEntry* named = findToolByMethodName(name)) {
            // A missing required parameter throws from here, so that error replaces the not-found
            // one.
            checkRequiredParameters(named->parameters, arguments);
        }
        throw ToolCallError::toolNotFound(name);
    }
    // The bound function reads the arguments by the entry's parameter list before running, so a
    // reading failure surfaces as a thrown error.
    co_return co_await tool->function(*this, context, tool->parameters, arguments);
}

// ---- Reaching the host ----

boost::asio::awaitable<MCPBridgeResponse>
OmbrixServer::sendToHost(const mcp::RequestContext& context, std::string method, std::optional<JsonObject> parameters) {
    // Each call gets a new identifier, so retries never reuse one.
    MCPBridgeRequest request(makeRequestIdentifier(), std::move(method), std::move(parameters));
    // Before sending, so that a first call that then fails has still captured the session.
    captureSessionIfNeeded(context);
    co_return co_await hostClient_->send(std::move(request));
}

boost::asio::awaitable<std::vector<TargetInfo>> OmbrixServer::listTargets(const mcp::RequestContext& context) {
    // Decoding failures of the reply propagate from callHost.
    TargetsListResult listed = co_await callHost<TargetsListResult>(context, "targets.list");
    co_return std::move(listed.targets);
}

} // namespace ombrix
