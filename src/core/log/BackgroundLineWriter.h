// Log lines leave the calling thread at once: a thread of the writer's own
// does the blocking writes, so a standard error that nobody reads can cost log
// lines but never holds up the server. The descriptor itself stays blocking:
// its open file is shared with the parent process.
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
    /// How long draining waits on a writer that has stopped making progress.
    static constexpr std::chrono::milliseconds defaultStallLimit{500};

    /// Writes to `fileDescriptor`, which the caller keeps open for as long as
    /// the writer may write (the process's life, for standard error).
    explicit BackgroundLineWriter(int fileDescriptor, std::size_t maximumQueuedBytes = defaultMaximumQueuedBytes,
                                  std::chrono::milliseconds stallLimit = defaultStallLimit);
    /// Drains, then stops the writer thread; a thread still stuck in a write
    /// is left to finish that write (or to end with the process), never joined.
    ~BackgroundLineWriter();
    BackgroundLineWriter(const BackgroundLineWriter&) = delete;
    BackgroundLineWriter& operator=(const BackgroundLineWriter&) = delete;

    /// A sink that queues each line and returns without waiting. A line that
    /// comes while the queue is full is dropped and counted; once the
    /// descriptor takes lines again, a warning line gives the count. Each line
    /// goes out in a write of its own, so lines never interleave mid-line.
    /// Once the writer is gone, the sink drops what it gets.
    [[nodiscard]] LogSink sink() const;

    /// Waits until every queued line is written, or until no line has been
    /// written for the stall limit (a reader that stopped reading).
    void drain() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace ombrix
