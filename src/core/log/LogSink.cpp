#include "core/log/LogSink.h"

#include <cerrno>
#include <unistd.h>

namespace ombrix {

namespace {

void writeToStandardError(std::string_view line) {
    // One write normally takes the whole line; the loop only matters for a
    // partial write to a full pipe. A failing stderr has nowhere to report to.
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

LogSink standardErrorSink() { return writeToStandardError; }

} // namespace ombrix
