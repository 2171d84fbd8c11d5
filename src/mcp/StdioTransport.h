// Serving one MCP session over standard input and output: a reader thread feeds
// one line at a time to the event loop, the session answers it, and the reply is
// written before the next line is read. SIGTERM and SIGINT ask serving to stop
// once the read under way has returned.
#pragma once

#include "core/io/LineSplitter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace boost::asio {
class io_context;
} // namespace boost::asio

namespace ombrix::mcp {

class ServerHandler;

class StdioTransport {
public:
    /// Receives each error-level log line of the transport.
    using ErrorLog = std::function<void(std::string_view message)>;

    /// A line of input longer than `maximumLineLength` bytes is skipped up to
    /// its line feed, with one error log line and no reply.
    StdioTransport(boost::asio::io_context& context, ServerHandler& handler, ErrorLog logError,
                   int inputFileDescriptor = 0, int outputFileDescriptor = 1,
                   std::size_t maximumLineLength = defaultMaximumLineLength);
    ~StdioTransport();
    StdioTransport(const StdioTransport&) = delete;
    StdioTransport& operator=(const StdioTransport&) = delete;

    /// Runs the event loop on the calling thread until serving ends: at end of
    /// input, or after the first SIGTERM or SIGINT once the line then being read
    /// has been handled. Stops the loop before returning, so work still pending
    /// elsewhere (host connections, timers) does not hold the process.
    /// Exceptions that escape the loop propagate.
    void run();

private:
    class Implementation;
    std::unique_ptr<Implementation> implementation_;
};

/// Makes the standard streams safe to serve on: reopens any of descriptors 0, 1
/// and 2 that is closed on /dev/null (so no later descriptor takes its number),
/// and ignores SIGPIPE so a vanished reader turns writes into errors.
void prepareStandardStreams();

} // namespace ombrix::mcp
