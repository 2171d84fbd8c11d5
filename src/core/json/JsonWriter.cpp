/*
 * Turns JSON values into JSON text, appending to a string the caller owns. `value` dispatches on
 * the value's kind and recurses into arrays and objects. Each value and each container opener
 * first calls `beforeValue`, which reads a stack of "still first in this container" flags and an
 * after-key flag to place commas, line breaks and indentation. Calls must nest: a `key` before
 * each object member's value, and each end call must match its begin call. Strings and keys are
 * escaped through a 256-entry table picked by `escapeSlash`.
 */
#include "core/json/JsonWriter.h"

#include "core/json/DecodingError.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ombrix {

namespace {

// Which bytes need an escape: 0 = copy as is, otherwise the letter after the
// backslash ('u' for the \u00XX form). One table per choice for '/'.
constexpr std::array<char, 256> makeEscapeTable(bool escapeSlash) {
    // Entries start at 0, so any byte not set below, including every byte from 0x80 up, is copied
    // unchanged and UTF-8 text passes through raw.
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[static_cast<std::size_t>(c)] = 'u';
    }
    // These overwrite the 'u' set by the loop for five control characters with their short
    // escapes, so the loop must run first.
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    if (escapeSlash) {
        table['/'] = '/';
    }
    return table;
}

// Both tables are built at compile time, so choosing one costs nothing per call.
constexpr std::array<char, 256> escapesKeepingSlash = makeEscapeTable(false);
constexpr std::array<char, 256> escapesWithSlash = makeEscapeTable(true);

void appendEscape(std::string& out, unsigned char c, char letter) {
    if (letter != 'u') {
        const char pair[2] = {'\\', letter};
        out.append(pair, 2);
        return;
    }
    constexpr const char* hexDigits = "0123456789abcdef";
    const char sequence[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
    out.append(sequence, 6);
}

void appendQuoted(std::string& out, std::string_view text, bool escapeSlash) {
    const std::array<char, 256>& escapes = escapeSlash ? escapesWithSlash : escapesKeepingSlash;
    out.push_back('"');
    const char* runStart = text.data();
    const char* const end = text.data() + text.size();
    // For the text a"b this appends a, then \", and the final append after the loop adds b.
    for (const char* p = runStart; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const char letter = escapes[c];
        if (letter == 0) {
            continue;
        }
        // Plain runs go out in one piece.
        out.append(runStart, static_cast<std::size_t>(p - runStart));
        appendEscape(out, c, letter);
        runStart = p + 1;
    }
    out.append(runStart, static_cast<std::size_t>(end - runStart));
    out.push_back('"');
}

} // namespace

JsonWriter::JsonWriter(std::string& out, JsonTextStyle style) : out_(out), style_(style) {}

void JsonWriter::newlineAndIndent() {
    out_.push_back('\n');
    // Two spaces per open container: a member of a top-level object gets 2 spaces, and its closing
    // brace gets 0.
    out_.append(2 * firstInContainer_.size(), ' ');
}

// Places what goes before a value: nothing after a key; else a comma after an
// earlier sibling, and in pretty text a line break and the indentation.
void JsonWriter::beforeValue() {
    // A value right after its key stays on the key's line and takes no comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value sits in no container, so nothing goes before it.
    if (firstInContainer_.empty()) {
        return;
    }
    if (!firstInContainer_.back()) {
        out_.push_back(',');
    }
    firstInContainer_.back() = false;
    if (style_.pretty) {
        newlineAndIndent();
    }
}

void JsonWriter::beginObject() {
    beforeValue();
    out_.push_back('{');
    firstInContainer_.push_back(true);
}

void JsonWriter::endObject() {
    // The flag is still true only when nothing was written inside, so an empty container prints as
    // {} or [] with no line break, even in pretty style.
    const bool wasEmpty = firstInContainer_.back();
    // Popping before the line break puts the closing bracket at the parent's indentation.
    firstInContainer_.pop_back();
    if (style_.pretty && !wasEmpty) {
        newlineAndIndent();
    }
    out_.push_back('}');
}

void JsonWriter::beginArray() {
    beforeValue();
    out_.push_back('[');
    firstInContainer_.push_back(true);
}

void JsonWriter::endArray() {
    const bool wasEmpty = firstInContainer_.back();
    firstInContainer_.pop_back();
    if (style_.pretty && !wasEmpty) {
        newlineAndIndent();
    }
    out_.push_back(']');
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    appendQuoted(out_, name, style_.escapeSlash);
    if (style_.pretty) {
        out_.append(": ", 2);
    } else {
        out_.push_back(':');
    }
    afterKey_ = true;
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    if (value) {
        out_.append("true", 4);
    } else {
        out_.append("false", 5);
    }
}

void JsonWriter::integer(std::int64_t value) {
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void JsonWriter::number(double value) {
    // Checked before `beforeValue`, so the throw leaves no comma or indentation in the output for
    // this value.
    if (!std::isfinite(value)) {
        throw JsonWriteError("Cannot write the number " +
                             std::string(std::isnan(value) ? "NaN" : (value > 0 ? "+inf" : "-inf")) + " as JSON");
    }
    beforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void JsonWriter::string(std::string_view value) {
    beforeValue();
    appendQuoted(out_, value, style_.escapeSlash);
}

void JsonWriter::null() {
    beforeValue();
    out_.append("null", 4);
}

// Recursion depth follows the value's nesting, which the reader limits to `maximumJsonDepth`.
void JsonWriter::value(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::boolean: boolean(value.asBool()); return;
    case JsonValue::Kind::integer: integer(value.asInteger()); return;
    case JsonValue::Kind::number: number(value.asDouble()); return;
    case JsonValue::Kind::string: string(value.asString()); return;
    case JsonValue::Kind::array:
        beginArray();
        for (const JsonValue& element : value.asArray()) {
            this->value(element);
        }
        endArray();
        return;
    case JsonValue::Kind::object:
        beginObject();
        // Members come out in the object's stored ascending key-byte order, so the output is
        // sorted by key.
        for (const auto& [name, member] : value.asObject()) {
            key(name);
            this->value(member);
        }
        endObject();
        return;
    case JsonValue::Kind::null: null(); return;
    }
}

// If `number` throws, the partial text is discarded along with `out`.
std::string toJsonText(const JsonValue& value, JsonTextStyle style) {
    std::string out;
    JsonWriter writer(out, style);
    writer.value(value);
    return out;
}

} // namespace ombrix
