/*
 * Collects what loggers write in a vector guarded by a mutex, both reached through a shared
 * pointer. Each Logger made here captures its own copy of that pointer, so it can keep writing
 * from any thread even after the capture is destroyed. The readers copy the lines under the lock
 * and parse the copy, so contains and count re-parse every line on each call.
 */
#include "support/LogCapture.h"

#include <stdexcept>

namespace ombrix::testSupport {

Logger LogCapture::logger(std::string label) const {
    Logger logger(std::move(label), [shared = shared_](std::string_view line) {
        const std::lock_guard lock(shared->mutex);
        shared->lines.emplace_back(line);
    });
    logger.setMinimumLevel(LogLevel::trace);
    return logger;
}

std::vector<std::string> LogCapture::lines() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
    std::vector<Entry> result;
    for (const std::string& line : lines()) {
        // "<time> <level> <label>: [<module>] <message>\n"
        const std::size_t levelStart = line.find(' ') + 1;
        const std::size_t levelEnd = line.find_first_of(" :", levelStart);
        const std::size_t messageStart = line.find("] ");
        // levelStart is 0 only when find returned npos, because npos plus one wraps to zero.
        if (levelStart == 0 || levelEnd == std::string::npos || messageStart == std::string::npos ||
            line.back() != '\n') {
            throw std::runtime_error("log line not in the expected format: " + line);
        }
        // For "12:00 INFO t: [m] hi\n" the level runs from after the first space up to the next
        // space or colon, giving "INFO". The message is "hi", without the "] " before it or the
        // line feed after it.
        result.push_back({line.substr(levelStart, levelEnd - levelStart),
                          line.substr(messageStart + 2, line.size() - messageStart - 3)});
    }
    return result;
}

bool LogCapture::contains(std::string_view level, std::string_view message) const {
    for (const Entry& entry : entries()) {
        if (entry.level == level && entry.message == message) return true;
    }
    return false;
}

std::size_t LogCapture::count(std::string_view level, std::string_view prefix) const {
    std::size_t matches = 0;
    for (const Entry& entry : entries()) {
        if (entry.level == level && entry.message.starts_with(prefix)) ++matches;
    }
    return matches;
}

} // namespace ombrix::testSupport
