// A fake of the host inspector application: a real Unix-domain socket server
// on a temporary path, run on a thread of its own so that both an in-process
// host client and the server binary in a child process can talk to it. Tests
// script its answers per bridge method, make it misbehave (split or merged
// writes, garbage, closing mid-line, not reading), push events, and inspect
// every frame it received. Every public member may be called from any thread.
#pragma once

#include "core/json/JsonValue.h"
#include "support/HangGuard.h"
#include "support/TemporaryDirectory.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::testSupport {

/// What the test host does with one request.
class HostReply {
public:
    /// The bytes to write for a request with this identifier; each string is
    /// written on its own, with a short pause before the next.
    using RawWrites = std::function<std::vector<std::string>(const std::string& identifier)>;

    /// A response carrying `result`.
    static HostReply result(JsonValue result);
    /// A response carrying an error payload.
    static HostReply error(std::string code, std::string message);
    /// No response at all.
    static HostReply none();
    /// Exactly these bytes.
    static HostReply raw(RawWrites writes);
    /// A reply made afresh for every request, from its identifier: for tests
    /// that decide each request's fate as they go (a soak, say), closing
    /// included, which a fixed reply cannot vary.
    static HostReply choosing(std::function<HostReply(const std::string& identifier)> choose);

    /// The reply that stands for a request with `identifier`: the chosen one
    /// for a choosing reply, else this one.
    [[nodiscard]] HostReply resolvedFor(const std::string& identifier) const;

    /// The same reply, sent `delay` after the request arrived.
    [[nodiscard]] HostReply after(std::chrono::milliseconds delay) &&;
    /// The same reply, then the connection is closed.
    [[nodiscard]] HostReply thenClose() &&;

    /// The writes for a request with `identifier`.
    [[nodiscard]] std::vector<std::string> writesFor(const std::string& identifier) const;
    [[nodiscard]] std::chrono::milliseconds delay() const { return delay_; }
    [[nodiscard]] bool closesAfterwards() const { return closeAfterwards_; }

private:
    explicit HostReply(RawWrites writes) : writes_(std::move(writes)) {}

    RawWrites writes_;
    std::function<HostReply(const std::string&)> choose_{};
    std::chrono::milliseconds delay_{0};
    bool closeAfterwards_ = false;
};

class TestHost {
public:
    struct Options {
        /// The socket's file name inside the host's temporary directory.
        std::string socketFileName = "host.sock";
        /// When not empty, the whole socket path instead (left in place afterwards).
        std::string socketPath{};
        /// Whether to listen from the start (else call `listen`).
        bool listen = true;
        /// Whether to keep every received frame (benchmarks turn this off).
        bool recordFrames = true;
        /// Called on the host thread with every frame received, kept or not.
        std::function<void(const JsonValue& frame)> onFrame{};
    };

    TestHost();
    explicit TestHost(Options options);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    [[nodiscard]] const std::string& socketPath() const { return socketPath_; }

    /// Starts listening on the socket path.
    void listen();

    /// Answers every later request of `method` this way. Methods without a
    /// reply of their own get a result of `{}`.
    void onMethod(const std::string& method, HostReply reply);
    /// Answers only the next request of `method` this way, ahead of `onMethod`.
    void onNextRequest(const std::string& method, HostReply reply);

    // The following act on the newest connection and throw when there is none.
    // Writes and closing happen in the order they were asked for.

    /// Writes each string on its own, with a short pause between them.
    void write(std::vector<std::string> writes);
    /// Writes an event frame.
    void pushEvent(const std::string& topic, std::optional<JsonObject> payload = std::nullopt);
    /// Writes a response frame with a result, for a request answered by hand.
    void respond(const std::string& identifier, JsonValue result);
    /// Closes the connection once everything asked to be written before is written.
    void closeConnection();
    /// Shuts the connection down for reading: the client's next write fails
    /// with a broken pipe while nothing tells it the host has gone.
    void refuseFurtherData();

    /// Stops reading from every connection (new ones included) until resumed.
    void stallReading();
    void resumeReading();

    /// Every frame received so far, in order, parsed; a line that is not
    /// JSON is kept as a string value holding the line.
    [[nodiscard]] std::vector<JsonValue> receivedFrames() const;
    /// Waits until at least `count` frames have arrived; false on timeout.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout = hangGuard) const;
    /// How many connections have been accepted so far.
    [[nodiscard]] std::size_t connectionCount() const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout = hangGuard) const;
    /// How many connections the host has closed so far, by its own doing or
    /// after the client went away.
    [[nodiscard]] std::size_t closedConnectionCount() const;
    /// Waits until at least `count` connections are closed: `closeConnection`
    /// only asks for a close, which happens on the host thread afterwards.
    bool waitForClosedConnections(std::size_t count, std::chrono::milliseconds timeout = hangGuard) const;
    /// How many bytes wait unread on the newest connection: while reading is
    /// stalled, what the client has written meanwhile.
    [[nodiscard]] std::size_t unreadByteCount() const;

    /// Text of a response frame with a result (line feed included).
    static std::string responseLine(const std::string& identifier, const JsonValue& result);
    /// Text of a response frame with an error payload (line feed included).
    static std::string errorLine(const std::string& identifier, const std::string& code, const std::string& message);
    /// Text of an event frame (line feed included).
    static std::string eventLine(const std::string& topic, const std::optional<JsonObject>& payload);
    /// The "id" and "method" members of a received request frame ("" when missing).
    static std::string identifierOf(const JsonValue& frame);
    static std::string methodOf(const JsonValue& frame);

private:
    class Server; // the part that lives on the host thread

    TemporaryDirectory directory_;
    std::string socketPath_;
    std::unique_ptr<Server> server_;
};

} // namespace ombrix::testSupport
