/*
 * Formats log lines as time, level, optional label, module and message, and hands each finished
 * line to the logger's sink. The line is built only once the level check passes.
 */
#include "core/log/Logger.h"

#include <ctime>
#include <utility>

namespace ombrix {

std::string currentLocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A time of -1 means the clock could not be read. localtime_r writes into `local` rather than
    // into shared static storage.
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return "<unknown>";
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    if (length == 0) return "<unknown>";
    return std::string(text, length);
}

std::string formatLogLine(std::string_view time, LogLevel level, std::string_view label, std::string_view module,
                          std::string_view message) {
    std::string line;
    // The 24 extra bytes cover the separators and the longest level name: "critical" plus six
    // separator characters plus the line feed needs only 16.
    line.reserve(time.size() + label.size() + module.size() + message.size() + 24);
    line.append(time);
    line.push_back(' ');
    line.append(logLevelName(level));
    if (!label.empty()) {
        line.push_back(' ');
        line.append(label);
    }
    line.append(": [");
    line.append(module);
    line.append("] ");
    line.append(message);
    line.push_back('\n');
    return line;
}

Logger::Logger(std::string label, LogSink sink) : label_(std::move(label)), sink_(std::move(sink)) {}

Logger Logger::withModule(std::string module) const {
    // The copy keeps the label, the sink and the minimum level, and only the module changes.
    Logger copy = *this;
    copy.module_ = std::move(module);
    return copy;
}

void Logger::log(LogLevel level, std::string_view message) const {
    // An empty sink drops lines. Checking the level first means a disabled line is never formatted
    // and never reads the clock.
    if (!isEnabled(level) || !sink_) return;
    sink_(formatLogLine(currentLocalTimeText(), level, label_, module_, message));
}

} // namespace ombrix
