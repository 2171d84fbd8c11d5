#include "core/bridge/FrameLineBuffer.h"

namespace ombrix {

std::span<char> FrameLineBuffer::prepare(std::size_t size) {
    preparedAt_ = bytes_.size();
    bytes_.resize(preparedAt_ + size);
    return {bytes_.data() + preparedAt_, size};
}

void FrameLineBuffer::commit(std::size_t size) {
    bytes_.resize(preparedAt_ + size);
}

void FrameLineBuffer::append(std::string_view bytes) {
    const std::span<char> space = prepare(bytes.size());
    bytes.copy(space.data(), space.size());
    commit(bytes.size());
}

std::optional<std::string_view> FrameLineBuffer::nextLine() {
    const std::size_t lineFeed = bytes_.find('\n', searched_);
    if (lineFeed == std::string::npos) {
        // Move the unfinished line to the front once per batch of lines, not
        // once per line, so many small frames in one read stay linear.
        bytes_.erase(0, lineStart_);
        searched_ = bytes_.size();
        lineStart_ = 0;
        return std::nullopt;
    }
    const std::string_view line(bytes_.data() + lineStart_, lineFeed - lineStart_);
    lineStart_ = lineFeed + 1;
    searched_ = lineStart_;
    return line;
}

void FrameLineBuffer::clear() {
    bytes_.clear();
    preparedAt_ = 0;
    lineStart_ = 0;
    searched_ = 0;
}

} // namespace ombrix
