/*
 * Tests LineSplitter, which gathers bytes through append or prepare/commit and hands out complete
 * lines through nextLine, with an optional bound on line length. Only a line feed ends a line, so
 * carriage returns and spaces stay in the text, and pendingSize counts the bytes of the unfinished
 * line. A line past the bound comes out once marked tooLong, and its bytes are dropped up to its
 * line feed. finalLine yields the unfinished tail once at end of input, and skipUnfinishedLine
 * discards the current partial line through its line feed.
 */
#include "core/io/LineSplitter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ombrix {
namespace {

// drain records this text for each line marked tooLong, so the expected lists show where each
// refusal came.
constexpr const char* refused = "<too long>";

// Pulls every complete line available now and leaves the unfinished rest pending.
std::vector<std::string> drain(LineSplitter& splitter) {
    std::vector<std::string> lines;
    while (const auto line = splitter.nextLine()) lines.emplace_back(line->tooLong ? refused : line->text);
    return lines;
}

TEST(LineSplitter, CutsAtLineFeedsKeepingEverythingElse) {
    LineSplitter splitter;
    splitter.append("one\r\n\ntwo  \n thr");
    EXPECT_EQ(drain(splitter), (std::vector<std::string>{"one\r", "", "two  "}));
    // The four pending bytes are " thr", joined with "ee" on the next append.
    EXPECT_EQ(splitter.pendingSize(), 4u);
    splitter.append("ee\n");
    EXPECT_EQ(drain(splitter), (std::vector<std::string>{" three"}));
    EXPECT_EQ(splitter.pendingSize(), 0u);
}

TEST(LineSplitter, ALineSplitOverManyAppendsComesOutOnceWhole) {
    LineSplitter splitter;
    const std::string line(100000, 'x');
    for (std::size_t offset = 0; offset < line.size(); offset += 997) {
        splitter.append(std::string_view(line).substr(offset, 997));
        // No line comes out before its line feed, even at 100000 bytes under the default bound.
        EXPECT_FALSE(splitter.nextLine().has_value());
    }
    splitter.append("\n");
    EXPECT_EQ(drain(splitter), std::vector<std::string>{line});
}

TEST(LineSplitter, PreparedSpaceKeepsOnlyWhatWasCommitted) {
    LineSplitter splitter;
    splitter.append("a\nb");
    ASSERT_EQ(drain(splitter), std::vector<std::string>{"a"}); // "b" left unread while more arrives
    // Of the 64 bytes offered, commit(3) keeps only the three written, so "b" joins "c" and "d"
    // stays pending.
    const std::span<char> space = splitter.prepare(64);
    std::string("c\nd").copy(space.data(), 3);
    splitter.commit(3);
    EXPECT_EQ(drain(splitter), std::vector<std::string>{"bc"});
    EXPECT_EQ(splitter.pendingSize(), 1u);
}

TEST(LineSplitter, OffersRoomForNoMoreThanOneBytePastTheBound) {
    LineSplitter splitter(10);
    splitter.append("ab\ncdefgh");
    ASSERT_EQ(drain(splitter), std::vector<std::string>{"ab"});
    EXPECT_EQ(splitter.prepare(64).size(), 5u); // "cdefgh" plus five is one past ten
    // Committing zero keeps nothing from the offered space; the pending "cdefgh" is unchanged.
    splitter.commit(0);
    splitter.append("ij\n");
    EXPECT_EQ(drain(splitter), std::vector<std::string>{"cdefghij"});
    // With nothing pending the offer is the whole bound plus one: 10 + 1 = 11.
    EXPECT_EQ(splitter.prepare(64).size(), 11u);
}

// Bytes arriving in the given pieces with a bound of four bytes: each line
// within it comes out, each beyond it is refused once, and the splitting goes
// on after its line feed.
TEST(LineSplitter, RefusesEachLinePastTheBoundOnceAndGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
        // The unfinished tail expected at end of input, or none when that tail was already
        // refused.
        std::optional<std::string> finalLine;
    };
    // In "line feed in the piece that passes", "abc" then "defg" makes seven bytes before the
    // feed, so that line is refused and "ok" is left as the final line.
    const Case cases[] = {
        {"exactly the bound", {"abcd\nabcd"}, {"abcd"}, "abcd"},
        {"one past, in one piece", {"abcde\nok\n"}, {refused, "ok"}, std::nullopt},
        {"refused as it passes, before its line feed", {"abc", "de", "fg", "h\nok\n"}, {refused, "ok"}, std::nullopt},
        {"line feed in the piece that passes", {"abc", "defg\nok"}, {refused}, "ok"},
        {"an unfinished line past the bound is no last line", {"a\n", "bcdefgh"}, {"a", refused}, std::nullopt},
        {"several in a row", {"12345\n\n6789012345", "\n1234\n"}, {refused, "", refused, "1234"}, std::nullopt},
    };
    for (const Case& splitCase : cases) {
        SCOPED_TRACE(splitCase.name);
        LineSplitter splitter(4);
        std::vector<std::string> lines;
        for (const std::string& piece : splitCase.pieces) {
            splitter.append(piece);
            for (std::string& line : drain(splitter)) lines.push_back(std::move(line));
        }
        EXPECT_EQ(lines, splitCase.lines);
        EXPECT_EQ(splitter.finalLine(), splitCase.finalLine);
        // A second call yields nothing, so the tail is handed out only once.
        EXPECT_EQ(splitter.finalLine(), std::nullopt);
    }
}

TEST(LineSplitter, EndlessBytesWithoutLineFeedAreRefusedOnceAndNotKept) {
    LineSplitter splitter(1000);
    std::size_t refusals = 0;
    // 10000 reads of 300 bytes is three million bytes with no line feed, yet pending stays within
    // 1000 and the line is refused only once.
    for (int read = 0; read < 10000; ++read) {
        const std::span<char> space = splitter.prepare(300);
        std::fill(space.begin(), space.end(), 'x');
        splitter.commit(space.size());
        while (const auto line = splitter.nextLine()) refusals += line->tooLong ? 1U : 0U;
        EXPECT_LE(splitter.pendingSize(), 1000u);
    }
    EXPECT_EQ(refusals, 1u);
    // The feed ends the refused line, and the next line comes out normally.
    splitter.append("\nnext\n");
    EXPECT_EQ(drain(splitter), std::vector<std::string>{"next"});
}

TEST(LineSplitter, SkippingAnUnfinishedLineDropsItUpToItsLineFeed) {
    LineSplitter splitter;
    splitter.append("a\nbcd");
    ASSERT_EQ(drain(splitter), std::vector<std::string>{"a"});
    // Skipping drops "bcd" and also "ef", which arrives later, up to the feed after "g".
    splitter.skipUnfinishedLine();
    splitter.append("ef");
    EXPECT_EQ(drain(splitter), std::vector<std::string>{});
    EXPECT_EQ(splitter.finalLine(), std::nullopt);
    splitter.append("g\nh\n");
    EXPECT_EQ(drain(splitter), std::vector<std::string>{"h"});
}

} // namespace
} // namespace ombrix
