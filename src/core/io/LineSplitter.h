// Cuts a stream of bytes into lines: the host's frames on the bridge socket and
// the client's messages on standard input. A line may span any number of reads
// (a screenshot arrives as one line of many megabytes), so each byte is
// searched for a line feed only once. A line has a bound, so that a peer that
// never sends a line feed cannot make the buffer grow until memory runs out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrix {

/// The longest line taken unless told otherwise, in bytes (1 GiB): four times
/// the frame of a million-view hierarchy (about 250 MB), far above anything a
/// real host or client sends, and reached long before memory runs out.
inline constexpr std::size_t defaultMaximumLineLength = std::size_t{1} << 30U;

class LineSplitter {
public:
    /// What `nextLine` found.
    struct Line {
        /// The line without its line feed (a carriage return before it stays);
        /// empty when `tooLong`. Valid until the next call on this splitter.
        std::string_view text;
        /// The line passed the bound: its bytes are dropped, and those still to
        /// come up to its line feed are skipped as they arrive.
        bool tooLong = false;
    };

    /// Lines longer than `maximumLineLength` bytes (line feed excluded) are refused.
    explicit LineSplitter(std::size_t maximumLineLength = defaultMaximumLineLength);

    /// Space for up to `size` more bytes at the end (less when an unfinished
    /// line nears the bound); fill some and `commit` them.
    std::span<char> prepare(std::size_t size);
    /// Keeps the first `size` bytes of the space `prepare` gave.
    void commit(std::size_t size);
    /// Appends bytes, all of them.
    void append(std::string_view bytes);

    /// The next complete line, or a line that passed the bound, reported once
    /// as soon as it has (before its line feed arrives). nullopt when neither
    /// is left; the rest waits for more bytes.
    std::optional<Line> nextLine();

    /// At the end of the input: the unfinished last line, taken as a line;
    /// nullopt when there is none (or it was refused as too long already).
    /// Call after `nextLine` has returned nullopt.
    std::optional<std::string_view> finalLine();

    /// Drops the unfinished line and skips the bytes up to its line feed as
    /// they arrive, as for a line too long: for a line that cannot be held.
    void skipUnfinishedLine();

    /// Bytes held that are not yet part of a returned line.
    [[nodiscard]] std::size_t pendingSize() const { return bytes_.size() - lineStart_; }
    [[nodiscard]] std::size_t maximumLineLength() const { return maximumLineLength_; }

private:
    void grow(std::size_t size);

    std::size_t maximumLineLength_;
    std::string bytes_;
    std::size_t preparedAt_ = 0; // where the space of the last `prepare` begins
    std::size_t lineStart_ = 0;  // start of the first line not yet returned
    std::size_t searched_ = 0;   // bytes before this offset hold no line feed after lineStart_
    bool skipping_ = false;      // dropping bytes up to the line feed of a refused line
};

} // namespace ombrix
