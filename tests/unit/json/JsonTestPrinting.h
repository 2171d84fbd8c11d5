// Readable gtest failure output for JSON values.
#pragma once

#include "core/json/DecodingError.h"
#include "core/json/JsonWriter.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace ombrix {

inline void PrintTo(const JsonValue& value, std::ostream* os) {
    try {
        *os << toJsonText(value);
    } catch (const JsonWriteError&) {
        *os << "<non-finite double>";
    }
}

/// Parameterised cases named by position: test names must not depend on the
/// printed parameter (it may hold addresses, blanks or quotes).
struct CaseNumberName {
    template <typename Info> std::string operator()(const Info& info) const {
        return "case" + std::to_string(info.index);
    }
};

} // namespace ombrix
