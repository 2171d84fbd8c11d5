// Cuts the bytes read from the bridge socket into lines. A line may span any
// number of reads and be of any length (a screenshot arrives as one line of
// many megabytes), so each byte is searched for a line feed only once.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrix {

class FrameLineBuffer {
public:
    /// Space for up to `size` more bytes at the end; fill some and `commit` them.
    std::span<char> prepare(std::size_t size);
    /// Keeps the first `size` bytes of the space `prepare` gave.
    void commit(std::size_t size);
    /// Appends bytes (same as prepare, copy, commit).
    void append(std::string_view bytes);

    /// The next complete line, without its line feed (a carriage return before
    /// it stays). The view is valid until the next call on this buffer.
    /// nullopt when no complete line is left; the rest waits for more bytes.
    std::optional<std::string_view> nextLine();

    /// Drops every byte, including an unfinished line.
    void clear();

    /// Bytes held that are not yet part of a returned line.
    [[nodiscard]] std::size_t pendingSize() const { return bytes_.size() - lineStart_; }

private:
    std::string bytes_;
    std::size_t preparedAt_ = 0; // where the space of the last `prepare` begins
    std::size_t lineStart_ = 0;  // start of the first line not yet returned
    std::size_t searched_ = 0;   // bytes before this offset hold no line feed after lineStart_
};

} // namespace ombrix
