// Hostile or broken input never stops the server from answering the next line.
#include "support/McpStdioClient.h"

#include <gtest/gtest.h>

#include <random>

namespace ombrix {
namespace {

using testSupport::McpStdioClient;
using testSupport::requestLine;

struct BadLine {
    std::string name;
    // Builds the line in the test that sends it: a table of the bytes themselves
    // (50 MB among them) would be built and copied by every test process at start.
    std::string (*makeBytes)();
    // Undecodable lines get no reply and one error log line; decodable ones their own reply.
    std::optional<std::string> reply;
};

void PrintTo(const BadLine& line, std::ostream* os) { *os << line.name; }

std::string binaryNoise() {
    std::mt19937 generator(20251125);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise;
    while (noise.size() < 64 * 1024) {
        const char c = static_cast<char>(byte(generator));
        if (c != '\n') {
            noise.push_back(c);
        }
    }
    return noise;
}

std::string hugeLine() {
    // A valid request whose params carry a 50 MB string.
    return R"({"jsonrpc":"2.0","id":"big","method":"ping","params":{"padding":")" + std::string(50 * 1024 * 1024, 'a') +
           R"("}})";
}

class KeepsServing : public testing::TestWithParam<BadLine> {};

TEST_P(KeepsServing, AfterTheLine) {
    const BadLine& bad = GetParam();
    const std::string bytes = bad.makeBytes();
    McpStdioClient client(OMBRIX_MCP_BINARY);
    ASSERT_NE(client.initialize(), std::nullopt);
    ASSERT_TRUE(client.writeLine(bytes));
    const std::string ping = requestLine(1, "ping");
    ASSERT_TRUE(client.writeLine(ping));
    if (bad.reply) {
        EXPECT_EQ(client.readLine(std::chrono::seconds(60)), bad.reply);
    }
    EXPECT_EQ(client.readLine(std::chrono::seconds(60)), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    if (!bad.reply) {
        // Written before the ping's reply, but read by another thread of ours.
        EXPECT_TRUE(client.waitForStandardErrorLines(1));
    }
    client.closeInput();
    EXPECT_EQ(client.waitForExit(std::chrono::seconds(30)), (McpStdioClient::ExitStatus{true, 0, 0}));
    EXPECT_EQ(client.standardErrorLines().size(), bad.reply ? 0u : 1u) << client.standardError().substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeepsServing,
    testing::Values(
        BadLine{"InvalidUtf8",
                [] {
                    return std::string(
                        "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\",\"params\":{\"x\":\"\xc3\x28\"}}");
                },
                std::nullopt},
        BadLine{"BinaryNoise", binaryNoise, std::nullopt},
        BadLine{"NulBytes", [] { return std::string("{\"jsonrpc\":\"2.0\"\0\0}", 19); }, std::nullopt},
        BadLine{"DeepNesting", [] { return std::string(1000000, '[') + std::string(1000000, ']'); }, std::nullopt},
        BadLine{"DeepNestingInParams",
                [] {
                    return R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":)" + std::string(4000, '[') +
                           std::string(4000, ']') + "}}";
                },
                R"({"id":2,"jsonrpc":"2.0","result":{}})"},
        BadLine{"WrongMemberTypes", [] { return std::string(R"({"jsonrpc":"2.0","id":{},"method":"ping"})"); },
                std::nullopt},
        BadLine{"MethodNotAString", [] { return std::string(R"({"jsonrpc":"2.0","id":2,"method":["ping"]})"); },
                std::nullopt},
        BadLine{"ArrayWithABadElement", [] { return std::string("[") + requestLine(2, "ping") + ",5]"; }, std::nullopt},
        BadLine{
            "WrongParamTypes",
            [] { return std::string(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":{"a":1}}})"); },
            R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":2,"jsonrpc":"2.0"})"},
        BadLine{"HugeLine", hugeLine, R"({"id":"big","jsonrpc":"2.0","result":{}})"}),
    [](const testing::TestParamInfo<BadLine>& param) { return param.param.name; });

} // namespace
} // namespace ombrix
