#include "core/bridge/FrameLineBuffer.h"

namespace ombrix {

namespace {

constexpr std::size_t retainedCapacity = 1024 * 1024;

} // namespace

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
        // Hand back the memory of a huge line (a screenshot) once it is done.
        if (bytes_.capacity() > retainedCapacity && bytes_.size() < retainedCapacity / 2) bytes_.shrink_to_fit();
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
