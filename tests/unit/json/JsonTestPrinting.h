// Readable gtest failure output for JSON values.
#pragma once

#include "core/json/DecodingError.h"
#include "core/json/JsonWriter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace ombrix {

inline void PrintTo(const JsonValue& value, std::ostream* os) {
    try {
        *os << toJsonText(value);
    } catch (const JsonWriteError&) {
        *os << "<non-finite double>";
    }
}

/// Text as a test's name may show it: CTest names a case after its printed
/// parameter, and a control byte there could not be typed.
inline std::string typeableText(std::string_view text) {
    std::string typeable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            typeable += c;
        } else if (c == '\t' || c == '\r' || c == '\n') {
            typeable += c == '\t' ? "\\t" : c == '\r' ? "\\r" : "\\n";
        } else {
            constexpr char digits[] = "0123456789ABCDEF";
            typeable += {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
        }
    }
    return typeable;
}

/// Parameterised cases named by position: test names must not depend on the
/// printed parameter (it may hold addresses, blanks or quotes).
struct CaseNumberName {
    template <typename Info> std::string operator()(const Info& info) const {
        return "case" + std::to_string(info.index);
    }
};

} // namespace ombrix
