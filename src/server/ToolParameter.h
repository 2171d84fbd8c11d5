// How the catalog declares one parameter of a tool: the name clients use, the
// type the tool method takes it as, and whether it is required or defaulted.
// Shared by the catalog (tools/list) and the argument reading of tools/call.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"

#include <optional>
#include <string_view>

namespace ombrix {

/// The type a tool method takes a parameter as.
enum class ToolValueType {
    string,
    integer,
    floatingPoint,
    boolean,
    stringList,
    /// The record of `modify_attribute`'s `value`.
    attributeValueInput,
};

struct ToolParameter {
    std::string_view name;
    ToolValueType valueType;
    bool required;
    /// Filled into a call that leaves the parameter out, and listed as "default".
    std::optional<JsonValue> declaredDefault;
    std::string_view description;
};

} // namespace ombrix
