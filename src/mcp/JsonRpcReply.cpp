/*
 * Builds the outgoing JSON-RPC objects: result replies, error replies and server notifications.
 * Each is stamped with "jsonrpc": "2.0" through version(), and optional members are appended only
 * when present.
 */
#include "mcp/JsonRpcReply.h"

#include <string>
#include <vector>

namespace ombrix::mcp {
namespace {

using Members = std::vector<JsonObject::Member>;

JsonValue version() { return JsonValue::string("2.0"); }

} // namespace

JsonValue resultReply(const JsonValue& id, JsonValue result) {
    return JsonValue::object(Members{{"id", id}, {"jsonrpc", version()}, {"result", std::move(result)}});
}

// The error body always holds code and message, and "data" only when the Error carries it. Without
// an id, as for a refused batch, the reply has no "id" member at all.
JsonValue errorReply(const std::optional<JsonValue>& id, const Error& error) {
    Members body{{"code", JsonValue::integer(error.code())}, {"message", JsonValue::string(error.description())}};
    if (error.data()) {
        body.emplace_back("data", *error.data());
    }
    Members members{{"error", JsonValue::object(std::move(body))}, {"jsonrpc", version()}};
    if (id) {
        members.emplace_back("id", *id);
    }
    return JsonValue::object(std::move(members));
}

JsonValue notificationMessage(std::string_view method, std::optional<JsonValue> params) {
    Members members{{"jsonrpc", version()}, {"method", JsonValue::string(std::string(method))}};
    if (params) {
        members.emplace_back("params", std::move(*params));
    }
    return JsonValue::object(std::move(members));
}

} // namespace ombrix::mcp
