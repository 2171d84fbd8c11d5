// The server object the MCP session layer serves: identity, the tool catalog
// and tools/call, what the tools share (the host calls with the capture step,
// the snapshot store), the resources, and the event bridge that turns host
// events into resource notifications for the client. The tools themselves are
// in server/tools/Tools.cpp.
#pragma once

#include "core/bridge/HostClient.h"
#include "core/routing/ResourceUpdateCoalescer.h"
#include "core/snapshots/SnapshotStore.h"
#include "mcp/ServerHandler.h"
#include "server/ResourceCatalog.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

class OmbrixServer final : public mcp::ServerHandler {
public:
    /// Takes the process's one host client. Does no input or output, sends
    /// nothing to the host and starts no task.
    explicit OmbrixServer(std::unique_ptr<HostClient> hostClient);

    /// Name "ombrix", version "0.1.0", with a description; no title or website.
    [[nodiscard]] static const mcp::ServerIdentity& serverIdentity();

    [[nodiscard]] const mcp::ServerIdentity& identity() const override;
    [[nodiscard]] const std::vector<mcp::ToolDescription>& tools() const override;
    /// Every failure after the tool name (unknown tool, missing or mistyped
    /// argument, the tool's own error) becomes an error result with its description.
    boost::asio::awaitable<mcp::ToolResult> callTool(const mcp::RequestContext& context, std::string name,
                                                     JsonObject arguments) override;

    /// Finds the tool, reads its arguments by the catalog and runs it; throws
    /// the failure instead of turning it into a result.
    boost::asio::awaitable<mcp::ToolResult> dispatchToolCall(const mcp::RequestContext& context, std::string_view name,
                                                             const JsonObject& arguments);

    // ---- What the tools and resources share ----

    /// Every host call of the server: makes the request (fresh identifier),
    /// runs the capture step and sends. The host client's rule sets the timeout.
    boost::asio::awaitable<MCPBridgeResponse> sendToHost(const mcp::RequestContext& context, std::string method,
                                                         std::optional<JsonObject> parameters);
    /// `sendToHost`, then the reply decoded into the expected record; throws
    /// the host client's, the host's or the decoding error.
    template <class Result>
    boost::asio::awaitable<Result> callHost(const mcp::RequestContext& context, std::string method,
                                            std::optional<JsonObject> parameters = std::nullopt) {
        MCPBridgeResponse response = co_await sendToHost(context, std::move(method), std::move(parameters));
        co_return std::move(response).decodeResult<Result>();
    }

    /// The targets the host lists now ("targets.list"): list_targets and the resources.
    boost::asio::awaitable<std::vector<TargetInfo>> listTargets(const mcp::RequestContext& context);

    /// The snapshots, used only by the snapshot tools.
    [[nodiscard]] SnapshotStore& snapshotStore() { return snapshotStore_; }

    // ---- Resources (OmbrixServerResources.cpp) ----

    /// "ombrix://targets", then one hierarchy resource per target the host
    /// lists now; only the former when the host cannot be asked.
    boost::asio::awaitable<std::vector<mcp::Resource>> listResources(const mcp::RequestContext& context) override;
    /// The hierarchy template. Asks nothing of the host.
    [[nodiscard]] std::vector<mcp::ResourceTemplate> resourceTemplates() const override;
    /// Asks the host afresh for the resource the URI names. Throws -32602 for
    /// a text that is no URI, `mcp::Error::resourceNotFound` when no template
    /// matches, and the host call's own error otherwise.
    boost::asio::awaitable<std::vector<mcp::ResourceContents>> readResource(const mcp::RequestContext& context,
                                                                            std::string uri) override;

    // ---- Session capture and the event bridge (OmbrixServerEvents.cpp) ----

    /// The step every host-reaching operation runs before it sends: the first
    /// time a request arrives with a session, keep that session (the client's
    /// only one) and install the event bridge. Later calls change nothing.
    void captureSessionIfNeeded(const mcp::RequestContext& context);
    /// The session kept by the capture step; null until a host-reaching call.
    [[nodiscard]] const std::shared_ptr<mcp::Session>& capturedSession() const { return capturedSession_; }

private:
    /// One hierarchy resource per target the host lists; none when it fails.
    boost::asio::awaitable<std::vector<mcp::Resource>> listConcreteResources(const mcp::RequestContext& context);

    /// Connects host events to the captured session, once: creates the
    /// coalescer and sets the host client's event handler.
    void installEventBridge();
    /// One host event: a list change at once for an attach or detach, then
    /// each resource the event changed noted for a debounced update. Fails
    /// silently.
    void handleHostEvent(const MCPBridgeEvent& event) noexcept;
    /// The end of a resource's quiet window: writes its update when the captured
    /// session is subscribed to exactly that URI now. Fails silently.
    void deliverResourceUpdated(const std::string& uri) noexcept;

    // What the host client's event handler and the coalescer's delivery
    // callback hold on to: they may run after the server is gone, so they keep
    // a weak reference to this and do nothing once it has expired.
    struct LivenessToken {
        OmbrixServer* server;
    };

    const std::unique_ptr<HostClient> hostClient_;
    std::shared_ptr<mcp::Session> capturedSession_;
    SnapshotStore snapshotStore_{SnapshotStore::defaultCapacity};
    const std::vector<mcp::ToolDescription> toolDescriptions_;
    // Made by the event bridge's installation; its presence says the bridge is installed.
    std::unique_ptr<ResourceUpdateCoalescer> resourceUpdateCoalescer_;
    // Declared last, so it expires before anything else of the server goes.
    std::shared_ptr<LivenessToken> livenessToken_;
};

} // namespace ombrix
