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
    /// How long draining waits on a reader that has stopped taking bytes.
    /// Longer than the reader's progress can stay hidden at 10 KB/s: Linux
    /// wakes a writer blocked on a terminal read in pieces under 4 KiB only
    /// every 14 KiB or so, and a socket's count falls a buffer of some 36 KiB
    /// at a time.
    static constexpr std::chrono::milliseconds defaultStallLimit{2000};
    /// How long draining waits at most, on a reader that keeps taking bytes
    /// however slowly: time enough for the longest lines that can wait (two
    /// lines of over 1 GiB besides the bound) read at 20 MB/s.
    static constexpr std::chrono::milliseconds defaultDrainLimit{std::chrono::minutes{2}};

    /// Writes to `fileDescriptor`, which the caller keeps open for as long as
    /// the writer may write (the process's life, for standard error).
    explicit BackgroundLineWriter(int fileDescriptor, std::size_t maximumQueuedBytes = defaultMaximumQueuedBytes,
                                  std::chrono::milliseconds stallLimit = defaultStallLimit,
                                  std::chrono::milliseconds drainLimit = defaultDrainLimit);
    /// Queues the count that no later line will bring, drains, then stops the
    /// writer thread; a thread still stuck in a write is left to finish that
    /// write (or to end with the process), never joined.
    ~BackgroundLineWriter();
    BackgroundLineWriter(const BackgroundLineWriter&) = delete;
    BackgroundLineWriter& operator=(const BackgroundLineWriter&) = delete;

    /// A sink that queues each line and returns without waiting. A line that
    /// comes while the queue is full, or that the descriptor fails to take, is
    /// dropped and counted; once the descriptor takes lines again, or at the
    /// writer's end, a warning line gives the count. One thread writes the
    /// lines one after the other, so they never interleave mid-line. A line
    /// goes out in one write (of up to 1 GiB) however long it is, since a user
    /// reading a terminal that other processes write to wants it whole: Linux
    /// keeps one write to a terminal whole, and a pipe or a socket lets
    /// another writer in only where its buffer is full.
    /// A line given up part way gets a line feed before anything else is
    /// written. Once the writer is gone, the sink drops what it gets.
    [[nodiscard]] LogSink sink() const;

    /// Waits until every queued line is written, or until the reader has
    /// taken no byte for the stall limit (a reader that stopped reading), or
    /// for the drain limit at most. The reader's progress shows even while a
    /// write is blocked: as the count a socket, a pipe on Linux or a terminal
    /// on macOS still holds falls, or as the writer thread runs, woken to copy
    /// more of its line in. A regular file has no reader to stop: only the
    /// drain limit bounds the wait on one.
    void drain() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace ombrix
