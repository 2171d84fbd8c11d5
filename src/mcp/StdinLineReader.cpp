#include "mcp/StdinLineReader.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace ombrix {
namespace {

constexpr std::size_t chunkSize = 64 * 1024;

} // namespace

StdinLineReader::StdinLineReader(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}

std::optional<std::string> StdinLineReader::readLine() {
    for (;;) {
        const void* found = std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_);
        if (found != nullptr) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            std::string line = buffer_.substr(start_, end - start_);
            start_ = scanned_ = end + 1;
            return line;
        }
        scanned_ = buffer_.size();
        if (endOfInput_ || !fill()) {
            endOfInput_ = true;
            if (start_ == buffer_.size()) {
                return std::nullopt;
            }
            std::string line = buffer_.substr(start_);
            start_ = scanned_ = buffer_.size();
            return line;
        }
    }
}

bool StdinLineReader::fill() {
    // Drop what was handed out before growing, so the buffer holds at most one
    // partial line plus one chunk.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
    const std::size_t oldSize = buffer_.size();
    buffer_.resize(oldSize + chunkSize);
    ssize_t count = 0;
    for (;;) {
        count = ::read(fileDescriptor_, buffer_.data() + oldSize, chunkSize);
        if (count >= 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
        // Someone else made the shared descriptor non-blocking: wait for data.
        pollfd entry{fileDescriptor_, POLLIN, 0};
        ::poll(&entry, 1, -1);
    }
    buffer_.resize(oldSize + static_cast<std::size_t>(count > 0 ? count : 0));
    return count > 0;
}

} // namespace ombrix
