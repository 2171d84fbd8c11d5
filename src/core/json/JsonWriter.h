// Writing values and records as JSON text in the system's four text forms.
#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// How a document is laid out. Keys are always written in the order the
/// caller gives them; values hold their object members already sorted, and the
/// record encoder emits fields in sorted-key order when `sortKeys` is set.
struct JsonTextStyle {
    bool sortKeys = false;
    bool escapeSlash = false;
    bool pretty = false;
};

/// Bridge frames: compact, member order not defined.
inline constexpr JsonTextStyle bridgeFrameStyle{false, false, false};
/// Every line on standard output: compact, keys sorted, "/" plain.
inline constexpr JsonTextStyle stdoutLineStyle{true, false, false};
/// The text item of a tool result: compact, keys sorted, "/" written as "\/".
inline constexpr JsonTextStyle toolResultTextStyle{true, true, false};
/// A resource's text: pretty-printed, keys sorted.
inline constexpr JsonTextStyle resourceTextStyle{true, false, true};

/// A streaming writer that appends to a string. The caller drives structure;
/// the writer places commas, colons and (when pretty) line breaks and indentation.
/// Throws `JsonWriteError` for a non-finite double.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, JsonTextStyle style = bridgeFrameStyle);

    [[nodiscard]] const JsonTextStyle& style() const { return style_; }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// An object member's key; the next value written is its value.
    void key(std::string_view name);

    void boolean(bool value);
    void integer(std::int64_t value);
    /// Shortest text that reads back as the same double ("1", "0.5", "1e+300").
    void number(double value);
    void string(std::string_view value);
    void null();
    void value(const JsonValue& value);

private:
    void beforeValue();
    void newlineAndIndent();

    std::string& out_;
    JsonTextStyle style_;
    // Per open container: whether it has had a member/element yet.
    std::vector<bool> firstInContainer_;
    bool afterKey_ = false;
};

/// Writes one value as a whole document in the given style.
std::string toJsonText(const JsonValue& value, JsonTextStyle style = bridgeFrameStyle);

} // namespace ombrix
