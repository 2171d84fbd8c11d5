/*
 * Checks that FrameLineBuffer splits bytes into lines only at line feeds and holds any
 * unterminated tail until more bytes arrive. Bytes enter either through append or through prepare
 * followed by commit. nextLine hands out one whole line per call, without its line feed, until
 * none is complete; pendingSize counts the bytes still held, and clear discards them.
 */
#include "core/bridge/FrameLineBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ombrix {
namespace {

std::vector<std::string> drain(FrameLineBuffer& buffer) {
    std::vector<std::string> lines;
    while (const auto line = buffer.nextLine()) lines.emplace_back(*line);
    return lines;
}

TEST(FrameLineBuffer, CutsAtLineFeedsKeepingEverythingElse) {
    FrameLineBuffer buffer;
    buffer.append("one\r\n\ntwo  \n thr");
    // Only '\n' ends a line: the "\r" and the trailing spaces stay in, and two feeds in a row
    // yield "".
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"one\r", "", "two  "}));
    // The tail " thr" is held, which is 4 bytes.
    EXPECT_EQ(buffer.pendingSize(), 4u);
    buffer.append("ee\n");
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{" three"}));
    EXPECT_EQ(buffer.pendingSize(), 0u);
}

TEST(FrameLineBuffer, ALineSplitOverManyAppendsComesOutOnceWhole) {
    FrameLineBuffer buffer;
    const std::string line(100000, 'x');
    for (std::size_t offset = 0; offset < line.size(); offset += 997) {
        buffer.append(std::string_view(line).substr(offset, 997));
        EXPECT_FALSE(buffer.nextLine().has_value());
    }
    buffer.append("\n");
    EXPECT_EQ(drain(buffer), std::vector<std::string>{line});
}

TEST(FrameLineBuffer, PreparedSpaceKeepsOnlyWhatWasCommitted) {
    FrameLineBuffer buffer;
    buffer.append("a\nb");
    ASSERT_EQ(buffer.nextLine(), "a");  // "b" left unread while more arrives
    // Only the 3 committed bytes count out of the 64 prepared. "b" and "c" join into one line, and
    // "d" stays pending as 1 byte.
    const std::span<char> space = buffer.prepare(64);
    std::string("c\nd").copy(space.data(), 3);
    buffer.commit(3);
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"bc"});
    EXPECT_EQ(buffer.pendingSize(), 1u);
}

TEST(FrameLineBuffer, ClearDropsAnUnfinishedLine) {
    FrameLineBuffer buffer;
    buffer.append("{\"kind\":\"resp");
    buffer.clear();
    buffer.append("{}\n");
    EXPECT_EQ(drain(buffer), std::vector<std::string>{"{}"});
}

} // namespace
} // namespace ombrix
