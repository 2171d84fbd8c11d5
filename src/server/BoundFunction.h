// A tool's or a resource's function bound to its parameter list: the catalogs
// store one function pointer per entry, which reads the call's arguments into
// the function's own described argument struct and then runs it.
#pragma once

#include "core/json/JsonValue.h"
#include "mcp/RequestContext.h"
#include "server/ToolArguments.h"
#include "server/ToolParameter.h"

#include <boost/asio/awaitable.hpp>

#include <vector>

namespace ombrix {

class OmbrixServer;

/// Reads the arguments by `parameters` and runs the function; a failure of
/// either is thrown.
template <class Result>
using BoundFunction = boost::asio::awaitable<Result> (*)(OmbrixServer& server, const mcp::RequestContext& context,
                                                         const std::vector<ToolParameter>& parameters,
                                                         const JsonObject& arguments);

namespace binding {

template <class Function> struct Signature;
template <class Result, class Arguments>
struct Signature<boost::asio::awaitable<Result> (*)(OmbrixServer&, const mcp::RequestContext&, Arguments)> {
    using ArgumentStruct = Arguments;
};

/// The described struct that `Run` takes its arguments as.
template <auto Run> using ArgumentsOf = typename Signature<decltype(Run)>::ArgumentStruct;

template <auto Run>
auto readAndRun(OmbrixServer& server, const mcp::RequestContext& context, const std::vector<ToolParameter>& parameters,
                const JsonObject& arguments) {
    // Read before the function's coroutine starts: a reading failure throws here.
    return Run(server, context, readArguments<ArgumentsOf<Run>>(parameters, arguments));
}

} // namespace binding

} // namespace ombrix
