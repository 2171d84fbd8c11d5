#include "core/log/BackgroundLineWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Far more than a pipe holds (64 KiB on Linux and macOS) plus the small bound below.
constexpr int floodLineCount = 4000;
constexpr std::size_t smallBound = 4096;

std::string floodLine(int index) { return "line " + std::to_string(index) + " " + std::string(1000, 'x') + "\n"; }

std::string readUntilEnd(int fileDescriptor) {
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t count = read(fileDescriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return text;
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the text ends inside a line";
    return lines;
}

const std::regex notePattern(R"(\S+ warning: \[ombrix\] Dropped (\d+) log lines? while standard error was full\.)");

enum class WriteEnd { blocking, nonBlocking };

// Floods a pipe nobody reads yet, then reads it to the end; with `lastLine`,
// logs that after the flood has drained.
std::vector<std::string> floodAnUnreadPipe(const std::string& lastLine, WriteEnd writeEnd = WriteEnd::blocking) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    if (writeEnd == WriteEnd::nonBlocking) {
        EXPECT_EQ(fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK), 0);
    }
    std::string written;
    std::thread reader;
    {
        // A reader is started below, so draining never stalls for long.
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 1min);
        const LogSink sink = writer.sink();
        for (int index = 0; index < floodLineCount; ++index) sink(floodLine(index));

        reader = std::thread([&written, input = pipeEnds[0]] { written = readUntilEnd(input); });
        writer.drain();
        if (!lastLine.empty()) sink(lastLine + "\n");
    }
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);
    return linesOf(written);
}

// Every flood line is whole and in order, and the notes account for every one
// missing, exactly.
void expectEveryFloodLineWrittenOrCounted(const std::vector<std::string>& lines) {
    const std::regex floodPattern(R"(line (\d+) x{1000})");
    long accounted = 0;
    long previousIndex = -1;
    bool previousWasNote = false;
    for (std::size_t position = 0; position < lines.size(); ++position) {
        std::smatch match;
        if (std::regex_match(lines[position], match, notePattern)) {
            EXPECT_FALSE(previousWasNote) << "two notes in a row at line " << position;
            accounted += std::stol(match[1].str());
            previousWasNote = true;
        } else {
            ASSERT_TRUE(std::regex_match(lines[position], match, floodPattern)) << lines[position].substr(0, 80);
            const long index = std::stol(match[1].str());
            EXPECT_GT(index, previousIndex);
            previousIndex = index;
            ++accounted;
            previousWasNote = false;
        }
    }
    EXPECT_EQ(accounted, floodLineCount);
}

// Would hang in the flood if logging waited on a pipe nobody reads.
TEST(BackgroundLineWriter, LinesThatDoNotFitWhileNobodyReadsAreDroppedAndCounted) {
    std::vector<std::string> lines = floodAnUnreadPipe("last");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "last");
    lines.pop_back();
    EXPECT_TRUE(std::regex_match(lines.back(), notePattern)) << lines.back();
    expectEveryFloodLineWrittenOrCounted(lines);
}

// The count must not wait for a later line to carry it: the flood may be the last thing logged.
TEST(BackgroundLineWriter, TheCountIsWrittenWithNoLineAfterIt) {
    const std::vector<std::string> lines = floodAnUnreadPipe("");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines.back(), notePattern)) << lines.back();
    expectEveryFloodLineWrittenOrCounted(lines);
}

// A parent may hand over a standard error whose open file is non-blocking: a
// full pipe then refuses writes instead of holding them, and a line refused so
// must still be written once there is room, or counted.
TEST(BackgroundLineWriter, ANonBlockingPipeLeftUnreadIsWaitedOnLikeABlockingOne) {
    std::vector<std::string> lines = floodAnUnreadPipe("last", WriteEnd::nonBlocking);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "last");
    lines.pop_back();
    expectEveryFloodLineWrittenOrCounted(lines);
}

// Fills the pipe from the test itself, so the writer's next write blocks until the pipe is read.
std::string fillPipe(int writeEnd) {
    const int flags = fcntl(writeEnd, F_GETFL);
    EXPECT_EQ(fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK), 0);
    std::string filled;
    const std::string block(512, 'f');
    while (write(writeEnd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) filled += block;
    EXPECT_EQ(fcntl(writeEnd, F_SETFL, flags), 0);
    return filled;
}

// Refused for want of room, a line must wait for room as on a blocking pipe,
// not be dropped: the lines fit the queue, so none may be missing and no note
// may stand for any.
TEST(BackgroundLineWriter, ANonBlockingPipeReadLateGetsEveryLineAndNoNote) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK), 0);
    // Full already, so that the writer's first write is refused.
    const std::string filled = fillPipe(pipeEnds[1]);
    std::string expected = filled;
    std::string written;
    std::thread reader;
    {
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 100ms);
        for (int index = 0; index < 100; ++index) {
            const std::string line = "short line " + std::to_string(index) + "\n";
            writer.sink()(line);
            expected += line;
        }
        // The reader starts late: once the writer has waited on the full pipe for the stall limit.
        writer.drain();
        reader = std::thread([&written, input = pipeEnds[0]] { written = readUntilEnd(input); });
    }
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);
    EXPECT_TRUE(written == expected) << written.substr(filled.size(), 200);
}

// A line dropped while a long line waits is counted where it was dropped:
// after the lines taken before it, ahead of those taken after.
TEST(BackgroundLineWriter, TheCountComesBetweenTheLinesTakenBeforeAndAfterTheDrop) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::string filled = fillPipe(pipeEnds[1]);
    const std::string firstLong = std::string(2 * smallBound, '1') + "\n";
    std::string written;
    std::thread reader;
    {
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 1min);
        const LogSink sink = writer.sink();
        sink("short before\n");
        sink(firstLong);
        sink(std::string(2 * smallBound, '2') + "\n");
        sink("short after\n");
        reader = std::thread([&written, input = pipeEnds[0]] { written = readUntilEnd(input); });
    }
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);

    ASSERT_TRUE(written.starts_with(filled + "short before\n" + firstLong)) << written.substr(0, 80);
    const std::vector<std::string> lines = linesOf(written.substr(filled.size() + 14 + firstLong.size()));
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, notePattern)) << lines[0];
    EXPECT_EQ(match[1].str(), "1");
    EXPECT_EQ(lines[1], "short after");
}

// A line longer than the whole bound still goes out, whole and with no note,
// to a descriptor that takes it: a file, or a pipe that is read.
TEST(BackgroundLineWriter, ALineLongerThanTheBoundIsWrittenWholeWhenThereIsRoom) {
    const std::string longLine = std::string(2 << 20, 'y') + "\n";
    ASSERT_GT(longLine.size(), BackgroundLineWriter::defaultMaximumQueuedBytes);

    char path[] = "/tmp/ombrix-log-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    {
        const BackgroundLineWriter writer(file);
        writer.sink()(longLine);
        writer.sink()("after\n");
    }
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    EXPECT_TRUE(readUntilEnd(file) == longLine + "after\n");
    close(file);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::string written;
    std::thread reader([&written, input = pipeEnds[0]] { written = readUntilEnd(input); });
    {
        // The reader keeps up, but on a busy machine it may not run for a
        // while: the stall limit only guards against a hang here.
        const BackgroundLineWriter writer(pipeEnds[1], BackgroundLineWriter::defaultMaximumQueuedBytes, 1min);
        writer.sink()(longLine);
        writer.drain();
        writer.sink()(longLine);
        writer.sink()("after\n");
    }
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);
    EXPECT_TRUE(written == longLine + longLine + "after\n") << written.size() << " bytes";
}

// The kinds of standard error a client may hand over that a reader takes
// bytes from: each wakes a blocked writer in its own way.
enum class Channel { pipe, unixSocket, terminal };

struct ChannelEnds {
    int writeEnd = -1;
    int readEnd = -1;
};

ChannelEnds openChannel(Channel channel) {
    int ends[2] = {-1, -1};
    switch (channel) {
    case Channel::pipe: EXPECT_EQ(pipe(ends), 0); return {ends[1], ends[0]};
    case Channel::unixSocket: EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); return {ends[0], ends[1]};
    case Channel::terminal: {
        int controller = -1;
        int terminal = -1;
        EXPECT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
        // Raw, so that the bytes come out as they went in.
        termios mode{};
        EXPECT_EQ(tcgetattr(terminal, &mode), 0);
        cfmakeraw(&mode);
        EXPECT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);
        return {terminal, controller};
    }
    }
    return {};
}

// What a test may tell a slow reader while it reads: to stop, or to take all
// the rest at once.
struct ReaderControl {
    std::atomic<bool> hold = false;
    std::atomic<bool> hurry = false;
};

const ReaderControl steadily;

// Reads `chunk` bytes at most, `pause` after each read, until `expected` bytes
// are in or the writing end is closed.
std::string readSlowly(int input, std::size_t chunk, std::chrono::milliseconds pause, std::size_t expected,
                       const ReaderControl& control = steadily) {
    std::string text;
    std::vector<char> buffer(std::max(chunk, std::size_t{65536}));
    while (text.size() < expected) {
        const bool hurry = control.hurry;
        if (control.hold && !hurry) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const ssize_t count = read(input, buffer.data(), hurry ? buffer.size() : chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(count));
        if (!hurry) std::this_thread::sleep_for(pause);
    }
    return text;
}

struct SlowReader {
    const char* name;
    Channel channel;
    std::size_t lineBytes;
    // The pace: what one read takes and the pause after it. Chosen so that a
    // write that shows its progress only by returning (a 64 KiB piece, or a
    // socket that wakes its writer once three quarters of its buffer have
    // drained) returns later than the stall limit whatever the machine's load,
    // while the reader's own progress shows several times within it.
    std::size_t chunk;
    std::chrono::milliseconds pause;
};

void PrintTo(const SlowReader& reader, std::ostream* out) { *out << reader.name; }

constexpr auto slowReaderStallLimit = 2s;

class AtExit : public testing::TestWithParam<SlowReader> {};

// The line is pending at the end: it takes several stall limits to go out, at
// the reader's steady pace, and must still come out whole, with the line after it.
TEST_P(AtExit, ALongLineReadSteadilyGoesOutWhole) {
    std::signal(SIGPIPE, SIG_IGN);
    const SlowReader& reader = GetParam();
    const std::string longLine = std::string(reader.lineBytes, 's') + "\n";
    const std::string expected = longLine + "after\n";
    const ChannelEnds ends = openChannel(reader.channel);
    ReaderControl control;
    std::string written;
    std::thread readerThread(
        [&] { written = readSlowly(ends.readEnd, reader.chunk, reader.pause, expected.size(), control); });
    {
        const BackgroundLineWriter writer(ends.writeEnd, smallBound, slowReaderStallLimit);
        writer.sink()(longLine);
        writer.sink()("after\n");
    }
    // The wait is over: what it wrote is in the channel, what it gave up never will be.
    control.hurry = true;
    close(ends.writeEnd);
    readerThread.join();
    close(ends.readEnd);
    EXPECT_TRUE(written == expected) << written.size() << " of " << expected.size() << " bytes";
}

// What shows a reader's progress must not show a stopped reader as going on:
// the wait ends at the stall limit, long before the drain limit.
TEST_P(AtExit, AReaderThatStopsEndsTheWaitAtTheStallLimit) {
    std::signal(SIGPIPE, SIG_IGN);
    const SlowReader& reader = GetParam();
    const std::string longLine = std::string(reader.lineBytes, 's') + "\n";
    const ChannelEnds ends = openChannel(reader.channel);
    ReaderControl control;
    std::string written;
    std::thread readerThread([&] {
        // A few reads, so that the writer is blocked part way through the line.
        written = readSlowly(ends.readEnd, reader.chunk, 0ms, 3 * reader.chunk);
        control.hold = true;
        written += readSlowly(ends.readEnd, reader.chunk, 0ms, longLine.size() - written.size(), control);
    });
    const auto drainLimit = 1min;
    std::chrono::steady_clock::duration waited{};
    bool readerStoppedFirst = false;
    {
        const BackgroundLineWriter writer(ends.writeEnd, smallBound, 200ms, drainLimit);
        writer.sink()(longLine);
        const auto drainStarted = std::chrono::steady_clock::now();
        writer.drain();
        waited = std::chrono::steady_clock::now() - drainStarted;
        readerStoppedFirst = control.hold;
        // The rest of the line taken, the writer's end finds its thread done
        // writing and joins it: nothing below closes a channel under a write.
        control.hurry = true;
    }
    readerThread.join();
    close(ends.writeEnd);
    close(ends.readEnd);
    EXPECT_TRUE(readerStoppedFirst);
    EXPECT_LT(waited, drainLimit);
    EXPECT_TRUE(written == longLine) << written.size() << " bytes";
}

const SlowReader slowReaders[] = {
    // A 64 KiB piece would take 2.4 s at least; each read wakes the writer.
    {"Pipe", Channel::pipe, 192 << 10, 4096, 150ms},
#if defined(__linux__)
    // Read a quarter page at a time, the pipe wakes its writer every 2.4 s
    // only; Linux counts each piece taken in the pipe.
    {"PipeReadInSmallPieces", Channel::pipe, 72 << 10, 1024, 600ms},
#endif
    // The socket's writer would wake after 2.2 s at least (some 147 KiB
    // read); its send queue shrinks with every 36 KiB or so.
    {"UnixSocket", Channel::unixSocket, 512 << 10, 8192, 120ms},
    // A 64 KiB piece would take 2.4 s at least; each read of a full 4 KiB
    // wakes the writer.
    {"Terminal", Channel::terminal, 192 << 10, 4096, 150ms},
};

INSTANTIATE_TEST_SUITE_P(SlowReaders, AtExit, testing::ValuesIn(slowReaders),
                         [](const testing::TestParamInfo<SlowReader>& reader) {
                             return std::string(reader.param.name);
                         });

// Two processes that log to one terminal: a line goes out in one write, which
// the terminal keeps whole, so another writer's line comes before or after it.
TEST(BackgroundLineWriter, AnotherWriterDoesNotSplitALongLineOnATerminal) {
#if !defined(__linux__)
    GTEST_SKIP() << "only Linux is known to keep one write to a terminal whole";
#endif
    const std::string longLine = std::string(256 << 10, 'l') + "\n";
    const std::string otherLine = "another writer\n";
    const ChannelEnds ends = openChannel(Channel::terminal);
    std::string written;
    std::thread otherWriter;
    std::thread readerThread;
    {
        const BackgroundLineWriter writer(ends.writeEnd, BackgroundLineWriter::defaultMaximumQueuedBytes, 1min);
        writer.sink()(longLine);
        // Bytes on the terminal: the long line's write is under way, and the
        // terminal holds far less than the line until it is read.
        for (int unread = 0; unread == 0;) {
            ASSERT_EQ(ioctl(ends.readEnd, FIONREAD, &unread), 0);
            if (unread == 0) std::this_thread::sleep_for(1ms);
        }
        otherWriter = std::thread([&] {
            EXPECT_EQ(write(ends.writeEnd, otherLine.data(), otherLine.size()), static_cast<ssize_t>(otherLine.size()));
        });
        // Slowly, so that the other write has long begun before the line is all in.
        readerThread =
            std::thread([&] { written = readSlowly(ends.readEnd, 4096, 5ms, longLine.size() + otherLine.size()); });
    }
    otherWriter.join();
    readerThread.join();
    close(ends.writeEnd);
    close(ends.readEnd);
    EXPECT_TRUE(written == longLine + otherLine) << "the other line at byte " << written.find('a');
}

// A regular file has no reader that could stop: at exit every line goes out,
// however much longer than the stall limit writing it takes.
TEST(BackgroundLineWriter, ALongLineToARegularFileGoesOutWholeAtExit) {
    const std::string longLine = std::string(16 << 20, 'f') + "\n";
    char path[] = "/tmp/ombrix-log-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    {
        const BackgroundLineWriter writer(file, BackgroundLineWriter::defaultMaximumQueuedBytes, 1ms);
        writer.sink()(longLine);
        writer.sink()("after\n");
    }
    // At once: a thread left writing would still be at it.
    struct stat status {};
    ASSERT_EQ(fstat(file, &status), 0);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), longLine.size() + 6);
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    EXPECT_TRUE(readUntilEnd(file) == longLine + "after\n");
    close(file);
}

// What follows a cut line: once it has failed, another line or the writer's
// end; or the writer's end at once, which then sees the line fail.
enum class Then { anotherLine, end, endAtOnce };

// A line cut part way by a file that then refuses writes (here past the
// process's file size limit; a full disk does the same) until it has refused
// a number of them.
struct CutLine {
    const char* name;
    int refusals;
    Then then;
    // The file's lines: "fragment" stands for the cut line's first part,
    // "note N" for a note counting N dropped lines.
    std::vector<std::string> expected;
};

void PrintTo(const CutLine& cut, std::ostream* out) { *out << cut.name; }

// Counted down by SIGXFSZ, which the writer's thread gets with each refusal:
// the limit goes before that thread's next write.
std::atomic<int> refusalsLeft = 0;
rlimit fileSizeLimitBeforeTheTest{};

void makeRoomOnTheLastRefusal(int) {
    const int savedErrno = errno;
    if (--refusalsLeft == 0) setrlimit(RLIMIT_FSIZE, &fileSizeLimitBeforeTheTest);
    errno = savedErrno;
}

class ALineCutByAFullFile : public testing::TestWithParam<CutLine> {};

// The fragment ends with a line feed of its own, before anything else is
// written: a refused line feed holds back what would follow, which is counted.
// Every note comes out, the last one at exit too, so the counts add up to the
// last line. Run in the test's own process: a forked copy of a process with
// threads (such as the one that writes standard error) may not start one.
TEST_P(ALineCutByAFullFile, IsEndedAndCounted) {
#if !defined(__linux__)
    GTEST_SKIP() << "only Linux is known to write up to the file size limit and refuse the rest";
#endif
    const CutLine& cut = GetParam();
    char path[] = "/tmp/ombrix-log-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    unlink(path);
    constexpr rlim_t fileSizeLimit = 4096;
    const std::string firstLine = "before\n";
    const std::string cutLine = std::string(8192, 'c') + "\n";

    // The limit holds for the whole process, gtest's output included: nothing
    // reports a failure until the limit and the handler are as they were.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &fileSizeLimitBeforeTheTest), 0);
    rlimit lowered = fileSizeLimitBeforeTheTest;
    lowered.rlim_cur = fileSizeLimit;
    refusalsLeft = cut.refusals;
    const auto handlerBeforeTheTest = std::signal(SIGXFSZ, makeRoomOnTheLastRefusal);
    const bool limited = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (limited) {
        const BackgroundLineWriter writer(file, smallBound, 1min);
        writer.sink()(firstLine);
        writer.sink()(cutLine);
        if (cut.then != Then::endAtOnce) writer.drain();
        if (cut.then == Then::anotherLine) writer.sink()("after\n");
    }
    const int refusalsNotMade = refusalsLeft;
    setrlimit(RLIMIT_FSIZE, &fileSizeLimitBeforeTheTest);
    std::signal(SIGXFSZ, handlerBeforeTheTest);
    ASSERT_TRUE(limited);
    EXPECT_EQ(refusalsNotMade, 0);

    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    const std::string written = readUntilEnd(file);
    close(file);
    const std::string fragment = cutLine.substr(0, fileSizeLimit - firstLine.size());
    std::vector<std::string> kinds;
    for (const std::string& line : linesOf(written)) {
        std::smatch match;
        if (std::regex_match(line, match, notePattern)) {
            kinds.push_back("note " + match[1].str());
        } else {
            kinds.push_back(line == fragment ? "fragment" : line.substr(0, 80));
        }
    }
    EXPECT_EQ(kinds, cut.expected);
}

INSTANTIATE_TEST_SUITE_P(
    CutLines, ALineCutByAFullFile,
    testing::Values(
        // Room again for the line feed: the note and the next line follow in order.
        CutLine{"RoomAgainAtOnce", 1, Then::anotherLine, {"before", "fragment", "note 1", "after"}},
        // The line feed refused too: the note that would have followed is held
        // back and counted; it comes out after the next line.
        CutLine{"TheLineFeedRefusedToo", 2, Then::anotherLine, {"before", "fragment", "after", "note 1"}},
        // Cut just before the end, or while the end waits for the line: no
        // later line comes to carry the count.
        CutLine{"AtExit", 1, Then::end, {"before", "fragment", "note 1"}},
        CutLine{"WhileExiting", 1, Then::endAtOnce, {"before", "fragment", "note 1"}}),
    [](const testing::TestParamInfo<CutLine>& cut) { return std::string(cut.param.name); });

// A reader that keeps reading, however slowly, holds the exit up to the drain
// limit and no longer; the line being written is left to finish on its own.
TEST(BackgroundLineWriter, AReaderThatTricklesHoldsTheExitForTheDrainLimitOnly) {
    const std::string longLine = std::string(16 << 20, 't') + "\n";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::atomic<bool> writerGone = false;
    std::atomic<std::size_t> readBytes = 0;
    std::string written;
    // A kilobyte a millisecond at most until the writer is gone, then all the rest.
    std::thread reader([&] {
        char chunk[65536];
        while (written.size() < longLine.size()) {
            const ssize_t count = read(pipeEnds[0], chunk, writerGone ? sizeof chunk : 1024);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            written.append(chunk, static_cast<std::size_t>(count));
            readBytes = written.size();
            if (!writerGone) std::this_thread::sleep_for(1ms);
        }
    });
    const auto drainStarted = std::chrono::steady_clock::now();
    {
        // The reader never stops taking bytes: only the drain limit ends the wait.
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 1min, 200ms);
        writer.sink()(longLine);
    }
    const auto waited = std::chrono::steady_clock::now() - drainStarted;
    const std::size_t readWhenWriterWasGone = readBytes;
    writerGone = true;
    reader.join();
    // Closed only now: the writer's thread has written its last byte.
    close(pipeEnds[1]);
    close(pipeEnds[0]);
    EXPECT_GE(waited, 200ms);
    // Waiting for the whole line would have taken some 16 seconds and let the reader take nearly all of it.
    EXPECT_LT(readWhenWriterWasGone, longLine.size() / 2);
    EXPECT_TRUE(written == longLine) << written.size() << " bytes";
}

// At exit a refused line's count is tried once, as a note: a note refused in
// turn is not queued again, or a descriptor that refuses everything would keep
// the thread writing notes and hold the exit for the drain limit.
TEST(BackgroundLineWriter, ADescriptorThatRefusesEveryWriteDoesNotHoldTheExit) {
    std::signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    const auto drainLimit = 1min;
    const auto drainStarted = std::chrono::steady_clock::now();
    {
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 1min, drainLimit);
        writer.sink()("refused\n");
    }
    const auto waited = std::chrono::steady_clock::now() - drainStarted;
    close(pipeEnds[1]);
    EXPECT_LT(waited, drainLimit);
}

// Would hang if the writer's end joined a thread stuck writing to a full pipe.
TEST(BackgroundLineWriter, EndsWhileItsDescriptorIsNotReadAndDropsLaterLines) {
    std::signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    LogSink outliving;
    {
        const BackgroundLineWriter writer(pipeEnds[1], smallBound, 10ms);
        outliving = writer.sink();
        for (int index = 0; index < floodLineCount; ++index) outliving(floodLine(index));
        // Ended once its thread has begun writing: on a busy machine the
        // thread may not have run at all within the stall limit.
        for (int unread = 0; unread < static_cast<int>(floodLine(0).size());) {
            ASSERT_EQ(ioctl(pipeEnds[0], FIONREAD, &unread), 0);
            if (unread < static_cast<int>(floodLine(0).size())) std::this_thread::sleep_for(1ms);
        }
    }
    outliving("after\n");

    ASSERT_EQ(fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK), 0);
    const std::string written = readUntilEnd(pipeEnds[0]);
    // The thread left writing sees a closed pipe, gives its line up and ends.
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_TRUE(written.starts_with(floodLine(0))) << written.substr(0, 80);
    EXPECT_EQ(written.find("after"), std::string::npos);
}

} // namespace
} // namespace ombrix
