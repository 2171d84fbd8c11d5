// The failures of a tools/call before the tool itself runs: an unknown tool
// name, a missing parameter, an argument of the wrong kind. Like every tool
// failure they reach the agent as an error result whose text is the description.
#pragma once

#include "core/errors/DescribedError.h"

#include <string>
#include <string_view>
#include <utility>

namespace ombrix {

class ToolCallError : public DescribedError {
public:
    /// "The tool '<name>' was not found on the server"
    static ToolCallError toolNotFound(std::string_view name) {
        return ToolCallError("The tool '" + std::string(name) + "' was not found on the server");
    }

    /// "Missing required parameter '<name>'"
    static ToolCallError missingParameter(std::string_view name) {
        return ToolCallError("Missing required parameter '" + std::string(name) + "'");
    }

    /// "Parameter '<name>' expected type <type> but received type <kind>"
    static ToolCallError wrongType(std::string_view name, std::string_view expectedType,
                                   std::string_view receivedKind) {
        return ToolCallError("Parameter '" + std::string(name) + "' expected type " + std::string(expectedType) +
                             " but received type " + std::string(receivedKind));
    }

private:
    explicit ToolCallError(std::string description) : DescribedError(std::move(description)) {}
};

} // namespace ombrix
