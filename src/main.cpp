// The ombrix-mcp executable: wires the server together and serves MCP over
// standard input and output until the input ends or SIGTERM / SIGINT ask it to stop.
#include "core/bridge/HostClient.h"
#include "core/errors/DescribedError.h"
#include "core/log/Logger.h"
#include "mcp/StdioTransport.h"
#include "server/MemoryTuning.h"
#include "server/OmbrixServer.h"

#include <boost/asio/io_context.hpp>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

constexpr const char* lifecycleLoggerLabel = "app.ombrix.mcp.lifecycle";
constexpr const char* hostClientLoggerLabel = "app.ombrix.mcp.host-client";
constexpr double requestTimeoutSeconds = 10.0;

} // namespace

int main() {
    // Before anything opens a descriptor, so none takes the number of a closed standard stream.
    ombrix::mcp::prepareStandardStreams();
    ombrix::tuneMemoryAllocator();

    // Every logger writes one line per message to standard error, from level notice up.
    const ombrix::Logger lifecycleLogger(lifecycleLoggerLabel);
    try {
        boost::asio::io_context context;
        const ombrix::HostClient::Configuration configuration{ombrix::HostClient::defaultSocketPath(),
                                                              requestTimeoutSeconds};
        // Not connected: the first request that needs the host connects.
        auto hostClient = std::make_unique<ombrix::HostClient>(context.get_executor(), configuration,
                                                               ombrix::Logger(hostClientLoggerLabel));
        ombrix::OmbrixServer server(std::move(hostClient));
        ombrix::mcp::StdioTransport transport(
            context, server, [&lifecycleLogger](std::string_view message) { lifecycleLogger.error(message); });
        transport.run();
    } catch (const std::exception& error) {
        const std::string line = "ombrix-mcp: serving failed: " + std::string(ombrix::descriptionOf(error)) + "\n";
        // Through the log's queue: behind the lines before it, and never waiting on an unread stderr.
        ombrix::standardErrorSink()(line);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
