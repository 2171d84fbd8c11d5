// The server object the MCP session layer serves: identity, tool catalog and the
// hooks through which tools and resources are listed and called.
#pragma once

#include "mcp/McpServerHandler.h"

#include <vector>

namespace ombrix {

class OmbrixServer final : public McpServerHandler {
public:
    /// Does no input or output, sends nothing to the host and starts no task.
    OmbrixServer();

    /// Name "ombrix", version "0.1.0", with a description; no title or website.
    [[nodiscard]] static const McpServerIdentity& serverIdentity();

    [[nodiscard]] const McpServerIdentity& identity() const override;
    [[nodiscard]] const std::vector<McpToolDescription>& tools() const override;
    boost::asio::awaitable<McpToolResult> callTool(const McpRequestContext& context, std::string name,
                                                   JsonObject arguments) override;

private:
    const std::vector<McpToolDescription> toolDescriptions_;
};

} // namespace ombrix
