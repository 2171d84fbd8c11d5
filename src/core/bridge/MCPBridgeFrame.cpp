/*
 * Converts bridge frames between their public structs and compact JSON text by copying them into
 * private wire structs whose member names are the wire keys. Boost.Describe lists those members,
 * so decodeRecord and recordToJsonText handle them by the same rules as any other record. Decoding
 * runs parseJson, then decodeRecord, then builds the public struct. Encoding copies the public
 * struct into a wire struct and writes it. The host's error payload travels as two plain strings
 * and becomes an MCPBridgeErrorPayload only after reading.
 */
#include "core/bridge/MCPBridgeFrame.h"

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCoding.h"

#include <boost/describe/class.hpp>

#include <utility>

namespace ombrix {
namespace {

// The frames as they stand on the wire, under their wire keys, so that the
// generic record coder reads and writes them by the same rules as every record.

struct ErrorPayloadWire {
    std::string code;
    std::string message;
};
// The listed members are exactly the ones the record coder reads and writes; a member left out
// here would be neither read nor written.
BOOST_DESCRIBE_STRUCT(ErrorPayloadWire, (), (code, message))

struct RequestWire {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::request;
    std::string id;
    std::string method;
    // Optional, so a request without parameters can be coded without the key.
    std::optional<JsonObject> params;
};
BOOST_DESCRIBE_STRUCT(RequestWire, (), (kind, id, method, params))

struct ResponseWire {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::response;
    std::string id;
    // Optional, so a response can carry only an error.
    std::optional<JsonValue> result;
    std::optional<ErrorPayloadWire> error;
};
BOOST_DESCRIBE_STRUCT(ResponseWire, (), (kind, id, result, error))

struct EventWire {
    MCPBridgeFrameKind kind = MCPBridgeFrameKind::event;
    std::string topic;
    std::optional<JsonObject> payload;
};
BOOST_DESCRIBE_STRUCT(EventWire, (), (kind, topic, payload))

} // namespace

MCPBridgeErrorPayload::MCPBridgeErrorPayload(std::string code, std::string message)
    : DescribedError(code + ": " + message), code_(std::move(code)), message_(std::move(message)) {}

BridgeResponseError::BridgeResponseError(std::string requestIdentifier, std::string description)
    : DescribedError(std::move(description)), requestIdentifier_(std::move(requestIdentifier)) {}

BridgeResponseError BridgeResponseError::missingResult(std::string requestIdentifier) {
    // Built before requestIdentifier is moved into the constructor's argument.
    std::string description =
        "Host returned a success frame without a `result` body (request id " + requestIdentifier + ").";
    return BridgeResponseError(std::move(requestIdentifier), std::move(description));
}

MCPBridgeRequest::MCPBridgeRequest(std::string requestIdentifier, std::string methodName,
                                   std::optional<JsonObject> requestParameters)
    : identifier(std::move(requestIdentifier)), method(std::move(methodName)),
      parameters(std::move(requestParameters)) {}

std::string encodeRequestFrame(const MCPBridgeRequest& request) {
    // Copies every member, since the request stays the caller's.
    const RequestWire wire{request.kind, request.identifier, request.method, request.parameters};
    return recordToJsonText(wire, bridgeFrameStyle);
}

MCPBridgeRequest decodeRequest(const JsonValue& frame) {
    auto wire = decodeRecord<RequestWire>(frame);
    MCPBridgeRequest request(std::move(wire.id), std::move(wire.method), std::move(wire.params));
    // The kind is taken from the frame as read; it is not checked to be "request".
    request.kind = wire.kind;
    return request;
}

MCPBridgeRequest decodeRequestFrame(std::string_view line) { return decodeRequest(parseJson(line)); }

MCPBridgeResponse decodeResponse(const JsonValue& frame) {
    auto wire = decodeRecord<ResponseWire>(frame);
    // The error starts empty and is set only when the frame carried one.
    MCPBridgeResponse response{wire.kind, std::move(wire.id), std::move(wire.result), std::nullopt};
    // Emplaced through the two-string constructor, which also builds the "code: message"
    // description.
    if (wire.error) response.error.emplace(std::move(wire.error->code), std::move(wire.error->message));
    return response;
}

MCPBridgeResponse decodeResponseFrame(std::string_view line) { return decodeResponse(parseJson(line)); }

std::string encodeResponseFrame(const MCPBridgeResponse& response) {
    ResponseWire wire{response.kind, response.identifier, response.result, std::nullopt};
    // An absent error stays nullopt in the wire struct.
    if (response.error) wire.error = ErrorPayloadWire{response.error->code(), response.error->message()};
    return recordToJsonText(wire, bridgeFrameStyle);
}

MCPBridgeEvent decodeEvent(const JsonValue& frame) {
    auto wire = decodeRecord<EventWire>(frame);
    return MCPBridgeEvent{wire.kind, std::move(wire.topic), std::move(wire.payload)};
}

MCPBridgeEvent decodeEventFrame(std::string_view line) { return decodeEvent(parseJson(line)); }

std::string encodeEventFrame(const MCPBridgeEvent& event) {
    // Copies topic and payload from the caller's event into the wire form.
    const EventWire wire{event.kind, event.topic, event.payload};
    return recordToJsonText(wire, bridgeFrameStyle);
}

} // namespace ombrix
