// The one MCP session of a client connection: it answers the messages of each
// input line (initialisation gate, batches, versions, the session-level
// requests), hands the rest to the server's handler, keeps the session state,
// and sends the server's notifications to the client.
#pragma once

#include "core/json/JsonValue.h"
#include "mcp/JsonRpcMessage.h"
#include "mcp/RequestContext.h"

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::mcp {

class ServerHandler;

class Session : public std::enable_shared_from_this<Session> {
public:
    /// Writes one outgoing message (reply or notification) as one line.
    /// Throws when the write fails.
    using Output = std::function<void(const JsonValue& message)>;

    /// Sessions are shared: handlers may keep the current session to notify later.
    static std::shared_ptr<Session> create(ServerHandler& handler);

    /// Answers the messages of one decoded line, in order. Returns what to write
    /// for the line: nothing, one reply object, or an array of replies.
    boost::asio::awaitable<std::optional<JsonValue>> handleLine(std::vector<JsonRpcMessage> messages);

    /// Where notifications go; the transport attaches its writer while it runs.
    void attachOutput(Output output);
    void detachOutput();

    /// Sends a notification to the client. Does nothing when no output is
    /// attached; throws the output's error when the write fails.
    void sendNotification(std::string_view method, std::optional<JsonValue> params = std::nullopt);
    void sendResourceListChanged();
    void sendResourceUpdated(std::string_view uri);

    [[nodiscard]] bool isInitialised() const { return initialised_; }
    [[nodiscard]] const std::optional<std::string>& negotiatedVersion() const { return negotiatedVersion_; }
    /// Whether the client subscribed to exactly this URI text.
    [[nodiscard]] bool isSubscribed(std::string_view uri) const;

private:
    explicit Session(ServerHandler& handler);

    // The gate: nullopt to let the line through, else the replies that refuse it.
    std::optional<std::optional<JsonValue>> refusal(const std::vector<JsonRpcMessage>& messages);
    boost::asio::awaitable<std::optional<JsonValue>> handleMessage(const JsonRpcMessage& message);
    boost::asio::awaitable<std::optional<JsonValue>> answerRequest(const JsonRpcMessage& request);
    boost::asio::awaitable<JsonValue> dispatch(const JsonRpcMessage& request, const RequestContext& context);
    [[nodiscard]] std::string versionInForce(const JsonRpcMessage& request) const;

    // The session's own requests (SessionRequests.cpp); each returns the
    // result or throws `Error`.
    JsonValue initialize(const JsonRpcMessage& request);
    JsonValue discover() const;
    JsonValue serverInfo() const;
    JsonValue toolList() const;
    static JsonValue promptGet(const JsonRpcMessage& request);
    JsonValue complete(const JsonRpcMessage& request) const;
    static JsonValue setLogLevel(const JsonRpcMessage& request);
    JsonValue changeSubscription(const JsonRpcMessage& request, bool subscribe);
    boost::asio::awaitable<JsonValue> callTool(const JsonRpcMessage& request, const RequestContext& context);
    boost::asio::awaitable<JsonValue> readResource(const JsonRpcMessage& request, const RequestContext& context);

    ServerHandler& handler_;
    Output output_;

    bool initialised_ = false;
    std::optional<std::string> negotiatedVersion_;
    std::set<std::string, std::less<>> subscribedUris_;
};

} // namespace ombrix::mcp
