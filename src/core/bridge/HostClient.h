// The system's only path to the host inspector application: one connection to
// its bridge socket, made when a request first needs it, carrying requests out
// and responses and events back.
#pragma once

#include "core/bridge/MCPBridgeFrame.h"
#include "core/io/LineSplitter.h"
#include "core/log/Logger.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ombrix {

/// Runs on one single-threaded executor; every member must be called there.
class HostClient {
public:
    struct Configuration {
        /// The bridge socket's file-system path.
        std::string socketPath;
        /// Seconds a request waits for its response, except for the slow methods.
        double requestTimeout;
        /// The longest frame taken, in bytes: a longer one closes the
        /// connection before it can exhaust memory.
        std::size_t maximumFrameLength = defaultMaximumLineLength;
    };

    /// Seconds the slow methods ("details.read", "screenshot.read",
    /// "hierarchy.refresh") wait, whatever the configured timeout.
    static constexpr double hierarchyRequestTimeout = 30.0;

    /// The socket path from the environment or the user's home, worked out on
    /// first use and then reused for the life of the process.
    static const std::string& defaultSocketPath();

    using EventHandler = std::function<void(MCPBridgeEvent)>;

    /// Makes no system call: the first `send` connects.
    HostClient(boost::asio::any_io_executor executor, Configuration configuration, Logger logger);
    /// Closes the connection; requests still waiting fail as on a closed connection.
    ~HostClient();
    HostClient(const HostClient&) = delete;
    HostClient& operator=(const HostClient&) = delete;

    /// Writes the request and waits for the response with the same identifier,
    /// whatever it holds. Throws `HostClientError` when connecting or writing
    /// fails, when no response comes within the method's timeout (see
    /// `hierarchyRequestTimeout`; a configured timeout of zero, below zero or
    /// NaN waits without limit), or when the connection ends first; an
    /// encoding error of the request is thrown as is.
    boost::asio::awaitable<MCPBridgeResponse> send(MCPBridgeRequest request);

    /// Puts `handler` in place of the current one; an empty function removes
    /// it. Each event is handed over in a task of its own, to the handler that
    /// was installed when the event was read; without one, events are dropped.
    void setEventHandler(EventHandler handler);

    /// The executor the client runs on, for work that must share its thread.
    [[nodiscard]] boost::asio::any_io_executor executor() const;

private:
    class State;
    std::shared_ptr<State> state_;
};

} // namespace ombrix
