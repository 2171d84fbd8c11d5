// Keeps the lines a logger writes, so tests can check what was logged, at
// which level, in the real line format.
#pragma once

#include "core/log/Logger.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::testSupport {

class LogCapture {
public:
    struct Entry {
        std::string level;
        std::string message;
    };

    /// A logger with `label` that writes every level into this capture.
    [[nodiscard]] Logger logger(std::string label = "test.mcp.host-client") const;

    /// The raw lines, line feeds included.
    [[nodiscard]] std::vector<std::string> lines() const;
    /// Level and message of each line, read back from the line format.
    [[nodiscard]] std::vector<Entry> entries() const;
    /// Whether some line has exactly this level and message.
    [[nodiscard]] bool contains(std::string_view level, std::string_view message) const;
    /// How many lines have this level and a message that starts with `prefix`.
    [[nodiscard]] std::size_t count(std::string_view level, std::string_view prefix = {}) const;

private:
    struct Shared {
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace ombrix::testSupport
