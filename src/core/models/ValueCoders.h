// How each kind of field value is read from and written to JSON: text,
// integers, numbers, flags, JSON values, enumerations, lists and optionals.
// Records themselves are in RecordCoder.h; callers use RecordCoding.h.
#pragma once

#include "core/json/DecodingError.h"
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCodingSupport.h"

#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombrix::recordCoding {

// Only declared: coding a type with no specialization below, or in RecordCoder.h, fails to
// compile.
template <class T> struct Coder;

// Selects the record coder for any class listed with BOOST_DESCRIBE_STRUCT.
template <class T>
concept DescribedRecord = std::is_class_v<T> && boost::describe::has_describe_members<T>::value;

template <class T>
concept DescribedEnum = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

// Leaves out bool so that flags use `Coder<bool>` and accept only true and false, never 0 or 1.
template <class T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;

// The record coder uses this to decide whether a missing key resets the field or fails the decode.
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

/// Reads `value`, which the caller owns and discards afterwards, so that
/// strings and uniquely owned containers can be moved out instead of copied.
/// Types without a consuming reader simply copy.
template <class T> void consumeInto(T& out, JsonValue& value, const DecodePath* path) {
    // Checked at compile time: flags, integers, doubles and enumerations have no consuming reader,
    // so they take the copying branch.
    if constexpr (requires { Coder<T>::consumeInto(out, value, path); }) {
        Coder<T>::consumeInto(out, value, path);
    } else {
        Coder<T>::decodeInto(out, value, path);
    }
}

// ---- Leaves ----

template <> struct Coder<std::string> {
    static void decodeInto(std::string& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isString()) failWrongKind(path, "a string", value);
        // Copies the text; the consuming reader below moves it instead.
        out = value.asString();
    }
    static void consumeInto(std::string& out, JsonValue& value, const DecodePath* path) {
        // A null pointer means the value offers no string to take, and that is reported as a wrong
        // kind. After the move, the source string is left moved-from.
        std::string* text = value.stringToConsume();
        if (text == nullptr) failWrongKind(path, "a string", value);
        out = std::move(*text);
    }
    static void encode(JsonWriter& writer, const std::string& value) { writer.string(value); }
    static JsonValue toValue(const std::string& value) { return JsonValue::string(value); }
};

template <> struct Coder<bool> {
    static void decodeInto(bool& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isBool()) failWrongKind(path, "true or false", value);
        out = value.asBool();
    }
    static void encode(JsonWriter& writer, bool value) { writer.boolean(value); }
    static JsonValue toValue(bool value) { return JsonValue::boolean(value); }
};

template <WholeNumber T> struct Coder<T> {
    static void decodeInto(T& out, const JsonValue& value, const DecodePath* path) {
        const std::int64_t whole = readWholeNumber(value, path);
        // Narrows after the range check. For a 32-bit field, 3000000000 fails with "integer out of
        // range, got 3000000000" rather than wrapping.
        if (!std::in_range<T>(whole)) failOutOfRange(path, whole);
        out = static_cast<T>(whole);
    }
    static void encode(JsonWriter& writer, T value) { writer.integer(checkedInt64(value)); }
    static JsonValue toValue(T value) { return JsonValue::integer(checkedInt64(value)); }

private:
    static std::int64_t checkedInt64(T value) {
        // Only wide unsigned types can fail here; an unsigned 64-bit value above the signed
        // maximum throws instead of turning negative.
        if (!std::in_range<std::int64_t>(value)) throw JsonWriteError("integer beyond the signed 64-bit range");
        return static_cast<std::int64_t>(value);
    }
};

template <> struct Coder<double> {
    static void decodeInto(double& out, const JsonValue& value, const DecodePath* path) {
        if (value.isDouble()) {
            out = value.asDouble();
        } else if (value.isInteger()) {
            // Integers widen to double, which rounds above 2^53; 9007199254740993, for example,
            // becomes 9007199254740992.
            out = static_cast<double>(value.asInteger());
        } else {
            failWrongKind(path, "a number", value);
        }
    }
    static void encode(JsonWriter& writer, double value) { writer.number(value); }
    static JsonValue toValue(double value) { return JsonValue::number(value); }
};

template <> struct Coder<JsonValue> {
    // Accepts every kind, JSON null included, so this read never fails and needs no path.
    static void decodeInto(JsonValue& out, const JsonValue& value, const DecodePath*) { out = value; }
    static void consumeInto(JsonValue& out, JsonValue& value, const DecodePath*) { out = std::move(value); }
    static void encode(JsonWriter& writer, const JsonValue& value) { writer.value(value); }
    static JsonValue toValue(const JsonValue& value) { return value; }
};

template <> struct Coder<JsonObject> {
    static void decodeInto(JsonObject& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isObject()) failWrongKind(path, "an object", value);
        out = value.asObject();
    }
    static void consumeInto(JsonObject& out, JsonValue& value, const DecodePath* path) {
        // When no member list can be taken, the copying read runs, and that read also rejects a
        // value that is not an object.
        if (auto* members = value.membersToConsume()) {
            out = JsonObject(std::move(*members)); // already sorted: nothing to reorder
        } else {
            decodeInto(out, value, path);
        }
    }
    static void encode(JsonWriter& writer, const JsonObject& value) {
        writer.beginObject();
        // Writes the members in the order the object stores them, whatever the writer's style.
        for (const auto& [key, member] : value) {
            writer.key(key);
            writer.value(member);
        }
        writer.endObject();
    }
    static JsonValue toValue(const JsonObject& value) { return JsonValue::object(value); }
};

/// A described enumeration is coded as the name of its enumerator.
template <DescribedEnum E> struct Coder<E> {
    static void decodeInto(E& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isString()) failWrongKind(path, "a string", value);
        const std::string_view text = value.asString();
        bool found = false;
        // Compares the text exactly, so case matters. `found` keeps the first matching enumerator.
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
            // There is no early exit, so when two enumerators share a value the name declared last
            // is written.
            if (value == enumerator.value) name = enumerator.name;
        });
        // Reached for a value that matches no enumerator, such as an integer cast to the
        // enumeration.
        if (name.empty()) throw JsonWriteError("enumeration value without a name");
        return name;
    }
};

// ---- Containers ----

template <class E> struct Coder<std::vector<E>> {
    static void decodeInto(std::vector<E>& out, const JsonValue& value, const DecodePath* path) {
        if (!value.isArray()) failWrongKind(path, "an array", value);
        const JsonArray& elements = value.asArray();
        // Clearing and resizing default-constructs every element so each one is decoded in place.
        // If an element throws, the elements before it stay decoded and the rest stay default.
        out.clear();
        out.resize(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            // The element's index becomes a path step, so a failure in the third element shows
            // "[2]".
            const DecodePath elementPath{path, {}, index, true};
            Coder<E>::decodeInto(out[index], elements[index], &elementPath);
        }
    }
    static void consumeInto(std::vector<E>& out, JsonValue& value, const DecodePath* path) {
        // A null pointer sends the read to the copying path, which also rejects a value that is
        // not an array.
        JsonArray* elements = value.arrayToConsume();
        if (elements == nullptr) {
            decodeInto(out, value, path);
            return;
        }
        out.clear();
        out.resize(elements->size());
        for (std::size_t index = 0; index < elements->size(); ++index) {
            const DecodePath elementPath{path, {}, index, true};
            // Each element is consumed in turn; after that, its source slot is reset to an empty
            // value.
            recordCoding::consumeInto(out[index], (*elements)[index], &elementPath);
            // Release what is left of the element while it is still in cache.
            (*elements)[index] = JsonValue();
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
template <class E> struct Coder<std::optional<E>> {
    static void decodeInto(std::optional<E>& out, const JsonValue& value, const DecodePath* path) {
        // Null is handled before the inner coder runs, so a decoded `std::optional<JsonValue>`
        // never holds JSON null.
        if (value.isNull()) {
            out.reset();
            return;
        }
        // `emplace` default-constructs the value first; if the inner read throws, `out` stays
        // engaged with a value that was only partly read.
        Coder<E>::decodeInto(out.emplace(), value, path);
    }
    static void consumeInto(std::optional<E>& out, JsonValue& value, const DecodePath* path) {
        if (value.isNull()) {
            out.reset();
            return;
        }
        recordCoding::consumeInto(out.emplace(), value, path);
    }
    static void encode(JsonWriter& writer, const std::optional<E>& value) {
        if (value) {
            Coder<E>::encode(writer, *value);
        } else {
            // Outside a record's fields, absent can only be written as JSON null.
            writer.null();
        }
    }
    static JsonValue toValue(const std::optional<E>& value) {
        return value ? Coder<E>::toValue(*value) : JsonValue::null();
    }
};

} // namespace ombrix::recordCoding
