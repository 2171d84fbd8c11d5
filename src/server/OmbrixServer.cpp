#include "server/OmbrixServer.h"

#include "server/ToolCatalog.h"

namespace ombrix {

OmbrixServer::OmbrixServer(std::unique_ptr<HostClient> hostClient)
    : hostClient_(std::move(hostClient)), toolDescriptions_(toolDescriptions(toolCatalog())) {}

const McpServerIdentity& OmbrixServer::serverIdentity() {
    static const McpServerIdentity identity{
        "ombrix", "0.1.0", "Inspect and mutate running iOS / macOS UI trees through Ombrix.", std::nullopt,
        std::nullopt};
    return identity;
}

const McpServerIdentity& OmbrixServer::identity() const {
    return serverIdentity();
}

const std::vector<McpToolDescription>& OmbrixServer::tools() const {
    return toolDescriptions_;
}

boost::asio::awaitable<McpToolResult> OmbrixServer::callTool(const McpRequestContext&, std::string name,
                                                             JsonObject) {
    if (findTool(name) == nullptr) {
        co_return McpToolResult::error("The tool '" + name + "' was not found on the server");
    }
    // Argument reading and the tool methods plug in here, through the catalog
    // entry's function; until then a listed tool answers that it cannot run.
    co_return McpToolResult::error("The tool '" + name + "' cannot run in this build");
}

} // namespace ombrix
