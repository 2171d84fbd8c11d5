// Readable gtest failure output for JSON values.
#pragma once

#include "core/json/DecodingError.h"
#include "core/json/JsonWriter.h"

#include <ostream>

namespace ombrix {

inline void PrintTo(const MCPBridgeJSONValue& value, std::ostream* os) {
    try {
        *os << toJsonText(value);
    } catch (const JsonWriteError&) {
        *os << "<non-finite double>";
    }
}

} // namespace ombrix
