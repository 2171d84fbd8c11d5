/*
 * Runs the fake host on one io_context thread, where an accept loop starts one reader coroutine
 * per connection and, on demand, one writer coroutine that drains that connection's queue of
 * outputs. Each complete line a reader takes is parsed, recorded, matched to a scripted reply
 * (one-time replies first, then standing ones, then `{}`) and queued, at once or after the reply's
 * delay. State read by the test thread (frames and connection counts) lives under `mutex_`, and
 * every change notifies `changed_` so the waiting methods wake. All other state belongs to the
 * host thread, so callers reach the host-thread methods through `onHostThread`.
 */
#include "support/TestHostServer.h"

#include "core/io/LineSplitter.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <stdexcept>

namespace ombrix::testSupport {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Long enough that the client reads each of a reply's writes on its own.
constexpr std::chrono::milliseconds pauseBetweenWrites{10};

} // namespace

// The work guard keeps `run` from returning while nothing is pending yet, which is the case before
// `listen`. The thread starts only after every member is built.
TestHost::Server::Server(std::string socketPath, bool recordFrames, std::function<void(const JsonValue&)> onFrame)
    : work_(context_.get_executor()), socketPath_(std::move(socketPath)), recordFrames_(recordFrames),
      onFrame_(std::move(onFrame)), resumed_(context_) {
    thread_ = std::thread([this] { context_.run(); });
}

// `stop` makes `run` return despite the work guard, so suspended coroutines are abandoned rather
// than finished, and `join` then waits for the thread to leave `run`.
TestHost::Server::~Server() {
    context_.stop();
    thread_.join();
}

// --- Host thread ------------------------------------------------------------

void TestHost::Server::listen() {
    // A second call does nothing, so tests may call `listen` even when the options already
    // listened.
    if (acceptor_) return;
    acceptor_.emplace(context_, asio::local::stream_protocol::endpoint(socketPath_));
    asio::co_spawn(context_, acceptConnections(), asio::detached);
}

// A later standing reply for the same method replaces the earlier one.
void TestHost::Server::setStandingReply(const std::string& method, HostReply reply) {
    standingReplies_.insert_or_assign(method, std::move(reply));
}

// One-time replies queue per method and are used first in, first out, ahead of the standing reply.
void TestHost::Server::addOneTimeReply(const std::string& method, HostReply reply) {
    oneTimeReplies_[method].push_back(std::move(reply));
}

void TestHost::Server::writeToNewest(std::vector<std::string> writes, bool closeAfterwards) {
    enqueue(newestOpenConnection(), Output{std::move(writes), closeAfterwards});
}

void TestHost::Server::refuseFurtherDataOnNewest() {
    const ConnectionPointer connection = newestOpenConnection();
    // The flag is set before the shutdown so that the read error it causes does not make the
    // reader close the connection.
    connection->readingRefused = true;
    connection->socket.shutdown(Socket::shutdown_receive);
}

// Moving the expiry cancels every pending wait on `resumed_`. Since the new expiry is the far
// future, a reader that stalls again waits until the next `setStalled`.
void TestHost::Server::setStalled(bool stalled) {
    stalled_ = stalled;
    // Wakes every stalled reader; each looks at the flag again.
    resumed_.expires_at(asio::steady_timer::time_point::max());
}

std::size_t TestHost::Server::unreadByteCountOnNewest() const { return newestOpenConnection()->socket.available(); }

asio::awaitable<void> TestHost::Server::acceptConnections() {
    for (;;) {
        error_code error;
        // This fails once the acceptor is closed or the context stops, which ends the loop.
        Socket socket = co_await acceptor_->async_accept(asio::redirect_error(asio::use_awaitable, error));
        if (error) co_return;
        const auto connection = std::make_shared<Connection>(std::move(socket));
        // Closed connections are never removed, so "newest" always means the last one accepted.
        connections_.push_back(connection);
        {
            const std::lock_guard lock(mutex_);
            ++connectionCount_;
        }
        changed_.notify_all();
        asio::co_spawn(context_, readRequests(connection), asio::detached);
    }
}

asio::awaitable<void> TestHost::Server::readRequests(ConnectionPointer connection) {
    LineSplitter buffer;
    for (;;) {
        while (stalled_ && connection->open) {
            error_code woken;
            co_await resumed_.async_wait(asio::redirect_error(asio::use_awaitable, woken));
        }
        if (!connection->open) co_return;
        // Wait for bytes without taking them, so that a stall that begins
        // meanwhile leaves them unread in the socket.
        error_code error;
        co_await connection->socket.async_wait(Socket::wait_read, asio::redirect_error(asio::use_awaitable, error));
        if (!connection->open) co_return;
        // The bytes stay in the socket, so `unreadByteCount` sees them, and the loop goes back to
        // the stall wait.
        if (stalled_ && !error) continue;

        std::size_t count = 0;
        if (!error) {
            // `read_some` is synchronous, but it follows a readiness wait, so the data are already
            // there.
            const std::span<char> space = buffer.prepare(64 * 1024);
            count = connection->socket.read_some(asio::buffer(space.data(), space.size()), error);
            buffer.commit(count);
        }
        // End of stream arrives here as an error too.
        if (error) {
            // The client went away, or the test refused further data on purpose
            // and the client must not learn of it by a close.
            if (!connection->readingRefused) close(*connection);
            co_return;
        }
        // An incomplete last line stays in the splitter until a later read completes it.
        while (const std::optional<LineSplitter::Line> line = buffer.nextLine()) {
            if (!line->text.empty()) handleLine(connection, line->text);
        }
    }
}

void TestHost::Server::handleLine(const ConnectionPointer& connection, std::string_view line) {
    JsonValue frame;
    try {
        frame = parseJson(line);
    } catch (const DecodingError&) {
        // A non-JSON line still gets a reply. Its identifier and method are both "", so, for
        // example, garbage is answered by a reply scripted for method "" or else by `{}` with an
        // empty id.
        frame = JsonValue::string(std::string(line));
    }
    const std::string identifier = identifierOf(frame);
    const HostReply reply = replyFor(methodOf(frame)).resolvedFor(identifier);
    // The frame is recorded before its reply is queued, so a client that has seen a reply finds
    // the request already in `receivedFrames`.
    record(std::move(frame));

    Output output{reply.writesFor(identifier), reply.closesAfterwards()};
    // A delayed reply is queued from its own coroutine, so a later request without delay can be
    // answered first.
    if (reply.delay() > std::chrono::milliseconds::zero()) {
        asio::co_spawn(context_, replyLater(connection, reply.delay(), std::move(output)), asio::detached);
    } else {
        enqueue(connection, std::move(output));
    }
}

// For example, two `onNextRequest` replies and one `onMethod` reply for "ping" answer the first
// two pings with the queued ones and every ping after that with the standing one, which is copied
// each time.
HostReply TestHost::Server::replyFor(const std::string& method) {
    if (auto once = oneTimeReplies_.find(method); once != oneTimeReplies_.end() && !once->second.empty()) {
        HostReply reply = std::move(once->second.front());
        once->second.pop_front();
        return reply;
    }
    if (auto standing = standingReplies_.find(method); standing != standingReplies_.end()) return standing->second;
    return HostReply::result(JsonValue::object(JsonObject{}));
}

asio::awaitable<void> TestHost::Server::replyLater(ConnectionPointer connection, std::chrono::milliseconds delay,
                                                   Output output) {
    asio::steady_timer timer(context_, delay);
    co_await timer.async_wait(asio::use_awaitable);
    // If the connection closed during the delay, `enqueue` drops the output.
    enqueue(connection, std::move(output));
}

void TestHost::Server::enqueue(const ConnectionPointer& connection, Output output) {
    if (!connection->open) return;
    if (output.writes.empty() && !output.closeAfterwards) return;
    connection->queue.push_back(std::move(output));
    // Only one writer runs per connection, so the writes of two outputs never interleave.
    if (connection->writerRunning) return;
    connection->writerRunning = true;
    asio::co_spawn(context_, writeQueued(connection), asio::detached);
}

asio::awaitable<void> TestHost::Server::writeQueued(ConnectionPointer connection) {
    // A close clears the queue and ends this loop. The pause separates writes within one output,
    // not one output from the next.
    while (connection->open && !connection->queue.empty()) {
        Output output = std::move(connection->queue.front());
        connection->queue.pop_front();
        for (std::size_t index = 0; index < output.writes.size() && connection->open; ++index) {
            if (index > 0) {
                asio::steady_timer pause(context_, pauseBetweenWrites);
                co_await pause.async_wait(asio::use_awaitable);
            }
            error_code error;
            co_await asio::async_write(connection->socket, asio::buffer(output.writes[index]),
                                       asio::redirect_error(asio::use_awaitable, error));
            // After a failed write `open` is false, so the remaining writes of this output are
            // skipped.
            if (error) close(*connection);
        }
        if (output.closeAfterwards) close(*connection);
    }
    connection->writerRunning = false;
}

void TestHost::Server::close(Connection& connection) {
    // Closing twice is harmless: the count grows only on the first close, while shutdown and close
    // errors are ignored.
    const bool wasOpen = connection.open;
    connection.open = false;
    connection.queue.clear();
    error_code ignored;
    connection.socket.shutdown(Socket::shutdown_both, ignored);
    connection.socket.close(ignored);
    if (!wasOpen) return;
    {
        const std::lock_guard lock(mutex_);
        ++closedConnectionCount_;
    }
    changed_.notify_all();
}

TestHost::Server::ConnectionPointer TestHost::Server::newestOpenConnection() const {
    // This throws when the newest connection is closed, even if an older one is still open.
    if (connections_.empty() || !connections_.back()->open) {
        throw std::runtime_error("the test host has no open connection");
    }
    return connections_.back();
}

void TestHost::Server::record(JsonValue frame) {
    // The callback runs on the host thread, outside the lock, for every frame, even when frames
    // are not being kept.
    if (onFrame_) onFrame_(frame);
    if (!recordFrames_) return;
    {
        const std::lock_guard lock(mutex_);
        frames_.push_back(std::move(frame));
    }
    changed_.notify_all();
}

// --- Any thread -------------------------------------------------------------

std::vector<JsonValue> TestHost::Server::receivedFrames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

bool TestHost::Server::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // With a predicate, `wait_for` returns the predicate's value at the timeout, so a count
    // already reached returns true at once.
    return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::size_t TestHost::Server::connectionCount() const {
    const std::lock_guard lock(mutex_);
    return connectionCount_;
}

bool TestHost::Server::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connectionCount_ >= count; });
}

std::size_t TestHost::Server::closedConnectionCount() const {
    const std::lock_guard lock(mutex_);
    return closedConnectionCount_;
}

bool TestHost::Server::waitForClosedConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closedConnectionCount_ >= count; });
}

} // namespace ombrix::testSupport
