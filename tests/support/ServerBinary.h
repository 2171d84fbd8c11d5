// The server binary that the soak and the benchmarks run: $OMBRIX_MCP_BINARY
// when set, else the one this build made (each such program is compiled with
// OMBRIX_MCP_BINARY naming it).
#pragma once

#include <cstdlib>
#include <string>

namespace ombrix::testSupport {

inline std::string serverBinary() {
    if (const char* configured = std::getenv("OMBRIX_MCP_BINARY"); configured != nullptr && *configured != '\0') {
        return configured;
    }
    return OMBRIX_MCP_BINARY;
}

} // namespace ombrix::testSupport
