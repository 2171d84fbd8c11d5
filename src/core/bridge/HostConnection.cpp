/*
 * Opens a local stream socket, connects to the host's path in a background coroutine, then writes
 * queued frames one at a time and reads lines through a LineSplitter, reporting each outcome to
 * the listener. Every coroutine holds a shared_ptr to the connection, so the object outlives its
 * owner's reference until they finish. A null listener_ also marks the connection as closed: each
 * coroutine checks it after every await and after every listener call, since a callback may itself
 * call close. writerRunning_ keeps a second writer from starting while one is active.
 */
#include "core/bridge/HostConnection.h"

#include "core/bridge/HostClientError.h"
#include "core/bridge/HostClientMessages.h"
#include "core/errors/DescribedError.h"
#include "core/io/LineSplitter.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <exception>
#include <string>

namespace ombrix {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Large reads keep a multi-megabyte line to a few hundred wake-ups.
constexpr std::size_t readChunkSize = 64 * 1024;

} // namespace

// The socket is opened here so that a creation failure throws to the caller; a failure to connect
// arrives later through connectFailed.
std::shared_ptr<HostConnection> HostConnection::open(const asio::any_io_executor& executor, const std::string& path,
                                                     std::size_t maximumLineLength, HostConnectionListener& listener) {
    Socket socket(executor);
    error_code error;
    socket.open(asio::local::stream_protocol(), error);
    if (error) throw HostClientError(hostclient::socketCreationFailed(error.value()));

    std::shared_ptr<HostConnection> connection(new HostConnection(std::move(socket), maximumLineLength, listener));
    // Set before connecting so that frames queued meanwhile do not spawn a writer;
    // connectThenWrite drains them once connected.
    connection->writerRunning_ = true;
    asio::co_spawn(executor, connectThenWrite(connection, path), asio::detached);
    return connection;
}

HostConnection::HostConnection(Socket socket, std::size_t maximumLineLength, HostConnectionListener& listener)
    : socket_(std::move(socket)), maximumLineLength_(maximumLineLength), listener_(&listener) {}

HostConnection::~HostConnection() { close(); }

void HostConnection::enqueueFrame(std::string identifier, std::string frame) {
    // After close, new frames are dropped.
    if (listener_ == nullptr) return;
    queue_.push_back({std::move(identifier), std::move(frame)});
    // Otherwise the running writer, or connectThenWrite after connecting, picks the frame up from
    // the queue.
    if (connected_ && !writerRunning_) startWriter();
}

bool HostConnection::isWriting(std::string_view identifier) const {
    return writingIdentifier_.has_value() && *writingIdentifier_ == identifier;
}

// Closing the socket makes pending async operations complete with errors; the coroutines then find
// listener_ null and return without reporting.
void HostConnection::close() {
    listener_ = nullptr;
    queue_.clear();
    error_code ignored;
    socket_.close(ignored);
}

void HostConnection::startWriter() {
    writerRunning_ = true;
    asio::co_spawn(socket_.get_executor(), writeQueuedFrames(shared_from_this()), asio::detached);
}

asio::awaitable<void> HostConnection::connectThenWrite(std::shared_ptr<HostConnection> self, std::string path) {
    error_code error;
    co_await self->socket_.async_connect(asio::local::stream_protocol::endpoint(path),
                                         asio::redirect_error(asio::use_awaitable, error));
    // Closed while connecting: report nothing.
    if (self->listener_ == nullptr) co_return;
    if (error) {
        self->listener_->connectFailed(error.value());
        co_return;
    }
    self->connected_ = true;
    self->listener_->connectionOpened();
    // The connectionOpened callback may have closed the connection.
    if (self->listener_ == nullptr) co_return;
    // The reader runs as its own coroutine so reads and writes proceed at once; this coroutine
    // goes on as the first writer.
    asio::co_spawn(self->socket_.get_executor(), readLines(self), asio::detached);
    co_await writeQueuedFrames(self);
}

asio::awaitable<void> HostConnection::writeQueuedFrames(std::shared_ptr<HostConnection> self) {
    // The only writer of this connection: frames leave one after another,
    // each whole, so two frames never interleave on the socket.
    while (self->listener_ != nullptr && !self->queue_.empty()) {
        OutgoingFrame frame = std::move(self->queue_.front());
        self->queue_.pop_front();
        // The request ended (timed out while queued), so its frame is not sent.
        if (!self->listener_->isWaiting(frame.identifier)) continue;

        // Lets the owner ask isWriting for this identifier while the write is in flight.
        self->writingIdentifier_ = frame.identifier;
        error_code error;
        co_await asio::async_write(self->socket_, asio::buffer(frame.bytes),
                                   asio::redirect_error(asio::use_awaitable, error));
        self->writingIdentifier_.reset();
        if (self->listener_ == nullptr) co_return;
        if (error) {
            self->listener_->writeFailed(frame.identifier, error.value());
            co_return;
        }
    }
    // Cleared only once the queue is empty, so enqueueFrame starts a new writer for the next
    // frame.
    self->writerRunning_ = false;
}

asio::awaitable<void> HostConnection::readLines(std::shared_ptr<HostConnection> self) {
    // The reader runs detached: a failure that escaped it would end it in
    // silence and leave the connection open with nobody reading it. Every way
    // out is reported, so the owner can close the connection.
    std::string failure;
    try {
        co_await readUntilEnd(self);
        co_return;
    } catch (const std::exception& error) {
        failure = descriptionOf(error);
    } catch (...) {
        failure = "unknown exception";
    }
    if (self->listener_ != nullptr) self->listener_->readingStopped(failure);
}

asio::awaitable<void> HostConnection::readUntilEnd(std::shared_ptr<HostConnection> self) {
    LineSplitter lines(self->maximumLineLength_);
    for (;;) {
        const std::span<char> space = lines.prepare(readChunkSize);
        error_code error;
        const std::size_t count = co_await self->socket_.async_read_some(
            asio::buffer(space.data(), space.size()), asio::redirect_error(asio::use_awaitable, error));
        // Committed before the error check; on an error the count is typically zero, so nothing
        // stray is kept.
        lines.commit(count);
        if (self->listener_ == nullptr) co_return;
        // An unfinished last line is not delivered; finalLine is never called here.
        if (error == asio::error::eof) {
            self->listener_->peerClosed();
            co_return;
        }
        if (error) {
            self->listener_->readFailed(error.value());
            co_return;
        }
        while (const std::optional<LineSplitter::Line> line = lines.nextLine()) {
            if (line->tooLong) {
                // A too-long line ends reading for good.
                self->listener_->lineTooLong(self->maximumLineLength_);
                co_return;
            }
            // Empty lines, such as those between two line feeds, are skipped.
            if (line->text.empty()) continue;
            self->listener_->lineReceived(line->text);
            // lineReceived may have closed the connection; the view into the splitter must not be
            // used after this.
            if (self->listener_ == nullptr) co_return;
        }
    }
}

} // namespace ombrix
