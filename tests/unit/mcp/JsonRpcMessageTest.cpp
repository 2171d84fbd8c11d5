#include "mcp/JsonRpcMessage.h"
#include "core/json/DecodingError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace ombrix::mcp {
namespace {

using namespace std::string_literals;

// A line as written, or the depth of a line of nested arrays: the table is
// built and printed by every process of this program, so it holds no big text.
// A line that would not print as text you can type (the test's name is made
// of it) carries a label instead.
struct UndecodableText {
    // Implicit, so that the table's rows stay the texts themselves.
    UndecodableText(std::string written) : text(std::move(written)) {}
    UndecodableText(const char* written) : text(written) {}
    static UndecodableText labelled(std::string label, std::string written) {
        UndecodableText labelledText(std::move(written));
        labelledText.label = std::move(label);
        return labelledText;
    }
    static UndecodableText nestedArrays(std::size_t depth) {
        UndecodableText nested = labelled(std::to_string(depth) + " nested arrays", "");
        nested.arrayDepth = depth;
        return nested;
    }
    [[nodiscard]] std::string line() const {
        return arrayDepth == 0 ? text : std::string(arrayDepth, '[') + std::string(arrayDepth, ']');
    }

    std::string text;
    std::size_t arrayDepth = 0;
    std::string label;
};

void PrintTo(const UndecodableText& c, std::ostream* os) {
    *os << (c.label.empty() ? testing::PrintToString(c.text) : c.label);
}

class UndecodableLine : public testing::TestWithParam<UndecodableText> {};

TEST_P(UndecodableLine, Throws) {
    const std::string line = GetParam().line();
    EXPECT_THROW(decodeJsonRpcLine(line), DecodingError) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UndecodableLine,
    testing::Values("{", "ping", "5", "\"text\"", "null", "{}",
                    R"({"id":1,"method":"ping"})",                                     // no "jsonrpc"
                    R"({"jsonrpc":2,"id":1,"method":"ping"})",                         // "jsonrpc" not a string
                    R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})",                   // fractional id
                    R"({"jsonrpc":"2.0","id":1.0000000000000000001,"method":"ping"})", // not whole
                    R"({"jsonrpc":"2.0","id":9223372036854775808.0,"method":"ping"})", // too large
                    R"({"jsonrpc":"2.0","id":true,"method":"ping"})",                  // bool id
                    R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})",  // beyond 64-bit signed
                    R"({"jsonrpc":"2.0","id":[1],"method":"ping"})",                   // array id
                    R"({"jsonrpc":"2.0","id":1,"method":7})",                          // method not a string
                    R"({"jsonrpc":"2.0","id":1})",               // neither method, result nor error
                    R"({"jsonrpc":"2.0","result":{}})",          // result without id
                    R"({"jsonrpc":"2.0","id":1,"error":"bad"})", // error not an object
                    R"({"jsonrpc":"2.0","id":1,"error":{"code":"x","message":"m"}})",
                    R"([{"jsonrpc":"2.0","id":1,"method":"ping"},5])", // one bad element spoils the array
                    UndecodableText::labelled("BOM, tab and a batch with an empty object",
                                              "\xEF\xBB\xBF \t[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"},{}]"),
                    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xff\"}", // invalid UTF-8
                    "{\"jsonrpc\":\"2.0\",\0\"id\":1}"s, // NUL between members, counted by the literal
                    UndecodableText::nestedArrays(100000)));

TEST(JsonRpcMessage, DecodesTheFourKinds) {
    const auto messages =
        decodeJsonRpcLine(R"([{"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"x"},"extra":1},)"
                          R"({"jsonrpc":"1.0","method":"notifications/initialized"},)"
                          R"({"jsonrpc":"2.0","id":3,"result":null},)"
                          R"({"jsonrpc":"2.0","error":{"code":-1,"message":"m","data":[]}}])");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].kind, JsonRpcMessage::Kind::request);
    EXPECT_EQ(messages[0].id, JsonValue::string("a"));
    EXPECT_EQ(messages[0].method, "tools/call");
    ASSERT_NE(messages[0].stringParam("name"), nullptr);
    EXPECT_EQ(*messages[0].stringParam("name"), "x");
    EXPECT_EQ(messages[1].kind, JsonRpcMessage::Kind::notification);
    EXPECT_FALSE(messages[1].id);
    EXPECT_EQ(messages[2].kind, JsonRpcMessage::Kind::result);
    EXPECT_EQ(messages[3].kind, JsonRpcMessage::Kind::error);
}

TEST(JsonRpcMessage, AcceptsAByteOrderMarkAndSurroundingBlanks) {
    const auto messages = decodeJsonRpcLine("\xEF\xBB\xBF  {\"jsonrpc\":\"2.0\",\"id\":-4,\"method\":\"ping\"}\r");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, JsonValue::integer(-4));
}

// A whole number is an id however it is written, read from its text: the
// double it also reads as may have rounded it.
TEST(JsonRpcMessage, AWholeNumberIdIsTheExactIntegerItWrites) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"1.0", 1},
        {"1e2", 100},
        {"1E+2", 100},
        {"-1e2", -100},
        {"-0.0", 0},
        {"0.1e1", 1},
        {"100e-2", 1},
        {"9007199254740993.0", 9007199254740993},
        {"-9223372036854775808.0", std::numeric_limits<std::int64_t>::min()},
        {"9.223372036854775807e18", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, id] : cases) {
        const auto messages = decodeJsonRpcLine(R"([{"jsonrpc":"2.0","id":)" + text + R"(,"method":"ping"}])");
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0].id, JsonValue::integer(id)) << text;
        EXPECT_TRUE(messages[0].isRequest()) << text;
    }
}

TEST(JsonRpcMessage, AnEmptyArrayHoldsNoMessages) { EXPECT_TRUE(decodeJsonRpcLine(" [ ] ").empty()); }

TEST(JsonRpcMessage, ParamsOfAnyKindAreKeptButOnlyObjectsHaveMembers) {
    const auto messages = decodeJsonRpcLine(R"({"jsonrpc":"2.0","id":1,"method":"m","params":[1,2]})");
    ASSERT_TRUE(messages[0].params);
    EXPECT_TRUE(messages[0].params->isArray());
    EXPECT_EQ(messages[0].param("name"), nullptr);
}

} // namespace
} // namespace ombrix::mcp
