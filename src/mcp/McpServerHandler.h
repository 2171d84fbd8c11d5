// The seam between the generic MCP session layer and the product: everything the
// session cannot answer by itself it asks of a handler through this interface.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"
#include "mcp/McpError.h"
#include "mcp/McpRequestContext.h"
#include "mcp/McpResourceTypes.h"
#include "mcp/McpServerIdentity.h"
#include "mcp/McpToolDescription.h"
#include "mcp/McpToolResult.h"

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

namespace ombrix {

/// Implemented by the server object. All calls come from the event-loop thread,
/// one request at a time. The session has already applied the initialisation
/// gate, the version checks and the parameter checks that belong to the
/// protocol before it calls in. A call may throw `McpError` to answer with that
/// error; what else a call may throw is stated per call.
class McpServerHandler {
public:
    virtual ~McpServerHandler() = default;

    /// The "serverInfo" of initialize and server/discover.
    [[nodiscard]] virtual const McpServerIdentity& identity() const = 0;

    /// The tools listed by tools/list, in order. An exception while writing them
    /// becomes -32603 "Failed to encode tools list".
    [[nodiscard]] virtual const std::vector<McpToolDescription>& tools() const = 0;

    /// tools/call with a tool name (a string, as sent) and the argument object
    /// ("arguments" when it is an object, else empty). Failures of the call itself
    /// belong in the result (`McpToolResult::error`); any other exception becomes
    /// an -32603 error reply carrying its description.
    virtual boost::asio::awaitable<McpToolResult> callTool(const McpRequestContext& context, std::string name,
                                                           JsonObject arguments) = 0;

    /// resources/list.
    virtual boost::asio::awaitable<std::vector<McpResource>> listResources(const McpRequestContext& context) = 0;

    /// resources/templates/list, and the templates completion/complete knows.
    [[nodiscard]] virtual std::vector<McpResourceTemplate> resourceTemplates() const = 0;

    /// resources/read of a URI given as a string. Throw `McpError::resourceNotFound`
    /// for a URI that names no resource; any other exception becomes -32000
    /// "Error getting resource: <description>".
    virtual boost::asio::awaitable<std::vector<McpResourceContents>> readResource(const McpRequestContext& context,
                                                                                  std::string uri) = 0;
};

} // namespace ombrix
