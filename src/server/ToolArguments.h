// Reading the arguments of a tools/call: the argument object is completed with
// the declared defaults, then every parameter is read as its value type. Agents
// often send a number as text, a flag as "TRUE" or a list as the JSON text of
// one, so each type accepts a few well-defined spellings besides its own.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"
#include "core/models/InspectionModels.h"
#include "server/ToolParameter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix {

/// One argument, read as its parameter's value type.
using ToolArgumentValue =
    std::variant<std::string, std::int64_t, double, bool, std::vector<std::string>, AttributeValueInput>;

/// The kind of a JSON value as argument errors name it: Bool, Int, UInt,
/// Double, String, Array, Object or Null. Integers above the signed 64-bit
/// range reach us as doubles, so a double holding a whole number from 2^63 to
/// 2^64 (where the unsigned maximum rounds to) is a UInt.
[[nodiscard]] std::string_view jsonKindName(const JsonValue& value);

/// The name of a value type in argument errors: String, Int, Double, Bool,
/// Array of String, AttributeValueInput.
[[nodiscard]] std::string_view valueTypeName(ToolValueType type);

/// Reads `value` as `type`, or throws the `ToolCallError` naming
/// `parameterName`, the type and the kind received.
[[nodiscard]] ToolArgumentValue readToolArgument(std::string_view parameterName, ToolValueType type,
                                                 const JsonValue& value);

/// The arguments of one call, read and typed. Parameters that were neither
/// given nor defaulted are absent.
class ToolArguments {
public:
    /// The completion step alone: throws "Missing required parameter" for the
    /// first required parameter, in parameter order, that is not a member and
    /// has no default. A member holding null counts as given.
    static void checkRequired(const std::vector<ToolParameter>& parameters, const JsonObject& arguments);

    /// Completes `arguments` and reads every parameter in parameter order; the
    /// first failure (missing parameters before any reading) is thrown as a
    /// `ToolCallError`. Members that name no parameter are ignored.
    static ToolArguments read(const std::vector<ToolParameter>& parameters, const JsonObject& arguments);

    // Typed access for the tool functions. Asking for a parameter the catalog
    // does not declare with that type is a programming error (std::logic_error).
    [[nodiscard]] const std::string& string(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> optionalString(std::string_view name) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInteger(std::string_view name) const;
    [[nodiscard]] std::optional<double> optionalDouble(std::string_view name) const;
    [[nodiscard]] bool boolean(std::string_view name) const;
    [[nodiscard]] const std::vector<std::string>& stringList(std::string_view name) const;
    [[nodiscard]] std::optional<std::vector<std::string>> optionalStringList(std::string_view name) const;
    [[nodiscard]] const AttributeValueInput& attributeValueInput(std::string_view name) const;

private:
    template <typename T>
    [[nodiscard]] const T* find(std::string_view name) const;
    template <typename T>
    [[nodiscard]] const T& required(std::string_view name) const;

    std::map<std::string, ToolArgumentValue, std::less<>> values_;
};

} // namespace ombrix
