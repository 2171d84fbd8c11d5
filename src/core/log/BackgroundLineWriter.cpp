#include "core/log/BackgroundLineWriter.h"

#include "core/log/Logger.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <mach/mach.h>
#endif

namespace ombrix {

namespace {

std::string droppedLinesNote(std::uint64_t count) {
    const std::string message = "Dropped " + std::to_string(count) + (count == 1 ? " log line" : " log lines") +
                                " while standard error was full.";
    return formatLogLine(currentLocalTimeText(), LogLevel::warning, "", Logger::defaultModule, message);
}

// The most one write asks for: macOS refuses a count over INT_MAX.
constexpr std::size_t largestWrite = std::size_t{1} << 30;

bool isRegularFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// The bytes the descriptor holds that its reader has not taken, where the
// system tells: a socket's send queue, a terminal's output queue, and on Linux
// what a pipe holds, which its writing end tells as well as its reading end. A
// socket wakes a blocked writer only once most of its buffer has drained, and
// a pipe once a whole page has, while this count falls as the reader goes.
std::optional<int> unreadBytes(int descriptor) {
    int count = 0;
#if defined(SO_NWRITE)
    socklen_t size = sizeof count;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_NWRITE, &count, &size) == 0) return count;
#endif
    if (::ioctl(descriptor, TIOCOUTQ, &count) == 0) return count;
#if defined(__linux__)
    if (::ioctl(descriptor, FIONREAD, &count) == 0) return count;
#endif
    return std::nullopt;
}

// The CPU time another thread has used. A thread blocked in a write to a pipe
// or a terminal runs only when its reader has made room, to copy more of the
// line in: a change shows the reader took bytes, though the write has not
// returned. Left unknown where the system cannot tell.
class ThreadCpuTime {
public:
    ThreadCpuTime() = default;
    explicit ThreadCpuTime(pthread_t thread) {
#if defined(__APPLE__)
        thread_ = pthread_mach_thread_np(thread);
#elif defined(__linux__)
        clockid_t clock{};
        if (pthread_getcpuclockid(thread, &clock) == 0) clock_ = clock;
#else
        static_cast<void>(thread);
#endif
    }

    [[nodiscard]] std::optional<std::chrono::nanoseconds> read() const {
#if defined(__APPLE__)
        thread_basic_info_data_t info{};
        auto count = static_cast<mach_msg_type_number_t>(sizeof info / sizeof(natural_t));
        if (!thread_ ||
            thread_info(*thread_, THREAD_BASIC_INFO, reinterpret_cast<thread_info_t>(&info), &count) != KERN_SUCCESS) {
            return std::nullopt;
        }
        return std::chrono::seconds{info.user_time.seconds} + std::chrono::seconds{info.system_time.seconds} +
               std::chrono::microseconds{info.user_time.microseconds} +
               std::chrono::microseconds{info.system_time.microseconds};
#elif defined(__linux__)
        timespec time{};
        if (!clock_ || ::clock_gettime(*clock_, &time) != 0) return std::nullopt;
        return std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec};
#else
        return std::nullopt;
#endif
    }

private:
#if defined(__APPLE__)
    std::optional<mach_port_t> thread_;
#elif defined(__linux__)
    std::optional<clockid_t> clock_;
#endif
};

} // namespace

struct BackgroundLineWriter::State {
    State(int descriptor, std::size_t maximumBytes, std::chrono::milliseconds stall, std::chrono::milliseconds limit)
        : fileDescriptor(descriptor), maximumQueuedBytes(maximumBytes), stallLimit(stall), drainLimit(limit),
          regularFile(isRegularFile(descriptor)) {}

    // A line to write, or the count of lines dropped at this point in the log.
    struct Entry {
        std::string line;
        std::uint64_t droppedCount = 0;
    };

    // What the draining wait compares from one look to the next.
    struct Progress {
        std::uint64_t writtenBytes = 0;
        std::optional<int> unreadBytes;
        std::optional<std::chrono::nanoseconds> writerCpuTime;
        bool operator==(const Progress&) const = default;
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
            // Lines dropped before this one are counted before it.
            queueDroppedCount();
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
                // Room again: the count need not wait for a later line to carry
                // it. Not after a note, so that a descriptor that fails every
                // write cannot keep the thread writing notes.
                if (entry.droppedCount == 0 && waitingBytes < maximumQueuedBytes) queueDroppedCount();
            }
            if (entry.droppedCount != 0) entry.line = droppedLinesNote(entry.droppedCount);
            const bool written = endFragment() && writeWhole(entry.line);
            {
                std::lock_guard lock(mutex);
                writing = false;
                // Counted in the next note, which the next line taken brings:
                // queueing it at once would retry a failing descriptor in a loop.
                // At exit no line may come: a line's count is queued at once, a
                // failed note's waits for a line.
                if (!written) {
                    droppedCount += entry.droppedCount != 0 ? entry.droppedCount : 1;
                    if (exiting && entry.droppedCount == 0) queueDroppedCount();
                }
            }
            lineWritten.notify_all();
        }
    }

    // A line given up part way leaves its first bytes behind: they get a line
    // feed of their own, so that what comes next is not glued to them. Without
    // it, what comes next is not written either.
    bool endFragment() {
        if (!fragmentLeft) return true;
        fragmentLeft = !writeWhole("\n");
        return !fragmentLeft;
    }

    // The whole line in one write (see sink()). False when the descriptor
    // failed, the line given up part way or whole. A non-blocking descriptor,
    // as a parent may hand over, is waited on as a blocking one would block.
    bool writeWhole(std::string_view line) {
        const std::size_t size = line.size();
        while (!line.empty()) {
            const ssize_t written = ::write(fileDescriptor, line.data(), std::min(line.size(), largestWrite));
            if (written < 0) {
                if (errno == EINTR) continue;
                if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable()) continue;
                if (line.size() < size) fragmentLeft = true;
                return false;
            }
            line.remove_prefix(static_cast<std::size_t>(written));
            {
                std::lock_guard lock(mutex);
                writtenBytes += static_cast<std::uint64_t>(written);
            }
            lineWritten.notify_all();
        }
        return true;
    }

    bool waitUntilWritable() const {
        pollfd descriptor{fileDescriptor, POLLOUT, 0};
        for (;;) {
            if (::poll(&descriptor, 1, -1) >= 0) return true;
            if (errno != EINTR) return false;
        }
    }

    // Lines are dropped only while the queue is full, or while a long line
    // waits, so the count joins the queue as soon as there is room again or a
    // line is taken: after the lines taken before the drops, ahead of any taken
    // after. Counts with no line between them make one.
    void queueDroppedCount() {
        if (droppedCount == 0) return;
        if (!waiting.empty() && waiting.back().droppedCount != 0) {
            waiting.back().droppedCount += droppedCount;
        } else {
            waiting.push_back(Entry{{}, droppedCount});
        }
        droppedCount = 0;
    }

    // From now on no later line need come to carry a count: one already
    // waiting for a line joins the queue, and so does the count of a line
    // that fails from now on.
    void beginExit() {
        {
            std::lock_guard lock(mutex);
            exiting = true;
            queueDroppedCount();
        }
        lineQueued.notify_one();
    }

    [[nodiscard]] bool idle() const { return waiting.empty() && !writing; }

    [[nodiscard]] Progress progress() const {
        return Progress{writtenBytes, unreadBytes(fileDescriptor), writerCpuTime.read()};
    }

    // Goes on while the reader takes bytes, however long one line takes. A
    // blocking write returns only once all its bytes are in, so the wait looks
    // for progress besides: the bytes the descriptor still holds, and the
    // writer thread's CPU time. A regular file has no reader that could stop:
    // only the drain limit ends the wait on one.
    void drain() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point giveUpAt = Clock::now() + drainLimit;
        std::unique_lock lock(mutex);
        if (regularFile) {
            lineWritten.wait_until(lock, giveUpAt, [this] { return idle(); });
            return;
        }
        const auto lookEvery = std::clamp(stallLimit / 10, std::chrono::milliseconds{1}, std::chrono::milliseconds{50});
        Progress seen = progress();
        Clock::time_point progressedAt = Clock::now();
        while (!lineWritten.wait_until(lock, std::min(Clock::now() + lookEvery, giveUpAt), [this] { return idle(); })) {
            const Clock::time_point now = Clock::now();
            Progress current = progress();
            if (current != seen) {
                seen = std::move(current);
                progressedAt = now;
            }
            if (now >= giveUpAt || now - progressedAt >= stallLimit) return;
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
    const std::chrono::milliseconds drainLimit;
    const bool regularFile;
    // Set by the constructor once the thread exists; read by drain() alone.
    ThreadCpuTime writerCpuTime;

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
    std::uint64_t writtenBytes = 0;
    bool writing = false;
    bool exiting = false;
    bool stopping = false;
    // The writer thread's own: the last write given up left part of a line.
    bool fragmentLeft = false;
};

BackgroundLineWriter::BackgroundLineWriter(int fileDescriptor, std::size_t maximumQueuedBytes,
                                           std::chrono::milliseconds stallLimit, std::chrono::milliseconds drainLimit)
    : state_(std::make_shared<State>(fileDescriptor, maximumQueuedBytes, stallLimit, drainLimit)),
      // The thread shares the state, so one left stuck in a write outlives the writer safely.
      thread_([state = state_] { state->writeUntilStopped(); }) {
    state_->writerCpuTime = ThreadCpuTime(thread_.native_handle());
}

BackgroundLineWriter::~BackgroundLineWriter() {
    state_->beginExit();
    state_->drain();
    state_->stop() ? thread_.join() : thread_.detach();
}

LogSink BackgroundLineWriter::sink() const {
    return [state = state_](std::string_view line) { state->enqueue(line); };
}

void BackgroundLineWriter::drain() const { state_->drain(); }

} // namespace ombrix
