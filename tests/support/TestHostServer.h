// The host-thread half of the test host: the listening socket, one reader and
// one writer per accepted connection, the scripted replies and the record of
// received frames. `TestHost` is its thread-safe face.
#pragma once

#include "support/TestHost.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <future>
#include <map>
#include <thread>

namespace ombrix::testSupport {

class TestHost::Server {
public:
    Server(std::string socketPath, bool recordFrames, std::function<void(const JsonValue&)> onFrame);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Runs `action` on the host thread and waits for it; its exception is rethrown here.
    template <typename Action> void onHostThread(Action action) {
        std::promise<void> done;
        boost::asio::post(context_, [&] {
            try {
                action();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        done.get_future().get();
    }

    // Host thread only.
    void listen();
    void setStandingReply(const std::string& method, HostReply reply);
    void addOneTimeReply(const std::string& method, HostReply reply);
    void writeToNewest(std::vector<std::string> writes, bool closeAfterwards);
    void refuseFurtherDataOnNewest();
    void setStalled(bool stalled);
    [[nodiscard]] std::size_t unreadByteCountOnNewest() const;

    // Any thread.
    [[nodiscard]] std::vector<JsonValue> receivedFrames() const;
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    [[nodiscard]] std::size_t connectionCount() const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    [[nodiscard]] std::size_t closedConnectionCount() const;
    bool waitForClosedConnections(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    using Socket = boost::asio::local::stream_protocol::socket;

    // Writes that belong together; the connection's writer never mixes two.
    struct Output {
        std::vector<std::string> writes;
        bool closeAfterwards = false;
    };

    struct Connection {
        explicit Connection(Socket connected) : socket(std::move(connected)) {}
        Socket socket;
        std::deque<Output> queue;
        bool writerRunning = false;
        bool open = true;
        bool readingRefused = false;
    };
    using ConnectionPointer = std::shared_ptr<Connection>;

    boost::asio::awaitable<void> acceptConnections();
    boost::asio::awaitable<void> readRequests(ConnectionPointer connection);
    boost::asio::awaitable<void> writeQueued(ConnectionPointer connection);
    boost::asio::awaitable<void> replyLater(ConnectionPointer connection, std::chrono::milliseconds delay,
                                            Output output);
    void handleLine(const ConnectionPointer& connection, std::string_view line);
    HostReply replyFor(const std::string& method);
    void enqueue(const ConnectionPointer& connection, Output output);
    void close(Connection& connection);
    ConnectionPointer newestOpenConnection() const;
    void record(JsonValue frame);

    // Declared first so it is destroyed last, after everything that uses it.
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::string socketPath_;
    bool recordFrames_;
    std::function<void(const JsonValue&)> onFrame_;

    // Touched on the host thread only.
    std::optional<boost::asio::local::stream_protocol::acceptor> acceptor_;
    std::vector<ConnectionPointer> connections_;
    std::map<std::string, HostReply> standingReplies_;
    std::map<std::string, std::deque<HostReply>> oneTimeReplies_;
    bool stalled_ = false;
    boost::asio::steady_timer resumed_;

    // Shared with the test thread.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<JsonValue> frames_;
    std::size_t connectionCount_ = 0;
    std::size_t closedConnectionCount_ = 0;

    std::thread thread_;
};

} // namespace ombrix::testSupport
