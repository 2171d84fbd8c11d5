// The seam between the generic MCP session layer and the product: everything the
// session cannot answer by itself it asks of a handler through this interface.
#pragma once

#include "core/json/JsonValue.h"
#include "mcp/Error.h"
#include "mcp/RequestContext.h"
#include "mcp/ResourceTypes.h"
#include "mcp/ServerIdentity.h"
#include "mcp/ToolDescription.h"
#include "mcp/ToolResult.h"

#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

namespace ombrix::mcp {

/// Implemented by the server object. All calls come from the event-loop thread,
/// one request at a time. The session has already applied the initialisation
/// gate, the version checks and the parameter checks that belong to the
/// protocol before it calls in. A call may throw `Error` to answer with that
/// error; what else a call may throw is stated per call.
class ServerHandler {
public:
    virtual ~ServerHandler() = default;

    /// The "serverInfo" of initialize and server/discover.
    [[nodiscard]] virtual const ServerIdentity& identity() const = 0;

    /// The tools listed by tools/list, in order. An exception while writing them
    /// becomes -32603 "Failed to encode tools list".
    [[nodiscard]] virtual const std::vector<ToolDescription>& tools() const = 0;

    /// tools/call with a tool name (a string, as sent) and the argument object
    /// ("arguments" when it is an object, else empty). Failures of the call itself
    /// belong in the result (`ToolResult::error`); any other exception becomes
    /// an -32603 error reply carrying its description.
    virtual boost::asio::awaitable<ToolResult> callTool(const RequestContext& context, std::string name,
                                                        JsonObject arguments) = 0;

    /// resources/list.
    virtual boost::asio::awaitable<std::vector<Resource>> listResources(const RequestContext& context) = 0;

    /// resources/templates/list, and the templates completion/complete knows.
    [[nodiscard]] virtual std::vector<ResourceTemplate> resourceTemplates() const = 0;

    /// resources/read of a URI given as a string. Throw `Error::resourceNotFound`
    /// for a URI that names no resource; any other exception becomes -32000
    /// "Error getting resource: <description>".
    virtual boost::asio::awaitable<std::vector<ResourceContents>> readResource(const RequestContext& context,
                                                                               std::string uri) = 0;
};

} // namespace ombrix::mcp
