// Log lines leave the calling thread at once: a thread of the writer's own
// does the blocking writes, so a standard error that nobody reads can cost log
// lines but never holds up the server. The descriptor's mode is left as it is
// (blocking, or non-blocking as a parent may hand it over): its open file is
// shared with the parent process.
#pragma once

#include "core/log/LogSink.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace ombrix {

class BackgroundLineWriter {
public:
    /// How many bytes of lines may wait for the descriptor: lines that come
    /// while that many wait are dropped. The last line taken may pass it, and
    /// one line longer than the bound may wait besides.
    static constexpr std::size_t defaultMaximumQueuedBytes = std::size_t{1} << 20;
    /// How long draining waits on a descriptor that has stopped taking bytes.
    static constexpr std::chrono::milliseconds defaultStallLimit{500};
    /// How long draining waits at most, on a reader that keeps taking bytes
    /// however slowly: time enough for the longest lines that can wait (two
    /// lines of over 1 GiB besides the bound) read at 20 MB/s.
    static constexpr std::chrono::milliseconds defaultDrainLimit{std::chrono::minutes{2}};

    /// Writes to `fileDescriptor`, which the caller keeps open for as long as
    /// the writer may write (the process's life, for standard error).
    explicit BackgroundLineWriter(int fileDescriptor, std::size_t maximumQueuedBytes = defaultMaximumQueuedBytes,
                                  std::chrono::milliseconds stallLimit = defaultStallLimit,
                                  std::chrono::milliseconds drainLimit = defaultDrainLimit);
    /// Drains, then stops the writer thread; a thread still stuck in a write
    /// is left to finish that write (or to end with the process), never joined.
    ~BackgroundLineWriter();
    BackgroundLineWriter(const BackgroundLineWriter&) = delete;
    BackgroundLineWriter& operator=(const BackgroundLineWriter&) = delete;

    /// A sink that queues each line and returns without waiting. A line that
    /// comes while the queue is full, or that the descriptor fails to take, is
    /// dropped and counted; once the descriptor takes lines again, a warning
    /// line gives the count. One thread writes the lines one after the other,
    /// so they never interleave mid-line; a line goes out in one write, but
    /// for one over 64 KiB to a pipe or a terminal. A line given up part way
    /// gets a line feed before anything else is written. Once the writer is
    /// gone, the sink drops what it gets.
    [[nodiscard]] LogSink sink() const;

    /// Waits until every queued line is written, or until the descriptor has
    /// taken no byte for the stall limit (a reader that stopped reading), or
    /// for the drain limit at most.
    void drain() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace ombrix
