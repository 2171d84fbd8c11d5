// The JSON-RPC error a request can end in. Handlers throw it to answer a
// request with an error reply instead of a result.
#pragma once

#include "core/errors/DescribedError.h"
#include "core/json/JsonValue.h"

#include <optional>
#include <string>
#include <utility>

namespace ombrix::mcp {

/// JSON-RPC and MCP error codes used by the session layer.
namespace JsonRpcErrorCode {
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internalError = -32603;
/// Server-defined: used for the initialisation gate, missing prompts and failed resource reads.
inline constexpr int serverError = -32000;
inline constexpr int resourceNotFound = -32001;
inline constexpr int unsupportedProtocolVersion = -32004;
} // namespace JsonRpcErrorCode

/// An error reply: the description is the reply's "message"; `data()` its optional "data".
class Error : public DescribedError {
public:
    Error(int code, std::string message, std::optional<JsonValue> data = std::nullopt)
        : DescribedError(std::move(message)), code_(code), data_(std::move(data)) {}

    [[nodiscard]] int code() const { return code_; }
    [[nodiscard]] const std::optional<JsonValue>& data() const { return data_; }

    /// The reply to a resources/read whose URI names no resource.
    static Error resourceNotFound(const std::string& uri) {
        return Error(JsonRpcErrorCode::resourceNotFound, "Resource not found: " + uri);
    }

private:
    int code_;
    std::optional<JsonValue> data_;
};

} // namespace ombrix::mcp
