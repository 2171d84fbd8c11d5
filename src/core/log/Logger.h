// Labelled loggers: every part of the system writes its log lines through one,
// so the line format and the minimum level are decided in a single place.
#pragma once

#include "core/log/LogLevel.h"
#include "core/log/LogSink.h"

#include <string>
#include <string_view>

namespace ombrix {

/// The local time as "%Y-%m-%dT%H:%M:%S%z" (e.g. "2025-03-01T14:05:09+0100"),
/// or "<unknown>" when the local time cannot be had.
std::string currentLocalTimeText();

/// One log line: "<time> <level>[ <label>]: [<module>] <message>\n".
std::string formatLogLine(std::string_view time, LogLevel level, std::string_view label, std::string_view module,
                          std::string_view message);

/// A labelled logger. Copies share nothing mutable: each has its own level.
class Logger {
public:
    /// Module name used when none is given.
    static constexpr std::string_view defaultModule = "ombrix";

    /// Writes lines at `notice` and above to `sink`.
    explicit Logger(std::string label, LogSink sink = standardErrorSink());

    void setMinimumLevel(LogLevel level) { minimumLevel_ = level; }
    [[nodiscard]] bool isEnabled(LogLevel level) const { return level >= minimumLevel_; }

    /// The same logger, naming `module` as the code that writes its lines.
    [[nodiscard]] Logger withModule(std::string module) const;

    void log(LogLevel level, std::string_view message) const;
    void trace(std::string_view message) const { log(LogLevel::trace, message); }
    void debug(std::string_view message) const { log(LogLevel::debug, message); }
    void info(std::string_view message) const { log(LogLevel::info, message); }
    void notice(std::string_view message) const { log(LogLevel::notice, message); }
    void warning(std::string_view message) const { log(LogLevel::warning, message); }
    void error(std::string_view message) const { log(LogLevel::error, message); }
    void critical(std::string_view message) const { log(LogLevel::critical, message); }

private:
    std::string label_;
    std::string module_{defaultModule};
    LogLevel minimumLevel_ = LogLevel::notice;
    LogSink sink_;
};

} // namespace ombrix
