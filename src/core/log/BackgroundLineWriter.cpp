#include "core/log/BackgroundLineWriter.h"

#include "core/log/Logger.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unistd.h>

namespace ombrix {

namespace {

// The loop only matters for a write interrupted part way. A failing
// descriptor has nowhere to report to: the line is given up.
void writeWhole(int fileDescriptor, std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(fileDescriptor, line.data(), line.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string droppedLinesNote(std::uint64_t count) {
    const std::string message = "Dropped " + std::to_string(count) + (count == 1 ? " log line" : " log lines") +
                                " while standard error was full.";
    return formatLogLine(currentLocalTimeText(), LogLevel::warning, "", Logger::defaultModule, message);
}

} // namespace

struct BackgroundLineWriter::State {
    State(int descriptor, std::size_t maximumBytes, std::chrono::milliseconds stall)
        : fileDescriptor(descriptor), maximumQueuedBytes(maximumBytes), stallLimit(stall) {}

    // A line to write, or the count of lines dropped at this point in the log.
    struct Entry {
        std::string line;
        std::uint64_t droppedCount = 0;
    };

    // The queue takes lines until the bound is reached; the last one taken may
    // pass it. A line longer than the whole bound waits beside the others, one
    // such line at a time, so it too goes out whole when the descriptor keeps
    // up. A descriptor that does not holds the line being written, the bound,
    // one more line and one long line.
    void enqueue(std::string_view line) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            const bool longLine = line.size() > maximumQueuedBytes;
            if (waitingBytes >= maximumQueuedBytes || (longLine && longLineWaiting)) {
                ++droppedCount;
                return;
            }
            if (longLine) {
                longLineWaiting = true;
            } else {
                waitingBytes += line.size();
            }
            waiting.push_back(Entry{std::string(line)});
        }
        lineQueued.notify_one();
    }

    void writeUntilStopped() {
        for (;;) {
            Entry entry;
            {
                std::unique_lock lock(mutex);
                lineQueued.wait(lock, [this] { return stopping || !waiting.empty(); });
                if (stopping) return;
                entry = std::move(waiting.front());
                waiting.pop_front();
                if (entry.line.size() > maximumQueuedBytes) {
                    longLineWaiting = false;
                } else {
                    waitingBytes -= entry.line.size();
                }
                writing = true;
                queueDroppedCount();
            }
            if (entry.droppedCount != 0) entry.line = droppedLinesNote(entry.droppedCount);
            writeWhole(fileDescriptor, entry.line);
            {
                std::lock_guard lock(mutex);
                writing = false;
                ++writtenCount;
            }
            lineWritten.notify_all();
        }
    }

    // Lines are dropped only while the queue is full, so the count joins it as
    // soon as there is room again: after the lines taken before the drops,
    // ahead of any taken after, and with no need of a later line to carry it.
    // Counts with no line between them make one.
    void queueDroppedCount() {
        if (droppedCount == 0 || waitingBytes >= maximumQueuedBytes) return;
        if (!waiting.empty() && waiting.back().droppedCount != 0) {
            waiting.back().droppedCount += droppedCount;
        } else {
            waiting.push_back(Entry{{}, droppedCount});
        }
        droppedCount = 0;
    }

    void drain() {
        std::unique_lock lock(mutex);
        while (!waiting.empty() || writing) {
            const std::uint64_t before = writtenCount;
            const bool progressed = lineWritten.wait_for(
                lock, stallLimit, [this, before] { return writtenCount != before || (waiting.empty() && !writing); });
            if (!progressed) return;
        }
    }

    // True when the thread is not inside a write, so joining it cannot hang.
    bool stop() {
        bool idle = false;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            idle = !writing;
        }
        lineQueued.notify_all();
        return idle;
    }

    const int fileDescriptor;
    const std::size_t maximumQueuedBytes;
    const std::chrono::milliseconds stallLimit;

    std::mutex mutex;
    std::condition_variable lineQueued;
    std::condition_variable lineWritten;
    std::deque<Entry> waiting;
    // The bytes of the lines in `waiting` but the long one; the line being
    // written no longer counts.
    std::size_t waitingBytes = 0;
    bool longLineWaiting = false;
    // Lines dropped since the count last joined the queue.
    std::uint64_t droppedCount = 0;
    std::uint64_t writtenCount = 0;
    bool writing = false;
    bool stopping = false;
};

BackgroundLineWriter::BackgroundLineWriter(int fileDescriptor, std::size_t maximumQueuedBytes,
                                           std::chrono::milliseconds stallLimit)
    : state_(std::make_shared<State>(fileDescriptor, maximumQueuedBytes, stallLimit)),
      // The thread shares the state, so one left stuck in a write outlives the writer safely.
      thread_([state = state_] { state->writeUntilStopped(); }) {}

BackgroundLineWriter::~BackgroundLineWriter() {
    state_->drain();
    state_->stop() ? thread_.join() : thread_.detach();
}

LogSink BackgroundLineWriter::sink() const {
    return [state = state_](std::string_view line) { state->enqueue(line); };
}

void BackgroundLineWriter::drain() const { state_->drain(); }

} // namespace ombrix
