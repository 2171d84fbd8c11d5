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

    void enqueue(std::string_view line) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            std::string note;
            if (droppedCount != 0 && queuedBytes + line.size() <= maximumQueuedBytes) {
                note = droppedLinesNote(droppedCount);
            }
            if (queuedBytes + note.size() + line.size() > maximumQueuedBytes) {
                ++droppedCount;
                return;
            }
            if (!note.empty()) {
                queuedBytes += note.size();
                lines.push_back(std::move(note));
                droppedCount = 0;
            }
            queuedBytes += line.size();
            lines.emplace_back(line);
        }
        lineQueued.notify_one();
    }

    // A line being written still counts as queued, so the bound covers it too.
    void writeUntilStopped() {
        for (;;) {
            std::string line;
            {
                std::unique_lock lock(mutex);
                lineQueued.wait(lock, [this] { return stopping || !lines.empty(); });
                if (stopping) return;
                line = std::move(lines.front());
                lines.pop_front();
                writing = true;
            }
            writeWhole(fileDescriptor, line);
            {
                std::lock_guard lock(mutex);
                writing = false;
                queuedBytes -= line.size();
                ++writtenCount;
            }
            lineWritten.notify_all();
        }
    }

    void drain() {
        std::unique_lock lock(mutex);
        while (queuedBytes != 0) {
            const std::uint64_t before = writtenCount;
            const bool progressed = lineWritten.wait_for(
                lock, stallLimit, [this, before] { return writtenCount != before || queuedBytes == 0; });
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
    std::deque<std::string> lines;
    std::size_t queuedBytes = 0;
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
