// Blocking reads of whole lines from a file descriptor, for the thread that
// feeds standard input to the event loop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ombrix {

class StdinLineReader {
public:
    explicit StdinLineReader(int fileDescriptor);

    /// The next line without its line feed (any bytes, any length), blocking
    /// until one is complete. A last line without a line feed is still a line.
    /// Returns nothing at end of input, and treats a read error as end of input.
    std::optional<std::string> readLine();

private:
    bool fill();

    int fileDescriptor_;
    std::string buffer_;
    // Bytes before this offset have been handed out already.
    std::size_t start_ = 0;
    // Bytes between start_ and this offset hold no line feed.
    std::size_t scanned_ = 0;
    bool endOfInput_ = false;
};

} // namespace ombrix
