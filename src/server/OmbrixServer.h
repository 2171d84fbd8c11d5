// The server object the MCP session layer serves: identity, tool catalog, the
// tools themselves, the resources, and the event bridge that turns host events
// into resource notifications for the client.
#pragma once

#include "core/bridge/HostClient.h"
#include "core/models/InspectionModels.h"
#include "core/routing/ResourceUpdateCoalescer.h"
#include "core/snapshots/HierarchyDiffResult.h"
#include "core/snapshots/SnapshotStore.h"
#include "core/snapshots/SnapshotStoreRecords.h"
#include "mcp/McpServerHandler.h"
#include "server/ResourceCatalog.h"
#include "server/ToolOutput.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

class OmbrixServer final : public McpServerHandler {
public:
    /// Takes the process's one host client. Does no input or output, sends
    /// nothing to the host and starts no task.
    explicit OmbrixServer(std::unique_ptr<HostClient> hostClient);

    /// Name "ombrix", version "0.1.0", with a description; no title or website.
    [[nodiscard]] static const McpServerIdentity& serverIdentity();

    [[nodiscard]] const McpServerIdentity& identity() const override;
    [[nodiscard]] const std::vector<McpToolDescription>& tools() const override;
    /// Every failure after the tool name (unknown tool, missing or mistyped
    /// argument, the tool's own error) becomes an error result with its description.
    boost::asio::awaitable<McpToolResult> callTool(const McpRequestContext& context, std::string name,
                                                   JsonObject arguments) override;

    /// Finds the tool, reads its arguments by the catalog and runs it; throws
    /// the failure instead of turning it into a result.
    boost::asio::awaitable<ToolOutput> dispatchToolCall(const McpRequestContext& context, std::string_view name,
                                                        const JsonObject& arguments);

    /// Every host call of the server goes through it.
    [[nodiscard]] HostClient& hostClient() { return *hostClient_; }
    /// The snapshots, used only by the snapshot tools.
    [[nodiscard]] SnapshotStore& snapshotStore() { return snapshotStore_; }

    // ---- Resources (OmbrixServerResources.cpp) ----

    /// "ombrix://targets", then one hierarchy resource per target the host
    /// lists now; only the former when the host cannot be asked.
    boost::asio::awaitable<std::vector<McpResource>> listResources(const McpRequestContext& context) override;
    /// The hierarchy template. Asks nothing of the host.
    [[nodiscard]] std::vector<McpResourceTemplate> resourceTemplates() const override;
    /// Asks the host afresh for the resource the URI names. Throws -32602 for
    /// a text that is no URI, `McpError::resourceNotFound` when no template
    /// matches, and the host call's own error otherwise.
    boost::asio::awaitable<std::vector<McpResourceContents>> readResource(const McpRequestContext& context,
                                                                          std::string uri) override;

    /// The host's "targets.list" reply as resource text.
    boost::asio::awaitable<std::string> targetsResource(const McpRequestContext& context);
    /// The host's "hierarchy.read" reply for the target, one level deep, as resource text.
    boost::asio::awaitable<std::string> hierarchyResource(const McpRequestContext& context,
                                                          std::string targetIdentifier);

    // ---- Session capture and the event bridge (OmbrixServerEvents.cpp) ----

    /// The step every host-reaching operation runs before it sends: the first
    /// time a request arrives with a session, keep that session (the client's
    /// only one) and install the event bridge. Later calls change nothing.
    void captureSessionIfNeeded(const McpRequestContext& context);
    /// The session kept by the capture step; null until a host-reaching call.
    [[nodiscard]] const std::shared_ptr<McpSession>& capturedSession() const { return capturedSession_; }

    // ---- Inspection tools: one bridge request each ----
    // Arguments arrive complete (defaults filled in) and are sent unchecked:
    // the host judges ranges and texts. Each may throw the host client's,
    // the host's or the decoding error of its reply.

    /// "ping": "Host MCPBridge alive (Ombrix <serverVersion>)." or "ok".
    boost::asio::awaitable<std::string> pingHost(const McpRequestContext& context);
    boost::asio::awaitable<std::vector<TargetInfo>> listTargets(const McpRequestContext& context);
    boost::asio::awaitable<std::vector<ViewNode>> getHierarchy(const McpRequestContext& context,
                                                               std::string targetIdentifier,
                                                               std::optional<std::string> rootObjectIdentifier,
                                                               std::optional<std::int64_t> depth,
                                                               bool includeLayoutGuides);
    boost::asio::awaitable<SearchResult> findViews(const McpRequestContext& context, std::string targetIdentifier,
                                                   std::string query,
                                                   std::optional<std::vector<std::string>> matchFields,
                                                   std::optional<std::string> rootObjectIdentifier, bool includeHidden,
                                                   std::optional<std::int64_t> limit);
    boost::asio::awaitable<AttributesReadResult> readAttributes(const McpRequestContext& context,
                                                                std::string targetIdentifier,
                                                                std::string objectIdentifier, bool includeUserCustom);
    boost::asio::awaitable<DetailsReadResult> readViewDetails(const McpRequestContext& context,
                                                              std::string targetIdentifier,
                                                              std::vector<std::string> objectIdentifiers,
                                                              bool includeUserCustom);
    boost::asio::awaitable<SelectorListResult> listClassMethods(const McpRequestContext& context,
                                                                std::string targetIdentifier,
                                                                std::optional<std::string> objectIdentifier,
                                                                std::optional<std::string> className,
                                                                bool includeArguments,
                                                                std::optional<std::string> nameFilter,
                                                                std::optional<std::int64_t> limit);
    boost::asio::awaitable<RefreshResult> refreshHierarchy(const McpRequestContext& context,
                                                           std::string targetIdentifier);

    // ---- Screenshot, invocation and attribute change ----

    /// Refuses a capture holding a secure-input view unless acknowledged, and
    /// image data that is not valid base64 (`HostClientError`).
    boost::asio::awaitable<ToolImage> takeScreenshot(const McpRequestContext& context, std::string targetIdentifier,
                                                     std::optional<std::string> objectIdentifier, std::string mode,
                                                     std::optional<std::int64_t> maximumPixelDimension,
                                                     bool acknowledgeSecureContent);
    boost::asio::awaitable<InvocationResult> invokeMethod(const McpRequestContext& context,
                                                          std::string targetIdentifier, std::string objectIdentifier,
                                                          std::string selector);
    boost::asio::awaitable<ModificationResult> modifyAttribute(const McpRequestContext& context,
                                                               std::string targetIdentifier,
                                                               std::string objectIdentifier,
                                                               std::string attributeIdentifier,
                                                               AttributeValueInput value);

    // ---- Snapshot tools ----

    /// Refreshes first when asked, reads the whole tree and stores it; stores
    /// nothing when either host request fails.
    boost::asio::awaitable<SnapshotCaptureResult> captureSnapshot(const McpRequestContext& context,
                                                                  std::string targetIdentifier,
                                                                  std::optional<std::string> label, bool refreshFirst);
    [[nodiscard]] std::vector<SnapshotDescriptor> listSnapshots(const std::optional<std::string>& targetIdentifier) const;
    /// One snapshot by identifier (whatever its target), else every snapshot
    /// of the target, else every snapshot. Throws "snapshot.notFound" for an
    /// identifier the store does not hold.
    SnapshotDropResult dropSnapshot(const std::optional<std::string>& snapshotIdentifier,
                                    const std::optional<std::string>& targetIdentifier);
    /// Looks up base, then head, and only then validates the options.
    [[nodiscard]] HierarchyDiffResult diffSnapshots(const std::string& baseSnapshotIdentifier,
                                                    const std::string& headSnapshotIdentifier,
                                                    std::optional<std::string> scopeObjectIdentifier,
                                                    std::optional<std::vector<std::string>> fields,
                                                    std::optional<double> frameTolerance,
                                                    std::optional<std::int64_t> limitPerCategory) const;

private:
    /// Makes the request (fresh identifier), runs the capture step and sends.
    boost::asio::awaitable<MCPBridgeResponse> sendToHost(const McpRequestContext& context, std::string method,
                                                         std::optional<JsonObject> parameters);

    /// Runs the entry's resource operation with the arguments read from the
    /// URI and wraps its text in one content item for `uri`.
    boost::asio::awaitable<std::vector<McpResourceContents>> runResourceFunction(const McpRequestContext& context,
                                                                                 const ResourceEntry& entry,
                                                                                 const JsonObject& arguments,
                                                                                 const std::string& uri);
    /// One hierarchy resource per target the host lists; none when it fails.
    boost::asio::awaitable<std::vector<McpResource>> listConcreteResources(const McpRequestContext& context);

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
    std::shared_ptr<McpSession> capturedSession_;
    SnapshotStore snapshotStore_{SnapshotStore::defaultCapacity};
    const std::vector<McpToolDescription> toolDescriptions_;
    // Made by the event bridge's installation; its presence says the bridge is installed.
    std::unique_ptr<ResourceUpdateCoalescer> resourceUpdateCoalescer_;
    // Declared last, so it expires before anything else of the server goes.
    std::shared_ptr<LivenessToken> livenessToken_;
};

} // namespace ombrix
