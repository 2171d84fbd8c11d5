// The coder of every described record: a table of its fields, built once per
// type at compile time in declaration order and in key order, drives reading
// (one merged walk over the sorted members) and writing.
#pragma once

#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCodingSupport.h"
#include "core/models/ValueCoders.h"

#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombrix::recordCoding {

/// How one field of record `T` is read and written; one table per record type.
template <class T> struct FieldCoding {
    std::string_view name;
    /// `member` is nullptr when the key is missing.
    void (*decode)(T& record, const JsonValue* member, const DecodePath* recordPath);
    /// The same for a member the reader owns and may move out of.
    void (*consume)(T& record, JsonValue* member, const DecodePath* recordPath);
    /// Writes key and value, or nothing for an absent optional.
    void (*encode)(JsonWriter& writer, const T& record);
    /// Appends the member, or nothing for an absent optional.
    void (*addMember)(std::vector<JsonObject::Member>& members, const T& record);
};

template <class T, class D, class Member> void readField(T& record, Member* member, const DecodePath* recordPath) {
    auto& field = record.*D::pointer;
    using F = std::remove_cvref_t<decltype(field)>;
    const DecodePath path{recordPath, D::name, 0, false};
    if (member == nullptr) {
        if constexpr (IsOptional<F>::value) {
            field.reset();
            return;
        } else {
            failDecoding(&path, "missing required member");
        }
    }
    if constexpr (std::is_const_v<Member>) {
        Coder<F>::decodeInto(field, *member, &path);
    } else {
        consumeInto(field, *member, &path);
    }
}

template <class T, class D> void encodeField(JsonWriter& writer, const T& record) {
    const auto& field = record.*D::pointer;
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsOptional<F>::value) {
        if (!field) return;
        writer.key(D::name);
        Coder<typename F::value_type>::encode(writer, *field);
    } else {
        writer.key(D::name);
        Coder<F>::encode(writer, field);
    }
}

template <class T, class D> void addField(std::vector<JsonObject::Member>& members, const T& record) {
    const auto& field = record.*D::pointer;
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsOptional<F>::value) {
        if (!field) return;
        members.emplace_back(D::name, Coder<typename F::value_type>::toValue(*field));
    } else {
        members.emplace_back(D::name, Coder<F>::toValue(field));
    }
}

template <class T> using RecordMembers = boost::describe::describe_members<T, boost::describe::mod_public>;

template <class T> constexpr auto fieldsInDeclarationOrder() {
    std::array<FieldCoding<T>, boost::mp11::mp_size<RecordMembers<T>>::value> fields{};
    std::size_t index = 0;
    boost::mp11::mp_for_each<RecordMembers<T>>([&](auto descriptor) {
        using D = decltype(descriptor);
        fields[index++] = FieldCoding<T>{D::name, &readField<T, D, const JsonValue>, &readField<T, D, JsonValue>,
                                         &encodeField<T, D>, &addField<T, D>};
    });
    return fields;
}

// Byte order of the names, the order in which JsonObject keeps its members.
template <class T> constexpr auto fieldsSortedByName() {
    auto fields = fieldsInDeclarationOrder<T>();
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return fields;
}

template <DescribedRecord T> struct Coder<T> {
    static constexpr auto declaredFields = fieldsInDeclarationOrder<T>();
    static constexpr auto sortedFields = fieldsSortedByName<T>();

    static void decodeInto(T& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isObject()) failWrongKind(path, "an object", value);
        readFields(out, value.asObject(), path);
    }

    static void consumeInto(T& out, JsonValue& value, const DecodePath* path) {
        if (auto* members = value.membersToConsume()) {
            readFields(out, *members, path);
        } else {
            decodeInto(out, value, path);
        }
    }

    static void encode(JsonWriter& writer, const T& value) {
        writer.beginObject();
        const auto& fields = writer.style().sortKeys ? sortedFields : declaredFields;
        for (const FieldCoding<T>& field : fields) field.encode(writer, value);
        writer.endObject();
    }

    static JsonValue toValue(const T& value) {
        std::vector<JsonObject::Member> members;
        members.reserve(sortedFields.size());
        for (const FieldCoding<T>& field : sortedFields) field.addMember(members, value);
        return JsonValue::object(JsonObject(std::move(members)));
    }

private:
    // One merged walk over two sorted sequences: the object's members and the
    // fields. `Members` is a const JsonObject, or a member list being consumed.
    template <class Members> static void readFields(T& out, Members& members, const DecodePath* path) {
        auto member = members.begin();
        const auto end = members.end();
        for (const FieldCoding<T>& field : sortedFields) {
            auto* found = decltype(&member->second){nullptr};
            // Well-formed input has each field's key next, so equality (which
            // compares lengths before bytes) is tried before order.
            for (; member != end; ++member) {
                const std::string_view key = member->first;
                if (key == field.name) {
                    found = &member->second;
                    ++member;
                    break;
                }
                if (field.name < key) break;
            }
            if constexpr (std::is_const_v<std::remove_pointer_t<decltype(found)>>) {
                field.decode(out, found, path);
            } else {
                field.consume(out, found, path);
            }
        }
    }
};

} // namespace ombrix::recordCoding
