// The seven severities every log line carries, lowest first.
#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix {

enum class LogLevel : std::uint8_t { trace, debug, info, notice, warning, error, critical };

/// The level's name as it appears in a log line ("trace" … "critical").
constexpr std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::trace: return "trace";
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    case LogLevel::critical: return "critical";
    }
    return "unknown";
}

} // namespace ombrix
