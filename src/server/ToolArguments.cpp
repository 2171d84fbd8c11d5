#include "server/ToolArguments.h"

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/models/RecordCoding.h"
#include "server/ToolCallError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <stdexcept>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace ombrix {
namespace {

// 2^63 and 2^64 as doubles: the signed range ends just below the first, the
// unsigned one just below the second.
constexpr double twoToThe63 = 9223372036854775808.0;
constexpr double twoToThe64 = 18446744073709551616.0;

bool isWholeNumber(double value) { return std::isfinite(value) && std::trunc(value) == value; }

// A whole double that a signed 64-bit integer holds exactly.
bool isSignedWholeNumber(double value) { return isWholeNumber(value) && value >= -twoToThe63 && value < twoToThe63; }

// The name of a value type in argument errors.
std::string_view valueTypeName(ToolValueType type) {
    switch (type) {
    case ToolValueType::string: return "String";
    case ToolValueType::integer: return "Int";
    case ToolValueType::floatingPoint: return "Double";
    case ToolValueType::boolean: return "Bool";
    case ToolValueType::stringList: return "Array of String";
    case ToolValueType::attributeValueInput: return "AttributeValueInput";
    }
    return "String";
}

// ---- Int ----

// Decimal digits with an optional leading sign and nothing else, in range.
std::optional<std::int64_t> integerFromText(std::string_view text) {
    std::size_t digitsStart = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) digitsStart = 1;
    if (digitsStart == text.size()) return std::nullopt;
    for (std::size_t index = digitsStart; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') return std::nullopt;
    }
    // from_chars takes a minus sign but no plus sign.
    const std::size_t parseStart = text.front() == '+' ? 1 : 0;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + parseStart, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integerFrom(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::integer: return value.asInteger();
    case JsonValue::Kind::number: {
        const double number = value.asDouble();
        if (isSignedWholeNumber(number)) {
            return static_cast<std::int64_t>(number);
        }
        return std::nullopt;
    }
    case JsonValue::Kind::string: return integerFromText(value.asString());
    case JsonValue::Kind::boolean: return value.asBool() ? 1 : 0;
    default: return std::nullopt;
    }
}

// ---- Double ----

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isCWhiteSpace(char character) { return character == ' ' || (character >= '\t' && character <= '\r'); }

// What strtod reads in the C locale, when it reads the whole text and the text
// does not start with white space (which strtod would skip) or NUL.
std::optional<double> doubleFromText(const std::string& text) {
    if (text.empty() || text.front() == '\0' || isCWhiteSpace(text.front())) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    // A NUL inside the text stops strtod early, so it fails here too.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> doubleFrom(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::integer: return static_cast<double>(value.asInteger());
    case JsonValue::Kind::number: return value.asDouble();
    case JsonValue::Kind::string: return doubleFromText(value.asString());
    case JsonValue::Kind::boolean: return value.asBool() ? 1.0 : 0.0;
    default: return std::nullopt;
    }
}

// ---- Bool ----

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
        if (character != lowerCase[index]) return false;
    }
    return true;
}

std::optional<bool> booleanFrom(const JsonValue& value) {
    if (value.isBool()) return value.asBool();
    if (value.isString()) {
        if (equalsIgnoringCase(value.asString(), "true")) return true;
        if (equalsIgnoringCase(value.asString(), "false")) return false;
    }
    return std::nullopt;
}

// ---- List of texts ----

// The list a string holds as JSON text: an array of strings and nothing else.
std::optional<std::vector<std::string>> stringListFromJsonText(std::string_view text) {
    JsonValue parsed;
    try {
        parsed = parseJson(text);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    if (!parsed.isArray()) return std::nullopt;
    std::vector<std::string> list;
    list.reserve(parsed.asArray().size());
    for (const JsonValue& element : parsed.asArray()) {
        if (!element.isString()) return std::nullopt;
        list.push_back(element.asString());
    }
    return list;
}

std::vector<std::string> stringListFrom(std::string_view name, const JsonValue& value) {
    if (value.isArray()) {
        std::vector<std::string> list;
        list.reserve(value.asArray().size());
        for (const JsonValue& element : value.asArray()) {
            // An element of the wrong kind is named by itself, against the element type.
            if (!element.isString()) {
                throw ToolCallError::wrongType(name, valueTypeName(ToolValueType::string), jsonKindName(element));
            }
            list.push_back(element.asString());
        }
        return list;
    }
    if (value.isString()) {
        if (auto list = stringListFromJsonText(value.asString())) return std::move(*list);
    }
    throw ToolCallError::wrongType(name, valueTypeName(ToolValueType::stringList), jsonKindName(value));
}

// ---- AttributeValueInput ----

AttributeValueInput attributeValueInputFrom(std::string_view name, const JsonValue& value) {
    const std::string_view typeName = valueTypeName(ToolValueType::attributeValueInput);
    try {
        if (value.isObject()) return decodeRecord<AttributeValueInput>(value);
        if (value.isString()) {
            const JsonValue parsed = parseJson(value.asString());
            if (parsed.isObject()) return decodeRecord<AttributeValueInput>(parsed);
        }
    } catch (const DecodingError&) {}
    throw ToolCallError::wrongType(name, typeName, jsonKindName(value));
}

template <typename T>
T orWrongType(std::optional<T> read, std::string_view name, ToolValueType type, const JsonValue& value) {
    if (!read) throw ToolCallError::wrongType(name, valueTypeName(type), jsonKindName(value));
    return *read;
}

} // namespace

std::string_view jsonKindName(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::boolean: return "Bool";
    case JsonValue::Kind::integer: return "Int";
    case JsonValue::Kind::number: {
        // Kinds go by the number, not by how it was written: 2.0 and 1e2 are Int.
        const double number = value.asDouble();
        if (isSignedWholeNumber(number)) return "Int";
        if (!isWholeNumber(number) || number < twoToThe63 || number > twoToThe64) return "Double";
        // The unsigned maximum, one below 2^64, reads as the double 2^64 too: the text tells them apart.
        const bool unsignedText = value.writtenWholeNumber().range == WrittenWholeNumber::Range::unsigned64;
        return number < twoToThe64 || unsignedText ? "UInt" : "Double";
    }
    case JsonValue::Kind::string: return "String";
    case JsonValue::Kind::array: return "Array";
    case JsonValue::Kind::object: return "Object";
    case JsonValue::Kind::null: return "Null";
    }
    return "Null";
}

ToolArgumentValue readToolArgument(std::string_view name, ToolValueType type, const JsonValue& value) {
    switch (type) {
    case ToolValueType::string:
        if (!value.isString()) throw ToolCallError::wrongType(name, valueTypeName(type), jsonKindName(value));
        return value.asString();
    case ToolValueType::integer: return orWrongType(integerFrom(value), name, type, value);
    case ToolValueType::floatingPoint: return orWrongType(doubleFrom(value), name, type, value);
    case ToolValueType::boolean: return orWrongType(booleanFrom(value), name, type, value);
    case ToolValueType::stringList: return stringListFrom(name, value);
    case ToolValueType::attributeValueInput: return attributeValueInputFrom(name, value);
    }
    throw std::logic_error("unknown tool value type");
}

void checkRequiredParameters(const std::vector<ToolParameter>& parameters, const JsonObject& arguments) {
    for (const ToolParameter& parameter : parameters) {
        if (parameter.required && !parameter.declaredDefault && arguments.find(parameter.name) == nullptr) {
            throw ToolCallError::missingParameter(parameter.name);
        }
    }
}

} // namespace ombrix
