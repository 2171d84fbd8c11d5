// Blocking reads of whole lines from a file descriptor, for the thread that
// feeds standard input to the event loop. A line has a bound, so that a client
// that never sends a line feed cannot make the process run out of memory: a
// longer line is skipped, reported once, and reading goes on after it.
#pragma once

#include "core/io/LineSplitter.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ombrix::mcp {

/// One line read, or why a line was skipped.
struct StdinLine {
    /// The line without its line feed (any bytes); empty when skipped.
    std::string text;
    /// Why the line was skipped instead of read: longer than the bound, or
    /// more than memory could hold.
    std::optional<std::string> skippedBecause;
};

class StdinLineReader {
public:
    explicit StdinLineReader(int fileDescriptor, std::size_t maximumLineLength = defaultMaximumLineLength);

    /// The next line, blocking until one is complete. A last line without a
    /// line feed is still a line. A line past `maximumLineLength` bytes, or one
    /// that cannot be held, is skipped up to its line feed and reported once,
    /// as soon as that is known. Returns nothing at end of input, and treats a
    /// read error as end of input.
    std::optional<StdinLine> readLine();

private:
    bool fill();

    int fileDescriptor_;
    LineSplitter lines_;
    bool endOfInput_ = false;
};

} // namespace ombrix::mcp
