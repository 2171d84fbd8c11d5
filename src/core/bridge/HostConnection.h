// One connection to the host's bridge socket: connecting, writing queued
// frames whole and in order, and reading lines until the connection ends. What
// the lines mean, and what becomes of requests, is the host client's business.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// What a connection reports to its owner, always on the owner's executor.
/// Once the owner has called `HostConnection::close`, nothing more is reported.
class HostConnectionListener {
public:
    virtual ~HostConnectionListener() = default;

    virtual void connectionOpened() = 0;
    virtual void connectFailed(int errorNumber) = 0;
    /// One complete line that is not empty, without its line feed.
    virtual void lineReceived(std::string_view line) = 0;
    virtual void peerClosed() = 0;
    virtual void readFailed(int errorNumber) = 0;
    /// A line passed `maximumLineLength` bytes; nothing more is read.
    virtual void lineTooLong(std::size_t maximumLineLength) = 0;
    /// Reading or handling a line failed with `description` (no memory for a
    /// huge frame, say); nothing more is read.
    virtual void readingStopped(std::string_view description) = 0;
    /// The frame of `identifier` could not be written whole.
    virtual void writeFailed(const std::string& identifier, int errorNumber) = 0;
    /// Whether the request behind a queued frame still waits. A frame whose
    /// request has already ended (timed out while queued) is not written.
    [[nodiscard]] virtual bool isWaiting(const std::string& identifier) const = 0;
};

class HostConnection : public std::enable_shared_from_this<HostConnection> {
public:
    /// Creates the socket and starts connecting to `path` in the background;
    /// frames queued meanwhile go out once connected. Lines longer than
    /// `maximumLineLength` bytes end the reading. Throws `HostClientError`
    /// when the socket cannot be created. `listener` must outlive the
    /// connection or close it first.
    static std::shared_ptr<HostConnection> open(const boost::asio::any_io_executor& executor, const std::string& path,
                                                std::size_t maximumLineLength, HostConnectionListener& listener);

    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;
    ~HostConnection();

    /// Queues one whole frame (line feed included) written for request `identifier`.
    void enqueueFrame(std::string identifier, std::string frame);

    /// Whether the frame of `identifier` is being written at this moment.
    [[nodiscard]] bool isWriting(std::string_view identifier) const;

    /// Ends the connection at once: pending reads and writes stop, queued frames
    /// are dropped, and the listener hears nothing more.
    void close();

private:
    using Socket = boost::asio::local::stream_protocol::socket;

    struct OutgoingFrame {
        std::string identifier;
        std::string bytes;
    };

    HostConnection(Socket socket, std::size_t maximumLineLength, HostConnectionListener& listener);

    static boost::asio::awaitable<void> connectThenWrite(std::shared_ptr<HostConnection> self, std::string path);
    static boost::asio::awaitable<void> writeQueuedFrames(std::shared_ptr<HostConnection> self);
    static boost::asio::awaitable<void> readLines(std::shared_ptr<HostConnection> self);
    static boost::asio::awaitable<void> readUntilEnd(std::shared_ptr<HostConnection> self);
    void startWriter();

    Socket socket_;
    std::size_t maximumLineLength_;
    HostConnectionListener* listener_; // null once closed
    std::deque<OutgoingFrame> queue_;
    std::optional<std::string> writingIdentifier_;
    bool connected_ = false;
    bool writerRunning_ = false;
};

} // namespace ombrix
