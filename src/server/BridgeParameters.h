// Building the "params" object of a bridge request member by member, with the
// rule every tool follows: an optional argument the agent left out is not sent
// at all, and nothing is put in its place.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix {

class BridgeParameters {
public:
    BridgeParameters& add(std::string_view key, std::string value) {
        return addValue(key, JsonValue::string(std::move(value)));
    }
    BridgeParameters& add(std::string_view key, std::int64_t value) { return addValue(key, JsonValue::integer(value)); }
    BridgeParameters& add(std::string_view key, bool value) { return addValue(key, JsonValue::boolean(value)); }
    /// Sent as an array of strings in the given order, also when empty.
    BridgeParameters& add(std::string_view key, const std::vector<std::string>& values) {
        JsonArray elements;
        elements.reserve(values.size());
        for (const std::string& value : values) elements.push_back(JsonValue::string(value));
        return addValue(key, JsonValue::array(std::move(elements)));
    }
    BridgeParameters& add(std::string_view key, JsonValue value) { return addValue(key, std::move(value)); }
    // A string literal would otherwise pick the bool overload.
    BridgeParameters& add(std::string_view key, const char* value) = delete;

    /// Adds the member only when the argument is present.
    template <typename T>
    BridgeParameters& addIfPresent(std::string_view key, std::optional<T> value) {
        if (value) add(key, std::move(*value));
        return *this;
    }

    [[nodiscard]] JsonObject build() && { return JsonObject(std::move(members_)); }

private:
    BridgeParameters& addValue(std::string_view key, JsonValue value) {
        members_.emplace_back(std::string(key), std::move(value));
        return *this;
    }

    std::vector<JsonObject::Member> members_;
};

} // namespace ombrix
