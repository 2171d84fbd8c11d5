// The run of every tool that is one bridge request and nothing else: its
// arguments go to the host as they are, and the reply's record comes back.
#pragma once

#include "mcp/RequestContext.h"
#include "mcp/ToolResult.h"
#include "server/BridgeParameters.h"
#include "server/OmbrixServer.h"

#include <boost/asio/awaitable.hpp>

#include <algorithm>
#include <cstddef>

namespace ombrix::tools {

/// A bridge method's name as a template argument ("hierarchy.find").
template <std::size_t Size> struct BridgeMethod {
    char text[Size];

    constexpr BridgeMethod(const char (&name)[Size]) { std::copy_n(name, Size, text); }
};

/// Sends "Method" with every argument and answers with the `Result` record.
template <class Result, BridgeMethod Method, class Arguments>
boost::asio::awaitable<mcp::ToolResult> forwardToHost(OmbrixServer& server, const mcp::RequestContext& context,
                                                      Arguments arguments) {
    Result result = co_await server.callHost<Result>(context, Method.text, bridgeParameters(arguments));
    co_return mcp::ToolResult::record(result);
}

} // namespace ombrix::tools
