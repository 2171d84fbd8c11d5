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
#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCoder.h"
#include "core/models/ValueCoders.h"

#include <string>
#include <string_view>
#include <utility>

namespace ombrix {

/// Reads a record (or a list, optional, string, number, flag or JSON value) from
/// a JSON value. Throws `DecodingError` whose description starts with the path of
/// the failing member, e.g. "roots[0].children[3].frame.width: expected a number".
template <class T> T decodeRecord(const JsonValue& value) {
    T record{};
    recordCoding::Coder<T>::decodeInto(record, value, nullptr);
    return record;
}

/// The same, taking the value apart as it reads: strings move into the record
/// instead of being copied, and the value's parts that no other value shares
/// are released as soon as they have been read. Results equal the copying read.
template <class T> T decodeRecord(JsonValue&& value) {
    T record{};
    JsonValue owned = std::move(value);
    recordCoding::consumeInto(record, owned, nullptr);
    return record;
}

/// Parses the text and reads a record from it; both fail with `DecodingError`.
template <class T> T decodeRecordFromJson(std::string_view text) { return decodeRecord<T>(parseJson(text)); }

/// Writes the record as one JSON value into the writer's next slot, fields in
/// sorted-key order when the writer's style sorts keys, else in declaration order.
template <class T> void encodeRecord(JsonWriter& writer, const T& record) {
    recordCoding::Coder<T>::encode(writer, record);
}

/// The record as a JSON value, by the same rules as `encodeRecord`.
template <class T> JsonValue recordToJsonValue(const T& record) { return recordCoding::Coder<T>::toValue(record); }

/// The record as a whole JSON document in the given text form.
template <class T> std::string recordToJsonText(const T& record, JsonTextStyle style) {
    std::string text;
    JsonWriter writer(text, style);
    encodeRecord(writer, record);
    return text;
}

} // namespace ombrix
