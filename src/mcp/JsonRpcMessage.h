// One decoded JSON-RPC 2.0 message from the client, and the decoding of a whole
// input line, which holds either one message or an array of them.
#pragma once

#include "core/json/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::mcp {

struct JsonRpcMessage {
    enum class Kind { request, notification, result, error };

    Kind kind = Kind::notification;
    /// A string as received, or the integer a whole number was written as
    /// (1.0 gives 1); absent for notifications (and possibly for error replies
    /// from the client).
    std::optional<JsonValue> id;
    /// Requests and notifications only.
    std::string method;
    /// Requests and notifications only: any JSON value, when present.
    std::optional<JsonValue> params;

    [[nodiscard]] bool isRequest() const { return kind == Kind::request; }

    /// The member `name` of params, when params is an object holding it.
    [[nodiscard]] const JsonValue* param(std::string_view name) const;
    /// The member `name` of params when it is a string.
    [[nodiscard]] const std::string* stringParam(std::string_view name) const;
};

/// Decodes one input line: a single message, or an array of messages (possibly
/// empty). One undecodable element spoils the whole array.
/// Throws `DecodingError` with a readable description when the line is not JSON-RPC.
std::vector<JsonRpcMessage> decodeJsonRpcLine(std::string_view line);

} // namespace ombrix::mcp
