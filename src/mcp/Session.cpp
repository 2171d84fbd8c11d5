/*
 * Runs one MCP session. handleLine takes the messages decoded from a line, and refusal decides
 * whether the line is turned away whole. Otherwise each message passes through handleMessage to
 * answerRequest, which works out the version in force, calls dispatch and turns any exception into
 * an error reply. dispatch answers protocol methods itself and forwards tool and resource calls to
 * the ServerHandler. State shared across lines is the initialised_ flag, the negotiated version,
 * the subscribed URIs and the output callback used for notifications.
 */
#include "mcp/Session.h"

#include "core/errors/DescribedError.h"
#include "mcp/Error.h"
#include "mcp/JsonRpcReply.h"
#include "mcp/ProtocolVersion.h"
#include "mcp/ServerHandler.h"

#include <exception>

namespace ombrix::mcp {
namespace {

// A line's replies: nothing, a bare reply, or an array of two or more.
std::optional<JsonValue> collectReplies(JsonArray replies) {
    // A line holding only notifications or client replies produces nothing to write.
    if (replies.empty()) {
        return std::nullopt;
    }
    // A single reply is written bare, even when it came from a batch mixing one request with
    // notifications.
    if (replies.size() == 1) {
        return std::move(replies.front());
    }
    return JsonValue::array(std::move(replies));
}

// Lets one message through the initialisation gate: a server/discover request, or any message
// marked with v2026_07_28. A batch never qualifies.
bool isLoneUngatedMessage(const std::vector<JsonRpcMessage>& messages) {
    if (messages.size() != 1) {
        return false;
    }
    const JsonRpcMessage& message = messages.front();
    return (message.isRequest() && message.method == "server/discover") ||
           ProtocolVersion::marker(message) == ProtocolVersion::v2026_07_28;
}

// The error data lists the requested version and the offered versions, latest first.
Error unsupportedVersion(const std::string& requested) {
    JsonArray supported;
    for (std::string_view version : ProtocolVersion::offered) {
        supported.push_back(JsonValue::string(std::string(version)));
    }
    auto data = JsonValue::object(std::vector<JsonObject::Member>{
        {"requested", JsonValue::string(requested)}, {"supported", JsonValue::array(std::move(supported))}});
    return Error(JsonRpcErrorCode::unsupportedProtocolVersion, "Unsupported protocol version", std::move(data));
}

} // namespace

std::shared_ptr<Session> Session::create(ServerHandler& handler) {
    // Creating through a shared_ptr lets answerRequest call shared_from_this to hand the session
    // to handlers.
    return std::shared_ptr<Session>(new Session(handler));
}

Session::Session(ServerHandler& handler) : handler_(handler) {}

void Session::attachOutput(Output output) { output_ = std::move(output); }

void Session::detachOutput() { output_ = nullptr; }

void Session::sendNotification(std::string_view method, std::optional<JsonValue> params) {
    // With no output attached, for example after detachOutput, notifications are dropped without
    // error.
    if (output_) {
        output_(notificationMessage(method, std::move(params)));
    }
}

void Session::sendResourceListChanged() { sendNotification("notifications/resources/list_changed"); }

void Session::sendResourceUpdated(std::string_view uri) {
    sendNotification("notifications/resources/updated",
                     JsonValue::object(std::vector<JsonObject::Member>{{"uri", JsonValue::string(std::string(uri))}}));
}

bool Session::isSubscribed(std::string_view uri) const { return subscribedUris_.find(uri) != subscribedUris_.end(); }

boost::asio::awaitable<std::optional<JsonValue>> Session::handleLine(std::vector<JsonRpcMessage> messages) {
    if (messages.empty()) {
        co_return std::nullopt;
    }
    // The outer optional says whether the line was refused, and the inner one holds what to write,
    // which may itself be empty.
    if (auto refused = refusal(messages)) {
        co_return std::move(*refused);
    }
    JsonArray replies;
    for (const JsonRpcMessage& message : messages) {
        if (auto reply = co_await handleMessage(message)) {
            replies.push_back(std::move(*reply));
        }
    }
    co_return collectReplies(std::move(replies));
}

std::optional<std::optional<JsonValue>> Session::refusal(const std::vector<JsonRpcMessage>& messages) {
    const JsonRpcMessage& first = messages.front();
    // Only the first message is checked, and the gate opens before initialize is answered, even if
    // that answer turns out to be an error.
    if (first.isRequest() && first.method == "initialize") {
        // Set before the request is answered: the rest of the line is past the gate.
        initialised_ = true;
        return std::nullopt;
    }
    // On refusal each request gets the not-initialised error with its own id. A line of
    // notifications alone is still refused, with nothing written.
    if (!initialised_ && !isLoneUngatedMessage(messages)) {
        JsonArray errors;
        const Error notInitialised(JsonRpcErrorCode::serverError, "Session not initialized. Send initialize first.");
        for (const JsonRpcMessage& message : messages) {
            if (message.isRequest()) {
                errors.push_back(errorReply(message.id, notInitialised));
            }
        }
        return collectReplies(std::move(errors));
    }
    // Batches are judged by the negotiated version, or the fallback before negotiation. For
    // example, under "2025-06-18" a two-message line gets one id-less error, and only "2025-03-26"
    // lets it through.
    if (messages.size() >= 2) {
        const std::string version = negotiatedVersion_.value_or(std::string(ProtocolVersion::fallback));
        if (!ProtocolVersion::allowsBatches(version)) {
            return errorReply(std::nullopt,
                              Error(JsonRpcErrorCode::invalidRequest,
                                    "JSON-RPC batching is not supported in protocol version " + version + "."));
        }
    }
    return std::nullopt;
}

boost::asio::awaitable<std::optional<JsonValue>> Session::handleMessage(const JsonRpcMessage& message) {
    switch (message.kind) {
    // Only requests produce a reply.
    case JsonRpcMessage::Kind::request: co_return co_await answerRequest(message);
    case JsonRpcMessage::Kind::notification:
        // None changes anything. Lines and the messages of a batch are handled
        // one at a time, so a cancellation always names a request already
        // answered, which it cannot stop.
        break;
    case JsonRpcMessage::Kind::result:
    case JsonRpcMessage::Kind::error:
        // The server sends no requests, so a reply from the client matches nothing.
        break;
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<JsonValue>> Session::answerRequest(const JsonRpcMessage& request) {
    // Decoding marks a message as a request only when it has an id, so the dereference holds.
    const JsonValue& id = *request.id;
    std::optional<Error> failure;
    std::optional<JsonValue> result;
    try {
        const std::optional<std::string> marker = ProtocolVersion::marker(request);
        // server/discover is exempt, so it answers whatever marker it carries; an unknown marker
        // on any other method fails before dispatch.
        if (request.method != "server/discover" && marker && !ProtocolVersion::isKnown(*marker)) {
            throw unsupportedVersion(*marker);
        }
        const RequestContext context{shared_from_this(), versionInForce(request)};
        result = co_await dispatch(request, context);
    } catch (const Error& error) {
        failure = error;
    } catch (const std::exception& error) {
        // Any other std::exception becomes an internal error carrying its description; exceptions
        // not derived from std::exception pass through uncaught.
        failure = Error(JsonRpcErrorCode::internalError, std::string(descriptionOf(error)));
    }
    // On reaching this line exactly one of failure and result is set.
    co_return failure ? errorReply(id, *failure) : resultReply(id, std::move(*result));
}

boost::asio::awaitable<JsonValue> Session::dispatch(const JsonRpcMessage& request, const RequestContext& context) {
    const std::string& method = request.method;
    if (method == "initialize") {
        co_return initialize(request);
    }
    if (method == "ping") {
        co_return JsonValue::object(JsonObject{});
    }
    if (method == "server/discover") {
        co_return discover();
    }
    if (method == "tools/list") {
        co_return toolList();
    }
    if (method == "tools/call") {
        co_return co_await callTool(request, context);
    }
    if (method == "resources/list") {
        co_return resourceListResult(co_await handler_.listResources(context));
    }
    if (method == "resources/templates/list") {
        co_return resourceTemplateListResult(handler_.resourceTemplates());
    }
    if (method == "resources/read") {
        co_return co_await readResource(request, context);
    }
    if (method == "resources/subscribe" || method == "resources/unsubscribe") {
        co_return changeSubscription(request, method == "resources/subscribe");
    }
    if (method == "prompts/list") {
        co_return JsonValue::object(std::vector<JsonObject::Member>{{"prompts", JsonValue::array(JsonArray{})}});
    }
    if (method == "prompts/get") {
        co_return promptGet(request);
    }
    if (method == "completion/complete") {
        co_return complete(request);
    }
    if (method == "logging/setLevel") {
        co_return setLogLevel(request);
    }
    // An unknown method throws, and answerRequest turns that into an error reply with the
    // request's id.
    throw Error(JsonRpcErrorCode::methodNotFound, "Method not found");
}

// The negotiated version always wins; before negotiation the request's marker counts, and
// otherwise the fallback.
std::string Session::versionInForce(const JsonRpcMessage& request) const {
    if (negotiatedVersion_) {
        return *negotiatedVersion_;
    }
    return ProtocolVersion::marker(request).value_or(std::string(ProtocolVersion::fallback));
}

} // namespace ombrix::mcp
