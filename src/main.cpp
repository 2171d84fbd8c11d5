// The ombrix-mcp executable: wires the server together and serves MCP over
// standard input and output until the input ends or SIGTERM / SIGINT ask it to stop.
#include "mcp/StdioTransport.h"
#include "server/OmbrixServer.h"

#include <boost/asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

void logError(std::string_view message) {
    char time[64] = "<unknown>";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S%z", &local);
    }
    std::string line = std::string(time) + " error app.ombrix.mcp.lifecycle: [ombrix] " + std::string(message) + "\n";
    (void)::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

int main() {
    ombrix::prepareStandardStreams();
    try {
        boost::asio::io_context context;
        ombrix::OmbrixServer server;
        ombrix::StdioTransport transport(context, server, logError);
        transport.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ombrix-mcp: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
