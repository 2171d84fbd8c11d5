// The non-template half of the record coder: where a decode is in the document,
// and the decoding errors that name that place.
#pragma once

#include "core/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrix::recordCoding {

/// One step of the way from the outermost value down to the value being read:
/// a member name, or an element index. Steps live on the decoder's stack and are
/// only turned into text when a decode fails.
struct DecodePath {
    const DecodePath* parent = nullptr;
    std::string_view member;
    std::size_t index = 0;
    bool isElement = false;
};

/// Throws `DecodingError` "<path>: <reason>" (just the reason at the outermost value).
[[noreturn]] void failDecoding(const DecodePath* path, std::string_view reason);

/// "expected <expected>", with ", got null" when the value is JSON null.
[[noreturn]] void failWrongKind(const DecodePath* path, std::string_view expected, const JsonValue& found);

/// An integer field's value outside the field's own range.
[[noreturn]] void failOutOfRange(const DecodePath* path, std::int64_t found);

/// A string that names none of an enumeration's cases.
[[noreturn]] void failUnknownName(const DecodePath* path, std::string_view found);

/// The value of an integer field: the integer case, or a double holding a whole
/// number within the signed 64-bit range (2.0 reads as 2; 2.5 fails).
std::int64_t readWholeNumber(const JsonValue& value, const DecodePath* path);

} // namespace ombrix::recordCoding
