// How a tool or a resource declares its parameters: a described argument
// struct, and one row per member giving the member's description and declared
// default. The parameter's name, value type and requiredness follow from the
// member; the rows must name every described member, in declaration order
// (checked at compile time). tools/list, the argument reading of tools/call and
// resources/read all use the list these rows make.
#pragma once

#include "core/json/JsonValue.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <boost/pfr/core.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombrix {

/// The type a tool takes a parameter as.
enum class ToolValueType {
    string,
    integer,
    floatingPoint,
    boolean,
    stringList,
    /// The record of `modify_attribute`'s `value`.
    attributeValueInput,
};

/// One parameter as tools/list writes it and the argument reading reads it.
struct ToolParameter {
    std::string_view name;
    ToolValueType valueType;
    bool required;
    /// Filled into a call that leaves the parameter out, and listed as "default".
    std::optional<JsonValue> declaredDefault;
    std::string_view description;
};

namespace toolParameters {

// The member types a parameter can have; any other fails to compile.
template <class T> struct ValueTypeOf;
template <> struct ValueTypeOf<std::string> : std::integral_constant<ToolValueType, ToolValueType::string> {};
template <> struct ValueTypeOf<std::int64_t> : std::integral_constant<ToolValueType, ToolValueType::integer> {};
template <> struct ValueTypeOf<double> : std::integral_constant<ToolValueType, ToolValueType::floatingPoint> {};
template <> struct ValueTypeOf<bool> : std::integral_constant<ToolValueType, ToolValueType::boolean> {};
template <>
struct ValueTypeOf<std::vector<std::string>> : std::integral_constant<ToolValueType, ToolValueType::stringList> {};
template <>
struct ValueTypeOf<AttributeValueInput> : std::integral_constant<ToolValueType, ToolValueType::attributeValueInput> {};

/// A member's type: the value it holds and whether it may be absent.
template <class T> struct MemberType {
    using Value = T;
    static constexpr bool optional = false;
};
template <class T> struct MemberType<std::optional<T>> {
    using Value = T;
    static constexpr bool optional = true;
};

template <auto Member> struct MemberPointer;
template <class Record, class T, T Record::*Member> struct MemberPointer<Member> {
    using Arguments = Record;
    using Type = MemberType<T>;
};

template <class Arguments> using Described = boost::describe::describe_members<Arguments, boost::describe::mod_public>;

template <auto A, auto B> constexpr bool samePointer() {
    if constexpr (std::is_same_v<decltype(A), decltype(B)>) {
        return A == B;
    } else {
        return false;
    }
}

/// The described name of a member ("includeLayoutGuides").
template <auto Member> constexpr std::string_view nameOf() {
    std::string_view name;
    boost::mp11::mp_for_each<Described<typename MemberPointer<Member>::Arguments>>([&](auto described) {
        if (samePointer<Member, decltype(described)::pointer>()) name = decltype(described)::name;
    });
    return name;
}

template <class Arguments, auto... Members, std::size_t... Index>
constexpr bool rowsFollow(std::index_sequence<Index...>) {
    return (samePointer<Members, boost::mp11::mp_at_c<Described<Arguments>, Index>::pointer>() && ...);
}

/// Whether the rows name every member of `Arguments`, in declaration order,
/// and the description names every field of the struct.
template <class Arguments, auto... Members> constexpr bool rowsFollowTheDeclaration() {
    constexpr std::size_t describedCount = boost::mp11::mp_size<Described<Arguments>>::value;
    if constexpr (sizeof...(Members) != describedCount || boost::pfr::tuple_size_v<Arguments> != describedCount) {
        return false;
    } else {
        return rowsFollow<Arguments, Members...>(std::make_index_sequence<describedCount>{});
    }
}

} // namespace toolParameters

/// One row of a parameter table: the member it fills, and what the member
/// itself cannot say.
template <auto Member> struct Parameter {
    std::string_view description;
    std::optional<JsonValue> declaredDefault;
};

/// A parameter without a default: required unless the member is optional.
template <auto Member> Parameter<Member> parameter(std::string_view description) { return {description, std::nullopt}; }

/// A parameter with a declared default of the member's own type.
template <auto Member>
Parameter<Member> parameter(std::string_view description,
                            const typename toolParameters::MemberPointer<Member>::Type::Value& declaredDefault) {
    static_assert(!toolParameters::MemberPointer<Member>::Type::optional, "a defaulted parameter is never absent");
    using Value = typename toolParameters::MemberPointer<Member>::Type::Value;
    return {description, recordCoding::Coder<Value>::toValue(declaredDefault)};
}

/// The parameter list of `Arguments`, in declaration order.
template <class Arguments, auto... Members> std::vector<ToolParameter> declareParameters(Parameter<Members>... rows) {
    static_assert(toolParameters::rowsFollowTheDeclaration<Arguments, Members...>(),
                  "one row per described member, in declaration order, and every member described");
    return {ToolParameter{
        toolParameters::nameOf<Members>(),
        toolParameters::ValueTypeOf<typename toolParameters::MemberPointer<Members>::Type::Value>::value,
        !toolParameters::MemberPointer<Members>::Type::optional && !rows.declaredDefault,
        std::move(rows.declaredDefault),
        rows.description,
    }...};
}

} // namespace ombrix
