// Taking the server's replies apart in end-to-end tests: a member by name
// (null when missing, so chains of lookups never throw) and the compact line
// a value is written as.
#pragma once

#include "core/json/JsonValue.h"
#include "core/json/JsonWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The member under `key`, or a null value when there is none.
inline const JsonValue& member(const JsonValue& object, std::string_view key) {
    static const JsonValue missing;
    const JsonValue* found = object.isObject() ? object.asObject().find(key) : nullptr;
    return found != nullptr ? *found : missing;
}

/// The names of an object's members, in (sorted) order.
inline std::vector<std::string> memberNames(const JsonValue& object) {
    std::vector<std::string> names;
    if (object.isObject()) {
        for (const auto& [key, value] : object.asObject()) names.push_back(key);
    }
    return names;
}

/// The value as standard output writes it: compact, keys sorted.
inline std::string compact(const JsonValue& value) { return toJsonText(value, stdoutLineStyle); }

} // namespace ombrix
