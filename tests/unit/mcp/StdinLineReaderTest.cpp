#include "mcp/StdinLineReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ombrix {
namespace {

// Feeds `input` through a pipe from another thread and collects every line.
std::vector<std::string> readAll(const std::string& input) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread feeder([fd = fds[1], &input] {
        std::size_t offset = 0;
        while (offset < input.size()) {
            const ssize_t written = ::write(fd, input.data() + offset, std::min<std::size_t>(input.size() - offset, 7000));
            if (written <= 0) {
                break;
            }
            offset += static_cast<std::size_t>(written);
        }
        ::close(fd);
    });
    StdinLineReader reader(fds[0]);
    std::vector<std::string> lines;
    while (auto line = reader.readLine()) {
        lines.push_back(std::move(*line));
    }
    EXPECT_FALSE(reader.readLine());
    feeder.join();
    ::close(fds[0]);
    return lines;
}

TEST(StdinLineReader, SplitsAtLineFeedsKeepingEmptyLinesAndTheLastPartialLine) {
    EXPECT_EQ(readAll("a\n\nbc\r\nlast"), (std::vector<std::string>{"a", "", "bc\r", "last"}));
    EXPECT_EQ(readAll(""), std::vector<std::string>{});
    EXPECT_EQ(readAll("\n"), std::vector<std::string>{""});
}

TEST(StdinLineReader, PassesAnyBytesThrough) {
    const std::string binary("\0\xff\xfe\x01zz", 6);
    EXPECT_EQ(readAll(binary + "\n" + binary), (std::vector<std::string>{binary, binary}));
}

TEST(StdinLineReader, ReadsHugeLinesWhole) {
    const std::string big(20 * 1024 * 1024 + 13, 'x');
    const auto lines = readAll("s\n" + big + "\nt\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "s");
    EXPECT_EQ(lines[1].size(), big.size());
    EXPECT_EQ(lines[2], "t");
}

TEST(StdinLineReader, WaitsOnANonBlockingDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::thread feeder([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)::write(fd, "late\n", 5);
        ::close(fd);
    });
    StdinLineReader reader(fds[0]);
    EXPECT_EQ(reader.readLine(), "late");
    EXPECT_FALSE(reader.readLine());
    feeder.join();
    ::close(fds[0]);
}

} // namespace
} // namespace ombrix
