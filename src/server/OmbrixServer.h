// The server object the MCP session layer serves: identity, tool catalog and the
// hooks through which tools and resources are listed and called.
#pragma once

#include "core/bridge/HostClient.h"
#include "core/snapshots/SnapshotStore.h"
#include "mcp/McpServerHandler.h"

#include <memory>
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
    boost::asio::awaitable<McpToolResult> callTool(const McpRequestContext& context, std::string name,
                                                   JsonObject arguments) override;

    /// Every host call of the server goes through it.
    [[nodiscard]] HostClient& hostClient() { return *hostClient_; }
    /// The snapshots, used only by the snapshot tools.
    [[nodiscard]] SnapshotStore& snapshotStore() { return snapshotStore_; }

private:
    const std::unique_ptr<HostClient> hostClient_;
    SnapshotStore snapshotStore_{SnapshotStore::defaultCapacity};
    const std::vector<McpToolDescription> toolDescriptions_;
};

} // namespace ombrix
