// Reading the arguments of a tools/call: the argument object is completed with
// the declared defaults, then every parameter is read as its value type. Agents
// often send a number as text, a flag as "TRUE" or a list as the JSON text of
// one, so each type accepts a few well-defined spellings besides its own.
#pragma once

#include "core/json/JsonValue.h"
#include "core/models/InspectionModels.h"
#include "server/ToolParameter.h"

#include <boost/mp11/algorithm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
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

/// Reads `value` as `type`, or throws the `ToolCallError` naming
/// `parameterName`, the type and the kind received.
[[nodiscard]] ToolArgumentValue readToolArgument(std::string_view parameterName, ToolValueType type,
                                                 const JsonValue& value);

/// Throws "Missing required parameter" for the first required parameter, in
/// parameter order, that is not a member of `arguments` and has no default. A
/// member holding null counts as given.
void checkRequiredParameters(const std::vector<ToolParameter>& parameters, const JsonObject& arguments);

/// Reads a call's arguments into the described struct whose parameter list
/// `parameters` is (`declareParameters`): first the missing parameters are
/// checked, then every member is read in parameter order, from the argument
/// or else the declared default; an optional member neither given nor
/// defaulted stays absent. The first failure is thrown as a `ToolCallError`.
/// Members of `arguments` that name no parameter are ignored.
template <class Arguments>
Arguments readArguments(const std::vector<ToolParameter>& parameters, const JsonObject& arguments) {
    checkRequiredParameters(parameters, arguments);
    Arguments read{};
    auto parameter = parameters.begin();
    boost::mp11::mp_for_each<toolParameters::Described<Arguments>>([&](auto member) {
        const JsonValue* value = arguments.find(parameter->name);
        if (value == nullptr && parameter->declaredDefault) value = &*parameter->declaredDefault;
        if (value != nullptr) {
            using Value = typename toolParameters::MemberType<
                std::remove_cvref_t<decltype(read.*decltype(member)::pointer)>>::Value;
            read.*decltype(member)::pointer =
                std::get<Value>(readToolArgument(parameter->name, parameter->valueType, *value));
        }
        ++parameter;
    });
    return read;
}

} // namespace ombrix
