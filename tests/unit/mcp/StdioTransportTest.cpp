// The stdio transport in this process, over pipes, with a line bound small
// enough to pass in a test.
#include "mcp/StdioTransport.h"

#include "SessionHarness.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ombrix::mcp {
namespace {

using testSupport::RecordingHandler;

// What one `serve` run leaves behind: standard output split at line feeds, and each message the
// transport passed to its error callback.
struct Served {
    std::vector<std::string> output; // the lines written to standard output
    std::vector<std::string> errors; // the error log lines
};

// Serves `input`, written whole and then closed, until its end.
Served serve(const std::string& input, std::size_t maximumLineLength) {
    // Each pipe is {read end, write end}. The transport reads inputPipe[0] and writes
    // outputPipe[1]; the test owns the other two ends.
    int inputPipe[2];
    int outputPipe[2];
    EXPECT_EQ(::pipe(inputPipe), 0);
    EXPECT_EQ(::pipe(outputPipe), 0);
    // The input is written on its own thread because a pipe buffer holds only a bounded amount, so
    // writing several megabytes before run() would block forever. Closing the write end afterwards
    // is what gives the transport its end of input.
    std::thread feeder([fd = inputPipe[1], &input] {
        for (std::size_t offset = 0; offset < input.size();) {
            const ssize_t written = ::write(fd, input.data() + offset, input.size() - offset);
            // A failed or zero-byte write stops the loop, but the write end is still closed, so
            // the transport still reaches the end of its input.
            if (written <= 0) break;
            offset += static_cast<std::size_t>(written);
        }
        ::close(fd);
    });
    std::string outputText;
    // Output is drained at the same time for the same reason: replies that filled the pipe would
    // otherwise stall the transport inside run().
    std::thread collector([fd = outputPipe[0], &outputText] {
        char chunk[4096];
        for (ssize_t count; (count = ::read(fd, chunk, sizeof chunk)) > 0;) {
            outputText.append(chunk, static_cast<std::size_t>(count));
        }
    });
    Served served;
    {
        // The context, handler and transport live only in this block, so the transport is gone
        // before the test closes the output write end.
        boost::asio::io_context context;
        RecordingHandler handler;
        StdioTransport transport(
            context, handler, [&served](std::string_view message) { served.errors.emplace_back(message); },
            inputPipe[0], outputPipe[1], maximumLineLength);
        transport.run();
    }
    ::close(outputPipe[1]);
    feeder.join();
    collector.join();
    ::close(inputPipe[0]);
    ::close(outputPipe[0]);
    // Only text followed by a line feed becomes an entry, and a trailing fragment without one is
    // dropped. For example, "a\nb" gives {"a"}.
    for (std::size_t start = 0, end; (end = outputText.find('\n', start)) != std::string::npos; start = end + 1) {
        served.output.push_back(outputText.substr(start, end - start));
    }
    return served;
}

// The padding is length minus the unpadded size, so a line asked for with length above that size
// is exactly `length` bytes long, line feed excluded. A length of 0, or any length at or below the
// unpadded size, gives the unpadded line.
std::string pingLine(int id, std::size_t length = 0) {
    const std::string bare =
        R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping","params":{"p":""}})";
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping","params":{"p":")" +
           std::string(length > bare.size() ? length - bare.size() : 0, 'p') + R"("}})";
}

// The reply expected for a ping: the same id and an empty result, with members in sorted order.
std::string pingReply(int id) { return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})"; }

// A line past the bound gets no reply and one error line, wherever it stands
// and however it ends; the lines around it are answered.
TEST(StdioTransport, ALinePastTheBoundIsSkippedWithOneLogLineAndServingGoesOn) {
    // Every input starts with this request, so the first output line is its reply, and the replies
    // checked below come after it.
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
    // The bound named in this text matches the 1024 each case passes to serve.
    const std::string skipped =
        "Error handling stdio message: Line longer than 1024 bytes, skipped up to its line feed";
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> replies; // after initialize's
        // How many times the skip message must appear in the error log.
        std::size_t errors;
    };
    // The last case shows that a line of exactly 1024 bytes before its line feed is still served,
    // so the bound is inclusive and does not count the line feed.
    const Case cases[] = {
        {"between two requests",
         pingLine(1) + "\n" + pingLine(2, 1025) + "\n" + pingLine(3) + "\n",
         {pingReply(1), pingReply(3)},
         1},
        {"one of many megabytes", pingLine(2, 5'000'000) + "\n" + pingLine(3) + "\n", {pingReply(3)}, 1},
        {"the last line, without a line feed", pingLine(1) + "\n" + pingLine(2, 3000), {pingReply(1)}, 1},
        {"two in a row", pingLine(2, 2000) + "\n" + pingLine(4, 2000) + "\n" + pingLine(3) + "\n", {pingReply(3)}, 2},
        {"exactly the bound is answered", pingLine(2, 1024) + "\n", {pingReply(2)}, 0},
    };
    // All cases run in one test; SCOPED_TRACE labels any failure with the case name.
    for (const Case& lineCase : cases) {
        SCOPED_TRACE(lineCase.name);
        const Served served = serve(initialize + "\n" + lineCase.input, 1024);
        ASSERT_FALSE(served.output.empty());
        // begin() + 1 drops the initialize reply, which the ASSERT above guarantees is there.
        EXPECT_EQ(std::vector<std::string>(served.output.begin() + 1, served.output.end()), lineCase.replies);
        EXPECT_EQ(served.errors, std::vector<std::string>(lineCase.errors, skipped));
    }
}

} // namespace
} // namespace ombrix::mcp
