// The shapes of the JSON-RPC messages the server writes.
#pragma once

#include "core/json/JsonValue.h"
#include "mcp/Error.h"

#include <optional>
#include <string_view>

namespace ombrix::mcp {

/// {"id": id, "jsonrpc": "2.0", "result": result}
[[nodiscard]] JsonValue resultReply(const JsonValue& id, JsonValue result);

/// {"error": {"code", "message", "data"?}, "id"?, "jsonrpc": "2.0"}; "id" is left
/// out when the error belongs to no single request.
[[nodiscard]] JsonValue errorReply(const std::optional<JsonValue>& id, const Error& error);

/// {"jsonrpc": "2.0", "method": method, "params"?: params}
[[nodiscard]] JsonValue notificationMessage(std::string_view method, std::optional<JsonValue> params);

} // namespace ombrix::mcp
