#include "core/io/LineSplitter.h"

#include <algorithm>

namespace ombrix {

namespace {

constexpr std::size_t retainedCapacity = 1024 * 1024;

} // namespace

LineSplitter::LineSplitter(std::size_t maximumLineLength) : maximumLineLength_(maximumLineLength) {}

std::span<char> LineSplitter::prepare(std::size_t size) {
    // Never room for more than one byte past the bound: enough to tell that a
    // line has passed it, and no more memory than that.
    const std::size_t pending = std::min(pendingSize(), maximumLineLength_);
    size = std::min(size, maximumLineLength_ + 1 - pending);
    if (bytes_.size() + size > bytes_.capacity()) grow(size);
    preparedAt_ = bytes_.size();
    bytes_.resize(preparedAt_ + size);
    return {bytes_.data() + preparedAt_, size};
}

void LineSplitter::grow(std::size_t size) {
    // Doubling, as a string grows, until the next doubling would pass the
    // bound; then straight to the bound, so that a line as long as the bound
    // costs about its own length in memory, not twice that.
    const std::size_t needed = pendingSize() + size;
    const std::size_t limit = maximumLineLength_ + 1;
    std::size_t capacity = std::max(needed, 2 * bytes_.capacity());
    if (capacity > limit / 2) capacity = std::max(needed, limit);
    // Only the bytes not yet returned move over.
    std::string grown;
    grown.reserve(capacity);
    grown.append(bytes_, lineStart_);
    searched_ -= lineStart_;
    lineStart_ = 0;
    bytes_.swap(grown);
}

void LineSplitter::commit(std::size_t size) { bytes_.resize(preparedAt_ + size); }

void LineSplitter::append(std::string_view bytes) { bytes_.append(bytes); }

std::optional<LineSplitter::Line> LineSplitter::nextLine() {
    for (;;) {
        const std::size_t lineFeed = bytes_.find('\n', searched_);
        if (skipping_) {
            if (lineFeed == std::string::npos) {
                bytes_.clear();
                lineStart_ = searched_ = 0;
                return std::nullopt;
            }
            lineStart_ = searched_ = lineFeed + 1;
            skipping_ = false;
            continue;
        }
        if (lineFeed == std::string::npos) {
            // Move the unfinished line to the front once per batch of lines, not
            // once per line, so many small frames in one read stay linear.
            bytes_.erase(0, lineStart_);
            searched_ = bytes_.size();
            lineStart_ = 0;
            if (bytes_.size() > maximumLineLength_) {
                skipUnfinishedLine();
                return Line{{}, true};
            }
            // Hand back the memory of a huge line (a screenshot) once it is done.
            if (bytes_.capacity() > retainedCapacity && bytes_.size() < retainedCapacity / 2) bytes_.shrink_to_fit();
            return std::nullopt;
        }
        const std::size_t start = lineStart_;
        lineStart_ = searched_ = lineFeed + 1;
        if (lineFeed - start > maximumLineLength_) return Line{{}, true};
        return Line{std::string_view(bytes_.data() + start, lineFeed - start), false};
    }
}

std::optional<std::string_view> LineSplitter::finalLine() {
    if (skipping_ || pendingSize() == 0) return std::nullopt;
    const std::string_view line(bytes_.data() + lineStart_, bytes_.size() - lineStart_);
    lineStart_ = searched_ = bytes_.size();
    return line;
}

void LineSplitter::skipUnfinishedLine() {
    // Swapped out rather than cleared, so the memory of a huge line goes back at once.
    std::string().swap(bytes_);
    preparedAt_ = lineStart_ = searched_ = 0;
    skipping_ = true;
}

} // namespace ombrix
