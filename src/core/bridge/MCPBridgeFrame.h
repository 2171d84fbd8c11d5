// The frames that cross the host bridge socket, and the two errors a response
// can turn into when its caller asks for a record.
#pragma once

#include "core/errors/DescribedError.h"
#include "core/json/JsonValue.h"
#include "core/models/RecordCoding.h"

#include <boost/describe/enum.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ombrix {

/// Coded as exactly "request", "response" or "event".
enum class MCPBridgeFrameKind { request, response, event };
BOOST_DESCRIBE_ENUM(MCPBridgeFrameKind, request, response, event)

/// The host's report of a failed request; thrown as-is by `decodeResult`.
/// The description is "<code>: <message>".
class MCPBridgeErrorPayload : public DescribedError {
public:
    MCPBridgeErrorPayload(std::string code, std::string message);
    [[nodiscard]] const std::string& code() const { return code_; }
    [[nodiscard]] const std::string& message() const { return message_; }

private:
    std::string code_;
    std::string message_;
};

/// A response that carries neither an error nor a result.
/// The description is "Host returned a success frame without a `result` body (request id <id>)."
class BridgeResponseError : public DescribedError {
public:
    static BridgeResponseError missingResult(std::string requestIdentifier);
    [[nodiscard]] const std::string& requestIdentifier() const { return requestIdentifier_; }

private:
    BridgeResponseError(std::string requestIdentifier, std::string description);
    std::string requestIdentifier_;
};

struct MCPBridgeRequest {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::request;
    std::string identifier;               // "id"
    std::string method;                   // "method"
    std::optional<JsonObject> parameters; // "params", left out when absent

    MCPBridgeRequest(std::string identifier, std::string method, std::optional<JsonObject> parameters);
};

struct MCPBridgeResponse {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::response;
    std::string identifier;          // "id"
    std::optional<JsonValue> result; // JSON null reads as absent
    std::optional<MCPBridgeErrorPayload> error;

    /// Throws the error payload, or `missingResult`, or the decoding error of
    /// reading `T` from the result; else returns the record.
    template <typename T> T decodeResult() const&;
    /// The same for a response about to be dropped: the record takes the
    /// result's strings over instead of copying them.
    template <typename T> T decodeResult() &&;
};

struct MCPBridgeEvent {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::event;
    std::string topic;
    std::optional<JsonObject> payload;
};

// Coding. Frame text is compact with no defined member order and no line feed.
// Reading throws `DecodingError` and fails as a whole; it does not check that
// "kind" names the record's own kind. The system writes requests and reads
// responses and events; the other directions serve the test host.
std::string encodeRequestFrame(const MCPBridgeRequest& request);
MCPBridgeResponse decodeResponseFrame(std::string_view line);
MCPBridgeEvent decodeEventFrame(std::string_view line);
MCPBridgeResponse decodeResponse(const JsonValue& frame);
MCPBridgeEvent decodeEvent(const JsonValue& frame);

MCPBridgeRequest decodeRequestFrame(std::string_view line);
MCPBridgeRequest decodeRequest(const JsonValue& frame);
std::string encodeResponseFrame(const MCPBridgeResponse& response);
std::string encodeEventFrame(const MCPBridgeEvent& event);

// Both read straight from the value: the record rules give what writing the
// result out and reading it back would (an integer reads into a number field,
// a whole-valued double into an integer field).
template <typename T> T MCPBridgeResponse::decodeResult() const& {
    if (error) throw *error;
    if (!result) throw BridgeResponseError::missingResult(identifier);
    return decodeRecord<T>(*result);
}

template <typename T> T MCPBridgeResponse::decodeResult() && {
    if (error) throw *error;
    if (!result) throw BridgeResponseError::missingResult(identifier);
    return decodeRecord<T>(std::move(*result));
}

} // namespace ombrix
