/*
 * Turns blocking reads of a descriptor into whole lines. readLine first hands out lines already
 * complete in the LineSplitter and calls fill only when none is buffered, so bytes arrive in
 * chunks while lines leave one at a time. A line the splitter marks as too long, or one that
 * cannot be copied, comes back as a skipped StdinLine carrying its reason. Once fill reports no
 * more bytes, the unterminated remainder is offered through finalLine.
 */
#include "mcp/StdinLineReader.h"

#include <cerrno>
#include <exception>
#include <poll.h>
#include <unistd.h>

namespace ombrix::mcp {
namespace {

// 65536 bytes requested per read; this is not the line bound, since a line may span several
// chunks.
constexpr std::size_t chunkSize = 64 * 1024;

StdinLine skipped(std::string reason) { return StdinLine{{}, std::move(reason)}; }

std::string tooLong(std::size_t maximumLineLength) {
    return "Line longer than " + std::to_string(maximumLineLength) + " bytes, skipped up to its line feed";
}

std::string notHeld(const std::exception& error) {
    return "Line could not be held in memory (" + std::string(error.what()) + "), skipped";
}

// A large copy can throw std::bad_alloc; that becomes a skipped line instead of an exception out
// of readLine.
StdinLine copyOf(std::string_view text) {
    try {
        return StdinLine{std::string(text), std::nullopt};
    } catch (const std::exception& error) {
        return skipped(notHeld(error));
    }
}

} // namespace

StdinLineReader::StdinLineReader(int fileDescriptor, std::size_t maximumLineLength)
    : fileDescriptor_(fileDescriptor), lines_(maximumLineLength) {}

std::optional<StdinLine> StdinLineReader::readLine() {
    for (;;) {
        if (const std::optional<LineSplitter::Line> line = lines_.nextLine()) {
            if (line->tooLong) {
                return skipped(tooLong(lines_.maximumLineLength()));
            }
            return copyOf(line->text);
        }
        // Checked only after the buffered lines are used up, so lines completed by the last chunk
        // are still returned before the unterminated one.
        if (endOfInput_) {
            const std::optional<std::string_view> last = lines_.finalLine();
            return last ? std::optional(copyOf(*last)) : std::nullopt;
        }
        try {
            endOfInput_ = !fill();
        } catch (const std::exception& error) {
            // No memory for the line so far: skip the rest of it too, and go
            // on with the lines after it.
            lines_.skipUnfinishedLine();
            return skipped(notHeld(error));
        }
    }
}

// Returns true only when at least one byte arrived. Both end of file (0) and a hard error (-1)
// return false, which readLine treats as end of input. EINTR retries the read, and EAGAIN blocks
// in poll until input is readable.
bool StdinLineReader::fill() {
    const std::span<char> space = lines_.prepare(chunkSize);
    ssize_t count = 0;
    for (;;) {
        count = ::read(fileDescriptor_, space.data(), space.size());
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
    // count is -1 after a hard error, so it is clamped to zero before it is passed as a size.
    lines_.commit(static_cast<std::size_t>(count > 0 ? count : 0));
    return count > 0;
}

} // namespace ombrix::mcp
