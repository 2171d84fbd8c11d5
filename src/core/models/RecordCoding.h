// Reading and writing records by one set of rules, so that a record's JSON form
// follows from its field list alone. Any struct listed with BOOST_DESCRIBE_STRUCT
// gets decoding and encoding without code of its own:
//   - key = field name, case-sensitive; undeclared keys are ignored;
//   - required fields must be present and non-null; `std::optional` fields read as
//     absent when missing or null and are left out when absent;
//   - integers take whole numbers only (2.0 yes, 2.5 no); numbers take any number;
//     flags take only true and false; lists and nested records recurse;
//   - a decode succeeds whole or throws `DecodingError` naming the failing member's path.
#pragma once

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/json/MCPBridgeJSONValue.h"
#include "core/models/RecordCodingSupport.h"

#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombrix {

namespace recordCoding {

template <class T>
struct Coder;

template <class T>
concept DescribedRecord = std::is_class_v<T> && boost::describe::has_describe_members<T>::value;

template <class T>
concept DescribedEnum = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

template <class T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// ---- Leaves ----

template <>
struct Coder<std::string> {
    static void decodeInto(std::string& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isString()) failWrongKind(path, "a string", value);
        out = value.asString();
    }
    static void encode(JsonWriter& writer, const std::string& value) { writer.string(value); }
    static JsonValue toValue(const std::string& value) { return JsonValue::string(value); }
};

template <>
struct Coder<bool> {
    static void decodeInto(bool& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isBool()) failWrongKind(path, "true or false", value);
        out = value.asBool();
    }
    static void encode(JsonWriter& writer, bool value) { writer.boolean(value); }
    static JsonValue toValue(bool value) { return JsonValue::boolean(value); }
};

template <WholeNumber T>
struct Coder<T> {
    static void decodeInto(T& out, const JsonValue& value, const DecodePath* path) {
        const std::int64_t whole = readWholeNumber(value, path);
        if (!std::in_range<T>(whole)) failOutOfRange(path, whole);
        out = static_cast<T>(whole);
    }
    static void encode(JsonWriter& writer, T value) { writer.integer(checkedInt64(value)); }
    static JsonValue toValue(T value) { return JsonValue::integer(checkedInt64(value)); }

private:
    static std::int64_t checkedInt64(T value) {
        if (!std::in_range<std::int64_t>(value)) throw JsonWriteError("integer beyond the signed 64-bit range");
        return static_cast<std::int64_t>(value);
    }
};

template <>
struct Coder<double> {
    static void decodeInto(double& out, const JsonValue& value, const DecodePath* path) {
        if (value.isDouble()) {
            out = value.asDouble();
        } else if (value.isInteger()) {
            out = static_cast<double>(value.asInteger());
        } else {
            failWrongKind(path, "a number", value);
        }
    }
    static void encode(JsonWriter& writer, double value) { writer.number(value); }
    static JsonValue toValue(double value) { return JsonValue::number(value); }
};

template <>
struct Coder<JsonValue> {
    static void decodeInto(JsonValue& out, const JsonValue& value, const DecodePath*) { out = value; }
    static void encode(JsonWriter& writer, const JsonValue& value) { writer.value(value); }
    static JsonValue toValue(const JsonValue& value) { return value; }
};

template <>
struct Coder<JsonObject> {
    static void decodeInto(JsonObject& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isObject()) failWrongKind(path, "an object", value);
        out = value.asObject();
    }
    static void encode(JsonWriter& writer, const JsonObject& value) {
        writer.beginObject();
        for (const auto& [key, member] : value) {
            writer.key(key);
            writer.value(member);
        }
        writer.endObject();
    }
    static JsonValue toValue(const JsonObject& value) { return JsonValue::object(value); }
};

/// A described enumeration is coded as the name of its enumerator.
template <DescribedEnum E>
struct Coder<E> {
    static void decodeInto(E& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isString()) failWrongKind(path, "a string", value);
        const std::string_view text = value.asString();
        bool found = false;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto enumerator) {
            if (!found && text == enumerator.name) {
                out = enumerator.value;
                found = true;
            }
        });
        if (!found) failUnknownName(path, text);
    }
    static void encode(JsonWriter& writer, E value) { writer.string(nameOf(value)); }
    static JsonValue toValue(E value) { return JsonValue::string(std::string(nameOf(value))); }

private:
    static std::string_view nameOf(E value) {
        std::string_view name;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto enumerator) {
            if (value == enumerator.value) name = enumerator.name;
        });
        if (name.empty()) throw JsonWriteError("enumeration value without a name");
        return name;
    }
};

// ---- Containers ----

template <class E>
struct Coder<std::vector<E>> {
    static void decodeInto(std::vector<E>& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isArray()) failWrongKind(path, "an array", value);
        const JsonArray& elements = value.asArray();
        out.clear();
        out.resize(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            const DecodePath elementPath{path, {}, index, true};
            Coder<E>::decodeInto(out[index], elements[index], &elementPath);
        }
    }
    static void encode(JsonWriter& writer, const std::vector<E>& value) {
        writer.beginArray();
        for (const E& element : value) Coder<E>::encode(writer, element);
        writer.endArray();
    }
    static JsonValue toValue(const std::vector<E>& value) {
        JsonArray elements;
        elements.reserve(value.size());
        for (const E& element : value) elements.push_back(Coder<E>::toValue(element));
        return JsonValue::array(std::move(elements));
    }
};

/// JSON null reads as absent, also for an optional JSON value. Record fields
/// leave an absent optional out; elsewhere (a list element, a whole document)
/// absent can only be written as null.
template <class E>
struct Coder<std::optional<E>> {
    static void decodeInto(std::optional<E>& out, const JsonValue& value, const DecodePath* path) {
        if (value.isNull()) {
            out.reset();
            return;
        }
        Coder<E>::decodeInto(out.emplace(), value, path);
    }
    static void encode(JsonWriter& writer, const std::optional<E>& value) {
        if (value) {
            Coder<E>::encode(writer, *value);
        } else {
            writer.null();
        }
    }
    static JsonValue toValue(const std::optional<E>& value) {
        return value ? Coder<E>::toValue(*value) : JsonValue::null();
    }
};

// ---- Records ----

/// How one field of record `T` is read and written; one table per record type.
template <class T>
struct FieldCoding {
    std::string_view name;
    /// `member` is nullptr when the key is missing.
    void (*decode)(T& record, const JsonValue* member, const DecodePath* recordPath);
    /// Writes key and value, or nothing for an absent optional.
    void (*encode)(JsonWriter& writer, const T& record);
    /// Appends the member, or nothing for an absent optional.
    void (*addMember)(std::vector<JsonObject::Member>& members, const T& record);
};

template <class T, class D>
void decodeField(T& record, const JsonValue* member, const DecodePath* recordPath) {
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
    Coder<F>::decodeInto(field, *member, &path);
}

template <class T, class D>
void encodeField(JsonWriter& writer, const T& record) {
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

template <class T, class D>
void addField(std::vector<JsonObject::Member>& members, const T& record) {
    const auto& field = record.*D::pointer;
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsOptional<F>::value) {
        if (!field) return;
        members.emplace_back(D::name, Coder<typename F::value_type>::toValue(*field));
    } else {
        members.emplace_back(D::name, Coder<F>::toValue(field));
    }
}

template <class T>
using RecordMembers = boost::describe::describe_members<T, boost::describe::mod_public>;

template <class T>
constexpr auto fieldsInDeclarationOrder() {
    std::array<FieldCoding<T>, boost::mp11::mp_size<RecordMembers<T>>::value> fields{};
    std::size_t index = 0;
    boost::mp11::mp_for_each<RecordMembers<T>>([&](auto descriptor) {
        using D = decltype(descriptor);
        fields[index++] = FieldCoding<T>{D::name, &decodeField<T, D>, &encodeField<T, D>, &addField<T, D>};
    });
    return fields;
}

// Byte order of the names, the order in which JsonObject keeps its members.
template <class T>
constexpr auto fieldsSortedByName() {
    auto fields = fieldsInDeclarationOrder<T>();
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return fields;
}

template <DescribedRecord T>
struct Coder<T> {
    static constexpr auto declaredFields = fieldsInDeclarationOrder<T>();
    static constexpr auto sortedFields = fieldsSortedByName<T>();

    static void decodeInto(T& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isObject()) failWrongKind(path, "an object", value);
        const JsonObject& object = value.asObject();
        // One merged walk over two sorted sequences: the object's members and the fields.
        auto member = object.begin();
        const auto end = object.end();
        for (const FieldCoding<T>& field : sortedFields) {
            const JsonValue* found = nullptr;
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
            field.decode(out, found, path);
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
};

} // namespace recordCoding

/// Reads a record (or a list, optional, string, number, flag or JSON value) from
/// a JSON value. Throws `DecodingError` whose description starts with the path of
/// the failing member, e.g. "roots[0].children[3].frame.width: expected a number".
template <class T>
T decodeRecord(const JsonValue& value) {
    T record{};
    recordCoding::Coder<T>::decodeInto(record, value, nullptr);
    return record;
}

/// Parses the text and reads a record from it; both fail with `DecodingError`.
template <class T>
T decodeRecordFromJson(std::string_view text) {
    return decodeRecord<T>(parseJson(text));
}

/// Writes the record as one JSON value into the writer's next slot, fields in
/// sorted-key order when the writer's style sorts keys, else in declaration order.
template <class T>
void encodeRecord(JsonWriter& writer, const T& record) {
    recordCoding::Coder<T>::encode(writer, record);
}

/// The record as a JSON value, by the same rules as `encodeRecord`.
template <class T>
JsonValue recordToJsonValue(const T& record) {
    return recordCoding::Coder<T>::toValue(record);
}

/// The record as a whole JSON document in the given text form.
template <class T>
std::string recordToJsonText(const T& record, JsonTextStyle style) {
    std::string text;
    JsonWriter writer(text, style);
    encodeRecord(writer, record);
    return text;
}

} // namespace ombrix
