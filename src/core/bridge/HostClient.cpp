#include "core/bridge/HostClient.h"

#include "core/bridge/ContinuousTimer.h"
#include "core/bridge/HostClientError.h"
#include "core/bridge/HostClientMessages.h"
#include "core/bridge/HostConnection.h"
#include "core/bridge/SocketLocation.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <exception>
#include <unordered_map>

namespace ombrix {

namespace asio = boost::asio;

namespace {

// The kernel's sun_path limit on macOS; kept on every platform.
constexpr std::size_t socketPathLimit = 104;

// Longer timeouts than this are treated as none: they could not elapse anyway
// and would overflow the clock's arithmetic.
constexpr double longestTimerSeconds = 1e9;

constexpr const char* logModule = "ombrix_core";

// The methods that make the host walk or render a whole tree.
bool isSlowMethod(std::string_view method) {
    return method == "details.read" || method == "screenshot.read" || method == "hierarchy.refresh";
}

using ResponseSignature = void(std::exception_ptr, MCPBridgeResponse);
using ResponseHandler = asio::any_completion_handler<ResponseSignature>;

} // namespace

// Everything the client owns. Shared so that request timers can refer to it
// weakly and do nothing once it is gone.
class HostClient::State final : public HostConnectionListener, public std::enable_shared_from_this<State> {
public:
    State(asio::any_io_executor executor, Configuration configuration, Logger logger)
        : executor_(std::move(executor)), configuration_(std::move(configuration)),
          logger_(logger.withModule(logModule)) {}
    ~State() override {
        if (connection_) connection_->close();
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    static asio::awaitable<MCPBridgeResponse> send(std::shared_ptr<State> self, MCPBridgeRequest request);
    void setEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }
    [[nodiscard]] const asio::any_io_executor& executor() const { return executor_; }
    void shutDown();

private:
    // One request waiting for its response.
    struct PendingRequest {
        ResponseHandler handler;
        std::unique_ptr<ContinuousTimer> timer; // null when the request waits without limit
        double timeoutSeconds = 0;
        std::uint64_t serial = 0; // tells a stale timer from one of a later request with the same identifier
    };

    void ensureConnected();
    void registerRequest(const std::string& identifier, ResponseHandler handler, double timeoutSeconds);
    void expireRequest(const std::string& identifier, std::uint64_t serial);
    std::optional<PendingRequest> takePending(const std::string& identifier);
    void resume(ResponseHandler handler, std::exception_ptr error, MCPBridgeResponse response);
    void fail(ResponseHandler handler, const std::string& message);
    void closeConnection(const std::string& message);
    void invalidatePending(const std::string& message);
    void dispatchResponse(const JsonValue& frame);
    void dispatchEvent(const JsonValue& frame);

    // HostConnectionListener
    void connectionOpened() override;
    void connectFailed(int errorNumber) override;
    void lineReceived(std::string_view line) override;
    void peerClosed() override;
    void readFailed(int errorNumber) override;
    void lineTooLong(std::size_t maximumLineLength) override;
    void readingStopped(std::string_view description) override;
    void writeFailed(const std::string& identifier, int errorNumber) override;
    [[nodiscard]] bool isWaiting(const std::string& identifier) const override { return pending_.contains(identifier); }

    asio::any_io_executor executor_;
    Configuration configuration_;
    Logger logger_;
    std::shared_ptr<HostConnection> connection_; // null while not connected
    std::unordered_map<std::string, PendingRequest> pending_;
    std::uint64_t nextSerial_ = 0;
    EventHandler eventHandler_;
};

// --- Requests ---------------------------------------------------------------

asio::awaitable<MCPBridgeResponse> HostClient::State::send(std::shared_ptr<State> self, MCPBridgeRequest request) {
    // Connecting comes first: a refused socket path outranks a request that
    // cannot be encoded.
    self->ensureConnected();
    std::string frame = encodeRequestFrame(request);
    frame.push_back('\n');
    const double timeoutSeconds =
        isSlowMethod(request.method) ? hierarchyRequestTimeout : self->configuration_.requestTimeout;

    // Registered before the frame is queued, so a response can never arrive
    // for a request the client does not know yet.
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), ResponseSignature>(
        [&](auto handler) {
            if (self->pending_.contains(request.identifier)) {
                self->fail(std::move(handler), hostclient::duplicateRequestIdentifier(request.identifier));
                return;
            }
            self->registerRequest(request.identifier, std::move(handler), timeoutSeconds);
            self->connection_->enqueueFrame(request.identifier, std::move(frame));
        },
        asio::use_awaitable);
}

void HostClient::State::ensureConnected() {
    if (connection_) return;
    const std::string& path = configuration_.socketPath;
    if (path.size() >= socketPathLimit) throw HostClientError(hostclient::socketPathTooLong(path));
    connection_ = HostConnection::open(executor_, path, configuration_.maximumFrameLength, *this);
}

void HostClient::State::registerRequest(const std::string& identifier, ResponseHandler handler, double timeoutSeconds) {
    PendingRequest request{std::move(handler), nullptr, timeoutSeconds, ++nextSerial_};
    // The timer bounds the whole wait, connecting and writing included, so a
    // host that accepts but never reads cannot hold a request forever.
    if (timeoutSeconds > 0 && timeoutSeconds < longestTimerSeconds) {
        request.timer = std::make_unique<ContinuousTimer>(executor_);
        request.timer->expires_after(
            std::chrono::duration_cast<ContinuousClock::duration>(std::chrono::duration<double>(timeoutSeconds)));
        request.timer->async_wait(
            [weakSelf = weak_from_this(), identifier, serial = request.serial](const boost::system::error_code& error) {
                if (error) return;
                if (const std::shared_ptr<State> self = weakSelf.lock()) self->expireRequest(identifier, serial);
            });
    }
    pending_.emplace(identifier, std::move(request));
}

void HostClient::State::expireRequest(const std::string& identifier, std::uint64_t serial) {
    const auto entry = pending_.find(identifier);
    if (entry == pending_.end() || entry->second.serial != serial) return;
    std::optional<PendingRequest> request = takePending(identifier);
    logger_.error(hostclient::requestTimedOutLog(identifier, request->timeoutSeconds));
    fail(std::move(request->handler), hostclient::requestTimedOut(request->timeoutSeconds));

    // A frame cut off mid-write would corrupt whatever follows it on the
    // socket: start the next request on a fresh connection instead.
    if (connection_ && connection_->isWriting(identifier)) closeConnection(hostclient::connectionClosed());
}

std::optional<HostClient::State::PendingRequest> HostClient::State::takePending(const std::string& identifier) {
    const auto entry = pending_.find(identifier);
    if (entry == pending_.end()) return std::nullopt;
    // Move-constructed out, never move-assigned: Asio 1.81's completion
    // handler does not survive move assignment.
    std::optional<PendingRequest> request(std::move(entry->second));
    pending_.erase(entry);
    return request;
}

void HostClient::State::resume(ResponseHandler handler, std::exception_ptr error, MCPBridgeResponse response) {
    // Posted, so the caller continues after the current step, never inside it.
    asio::post(executor_, [handler = std::move(handler), error, response = std::move(response)]() mutable {
        std::move(handler)(error, std::move(response));
    });
}

void HostClient::State::fail(ResponseHandler handler, const std::string& message) {
    resume(std::move(handler), std::make_exception_ptr(HostClientError(message)), MCPBridgeResponse{});
}

// --- The connection ---------------------------------------------------------

void HostClient::State::closeConnection(const std::string& message) {
    if (const std::shared_ptr<HostConnection> connection = std::move(connection_)) connection->close();
    connection_.reset();
    invalidatePending(message);
}

void HostClient::State::invalidatePending(const std::string& message) {
    std::unordered_map<std::string, PendingRequest> waiting(std::move(pending_));
    pending_.clear();
    for (auto& [identifier, request] : waiting) fail(std::move(request.handler), message);
}

void HostClient::State::shutDown() {
    eventHandler_ = nullptr;
    closeConnection(hostclient::connectionClosed());
}

void HostClient::State::connectionOpened() { logger_.info(hostclient::connectedLog(configuration_.socketPath)); }

void HostClient::State::connectFailed(int errorNumber) {
    // Every waiting request asked for this connection; each fails as its own
    // connect attempt would have.
    closeConnection(hostclient::connectFailed(errorNumber));
}

void HostClient::State::peerClosed() {
    logger_.info(hostclient::peerClosedLog());
    closeConnection(hostclient::connectionClosed());
}

void HostClient::State::readFailed(int errorNumber) {
    logger_.error(hostclient::readFailedLog(errorNumber));
    closeConnection(hostclient::readFailed(errorNumber));
}

void HostClient::State::lineTooLong(std::size_t maximumLineLength) {
    logger_.error(hostclient::frameTooLongLog(maximumLineLength));
    closeConnection(hostclient::connectionClosed());
}

void HostClient::State::readingStopped(std::string_view description) {
    logger_.error(hostclient::readingStoppedLog(description));
    closeConnection(hostclient::connectionClosed());
}

void HostClient::State::writeFailed(const std::string& identifier, int errorNumber) {
    if (std::optional<PendingRequest> request = takePending(identifier)) {
        fail(std::move(request->handler), hostclient::writeFailed(errorNumber));
    }
    // Part of the frame may be on the socket: nothing can safely follow it.
    closeConnection(hostclient::connectionClosed());
}

// --- Incoming frames --------------------------------------------------------

void HostClient::State::lineReceived(std::string_view line) {
    JsonValue frame;
    try {
        frame = parseJson(line);
    } catch (const DecodingError& error) {
        logger_.error(hostclient::responseDecodingFailedLog(error.description()));
        return;
    }
    // A frame whose kind is missing or not a string goes the response way,
    // where it fails to decode and is reported as such.
    const JsonValue* kind = frame.isObject() ? frame.asObject().find("kind") : nullptr;
    if (kind == nullptr || !kind->isString() || kind->asString() == "response") {
        dispatchResponse(frame);
    } else if (kind->asString() == "event") {
        dispatchEvent(frame);
    } else {
        logger_.warning(hostclient::unknownFrameKindLog(kind->asString()));
    }
}

void HostClient::State::dispatchResponse(const JsonValue& frame) {
    MCPBridgeResponse response;
    try {
        response = decodeResponse(frame);
    } catch (const DecodingError& error) {
        // The request it answered stays waiting and ends by its timer or with the connection.
        logger_.error(hostclient::responseDecodingFailedLog(error.description()));
        return;
    }
    std::optional<PendingRequest> request = takePending(response.identifier);
    if (!request) {
        logger_.warning(hostclient::unmatchedResponseLog(response.identifier));
        return;
    }
    // Dropping `request` cancels its timer.
    resume(std::move(request->handler), nullptr, std::move(response));
}

void HostClient::State::dispatchEvent(const JsonValue& frame) {
    std::optional<MCPBridgeEvent> event;
    try {
        event = decodeEvent(frame);
    } catch (const DecodingError& error) {
        logger_.error(hostclient::eventDecodingFailedLog(error.description()));
        return;
    }
    if (!eventHandler_) return;
    // Each event in its own task: a slow or failing handler never holds up reading.
    asio::post(executor_, [handler = eventHandler_, event = std::move(*event)]() mutable {
        try {
            handler(std::move(event));
        } catch (const std::exception&) {
            // Events fail silently; a handler's failure must not end the loop.
        }
    });
}

// --- HostClient -------------------------------------------------------------

const std::string& HostClient::defaultSocketPath() {
    static const std::string path = locateHostSocket();
    return path;
}

HostClient::HostClient(asio::any_io_executor executor, Configuration configuration, Logger logger)
    : state_(std::make_shared<State>(std::move(executor), std::move(configuration), std::move(logger))) {}

HostClient::~HostClient() { state_->shutDown(); }

asio::awaitable<MCPBridgeResponse> HostClient::send(MCPBridgeRequest request) {
    return State::send(state_, std::move(request));
}

void HostClient::setEventHandler(EventHandler handler) { state_->setEventHandler(std::move(handler)); }

asio::any_io_executor HostClient::executor() const { return state_->executor(); }

} // namespace ombrix
