/*
 * Checks how HostClient turns bytes from a real test host into frames. The cases are a line split
 * over several writes, several lines in one write, blank lines and carriage returns, a 20 MiB
 * line, and lines at and past the client's maximum frame length. Each test scripts the host's
 * replies with HostReply, drives the client from a coroutine through run, and inspects the
 * captured log afterwards. Lines that are not usable frames are logged and dropped while the
 * connection stays open. A line past the bound closes the connection and fails every waiting
 * request.
 */
#include "HostClientFixture.h"

namespace ombrix {
namespace {

using HostClientFraming = HostClientTest;

// A small result object whose number tells one response apart from another.
JsonValue numbered(std::int64_t number) { return JsonValue::object({{"n", JsonValue::integer(number)}}); }

TEST_F(HostClientFraming, AFrameSplitOverSeveralWritesIsDispatchedOnce) {
    host.onMethod("ping", HostReply::raw([](const std::string& identifier) {
                      const std::string line = TestHost::responseLine(identifier, numbered(7));
                      // Cuts the line at bytes 5 and 25, so the frame arrives in three writes;
                      // only the last carries the line feed.
                      return std::vector<std::string>{line.substr(0, 5), line.substr(5, 20), line.substr(25)};
                  }));
    run([&]() -> asio::awaitable<void> {
        const MCPBridgeResponse response = co_await client->send(request("A"));
        EXPECT_EQ(response.result, numbered(7));
    });
    EXPECT_EQ(log.count("warning") + log.count("error"), 0u);
}

TEST_F(HostClientFraming, FramesInOneWriteAreDispatchedInOrder) {
    // "slow" gets no reply from the host, so A and B keep waiting until the test writes their
    // answers itself.
    host.onMethod("slow", HostReply::none());
    std::vector<std::string> topics;
    client->setEventHandler([&](MCPBridgeEvent event) { topics.push_back(event.topic); });
    run([&]() -> asio::awaitable<void> {
        const auto first = startSend(request("A", "slow"));
        const auto second = startSend(request("B", "slow"));
        // The host must hold both requests before the answers are written.
        co_await eventually([&] { return hostFrameCount() == 2; });

        // A single write carries the responses in reverse request order, with events around them.
        // Each response must reach its request by id, and the events must reach the handler in
        // write order.
        host.write({TestHost::eventLine("one", std::nullopt) + TestHost::responseLine("B", numbered(2)) +
                    TestHost::responseLine("A", numbered(1)) + TestHost::eventLine("two", std::nullopt)});
        co_await eventually([&] { return first->finished && second->finished && topics.size() == 2; });
        EXPECT_EQ(first->response->result, numbered(1));
        EXPECT_EQ(second->response->result, numbered(2));
        EXPECT_EQ(topics, (std::vector<std::string>{"one", "two"}));
    });
}

TEST_F(HostClientFraming, EmptyLinesAndCarriageReturnsAreHarmless) {
    host.onMethod("ping", HostReply::raw([](const std::string& identifier) {
                      std::string line = TestHost::responseLine(identifier, numbered(3));
                      // Puts "\r" just before the line's trailing line feed. The leading "\n\n"
                      // and the extra "\n" add three empty lines.
                      line.insert(line.size() - 1, "\r");
                      return std::vector<std::string>{"\n\n" + line + "\n"};
                  }));
    run([&]() -> asio::awaitable<void> {
        const MCPBridgeResponse response = co_await client->send(request("A"));
        EXPECT_EQ(response.result, numbered(3));
        // The round trip shows the stray bytes left nothing behind that could break the next
        // answer.
        co_await roundTrip();
    });
    EXPECT_EQ(log.count("warning") + log.count("error"), 0u);
}

TEST_F(HostClientFraming, AResponseLineOfTwentyMegabytesArrivesWhole) {
    // Without a request timeout: only the test's own guard limits how long a
    // sanitizer build may take to write and read the line.
    client = makeClient(host.socketPath(), 0.0);
    // 20 MiB of 'Q' in one line; the default frame bound passed by makeClient must admit it.
    const std::string image(20 * 1024 * 1024, 'Q');
    host.onMethod("hierarchy.read", HostReply::result(JsonValue::object({{"data", text(image)}})));
    std::optional<MCPBridgeResponse> response;
    run([&]() -> asio::awaitable<void> { response = co_await client->send(request("A", "hierarchy.read")); });
    ASSERT_TRUE(response && response->result && response->result->isObject());
    const JsonValue* data = response->result->asObject().find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->asString().size(), image.size());
}

// A response line of exactly `length` bytes, line feed excluded.
std::string responseLineOfLength(const std::string& identifier, std::size_t length) {
    // bare is the length, without the line feed, of the same line with an empty pad. Adding length
    // - bare pad bytes makes the line exactly length bytes. For example, a bare of 60 and a length
    // of 1024 give a 964-byte pad. length must be at least bare.
    const std::size_t bare = TestHost::responseLine(identifier, JsonValue::object({{"pad", text("")}})).size() - 1;
    return TestHost::responseLine(identifier, JsonValue::object({{"pad", text(std::string(length - bare, 'p'))}}));
}

TEST_F(HostClientFraming, AFrameOfExactlyTheBoundIsAnswered) {
    // With a bound of 1024, a line of exactly 1024 bytes, line feed excluded, must still be
    // accepted.
    client = makeClient(host.socketPath(), patientTimeout, 1024);
    host.onNextRequest("ping", HostReply::raw([](const std::string& identifier) {
                           return std::vector<std::string>{responseLineOfLength(identifier, 1024)};
                       }));
    run([&]() -> asio::awaitable<void> {
        const MCPBridgeResponse response = co_await client->send(request("A"));
        EXPECT_EQ(response.identifier, "A");
    });
    EXPECT_EQ(log.count("error"), 0u);
}

// A host line past the bound closes the connection as soon as it passes, long
// before memory could run out: the waiting requests fail as on a close, one
// error line names the bound, and the next request connects afresh.
TEST_F(HostClientFraming, AFramePastTheBoundClosesTheConnection) {
    struct Case {
        const char* name;
        HostReply::RawWrites writes;
    };
    // Three ways past the bound: 6000 unterminated bytes sent as 20 writes of 300, a response of
    // 1025 bytes, and an event whose 2000-character topic alone exceeds 1024.
    const Case cases[] = {
        {"bytes that never end in a line feed, the host keeping the socket open",
         [](const std::string&) { return std::vector<std::string>(20, std::string(300, 'x')); }},
        {"a response one byte too long",
         [](const std::string& identifier) {
             return std::vector<std::string>{responseLineOfLength(identifier, 1025)};
         }},
        {"an event too long",
         [](const std::string&) {
             return std::vector<std::string>{TestHost::eventLine(std::string(2000, 't'), std::nullopt)};
         }},
    };
    host.onMethod("slow", HostReply::none());
    for (const Case& frameCase : cases) {
        SCOPED_TRACE(frameCase.name);
        // Requests wait without limit: only the closed connection can end them.
        client = makeClient(host.socketPath(), 0.0, 1024);
        // Only the next ping gets the over-long reply; later pings, such as the round trip's, are
        // answered normally.
        host.onNextRequest("ping", HostReply::raw(frameCase.writes));
        const std::size_t connectionsBefore = host.connectionCount();
        const std::size_t errorsBefore = log.count("error");
        run([&]() -> asio::awaitable<void> {
            const auto waiting = startSend(request("W", "slow"));
            // Ping "A" draws the over-long reply. It fails with the close message, as does the
            // still-waiting "W".
            EXPECT_EQ(co_await failureOf(request("A")), "Host MCPBridge closed the connection.");
            co_await eventually([&] { return waiting->finished; });
            EXPECT_EQ(waiting->error, "Host MCPBridge closed the connection.");
            // The round trip proves the next request connects again after the close.
            co_await roundTrip();
        });
        EXPECT_EQ(log.count("error"), errorsBefore + 1);
        EXPECT_TRUE(
            log.contains("error", "Host MCPBridge sent a frame longer than 1024 bytes; closing the connection."));
        // Two new connections per case: the one that was closed, and the reconnect made by the
        // round trip.
        EXPECT_EQ(host.connectionCount(), connectionsBefore + 2);
    }
}

// Lines that are not usable frames are logged and dropped; the connection
// stays usable after each.
TEST_F(HostClientFraming, UnusableLinesAreLoggedAndDropped) {
    struct Case {
        std::string line;
        std::string level;
        std::string message; // exact, or a prefix when it ends in ": "
    };
    // "request" and the capitalised "Response" draw a warning naming the unknown kind. A missing
    // or non-string kind, a top-level array, text that is not JSON, and a lone "\r" are logged as
    // response decode failures. An event without a topic is logged as an event decode failure, and
    // an unmatched id draws a warning.
    const Case cases[] = {
        {R"({"kind":"request","id":"X","method":"ping"})", "warning", "Ignoring host frame of unknown kind 'request'."},
        {R"({"kind":"Response","id":"X","result":{}})", "warning", "Ignoring host frame of unknown kind 'Response'."},
        {R"({"id":"X","result":{}})", "error", "Failed to decode response frame: "},
        {R"({"kind":5,"id":"X","result":{}})", "error", "Failed to decode response frame: "},
        {R"({"kind":null,"id":"X","result":{}})", "error", "Failed to decode response frame: "},
        {R"(["kind","response"])", "error", "Failed to decode response frame: "},
        {"not json at all", "error", "Failed to decode response frame: "},
        {"\r", "error", "Failed to decode response frame: "},
        {R"({"kind":"event","payload":{}})", "error", "Failed to decode event frame: "},
        {R"({"kind":"response","id":"NOBODY","result":{}})", "warning",
         "Received response with no matching request identifier: NOBODY"},
    };
    for (const Case& lineCase : cases) {
        SCOPED_TRACE(lineCase.line);
        // Counted before each case, since earlier cases log the same prefixes.
        const std::size_t before = log.count(lineCase.level, lineCase.message);
        run([&]() -> asio::awaitable<void> {
            // The first round trip makes sure a connection exists for the write, and the second
            // makes sure the written line has been read.
            co_await roundTrip();
            host.write({lineCase.line + "\n"});
            co_await roundTrip();
        });
        // A prefixed message is checked only through count; contains is checked only for exact
        // messages.
        const bool prefixOnly = lineCase.message.ends_with(": ");
        EXPECT_EQ(log.count(lineCase.level, lineCase.message), before + 1);
        if (!prefixOnly) {
            EXPECT_TRUE(log.contains(lineCase.level, lineCase.message));
        }
    }
    // All ten cases pass over one connection, so none of these lines closes it.
    EXPECT_EQ(host.connectionCount(), 1u);
}

} // namespace
} // namespace ombrix
