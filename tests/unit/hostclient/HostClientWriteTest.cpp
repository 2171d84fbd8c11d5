#include "HostClientFixture.h"

#include <cerrno>

namespace ombrix {
namespace {

using HostClientWrites = HostClientTest;

JsonObject blob(std::size_t size, char fill) { return JsonObject({{"blob", text(std::string(size, fill))}}); }

TEST_F(HostClientWrites, LargeFramesQueuedTogetherArriveWholeAndInOrder) {
    const std::size_t size = 1024 * 1024;
    run([&]() -> asio::awaitable<void> {
        std::vector<std::shared_ptr<SendOutcome>> outcomes;
        for (char fill = 'a'; fill < 'f'; ++fill) {
            outcomes.push_back(startSend(request(std::string(1, fill), "hierarchy.read", blob(size, fill))));
        }
        co_await eventually([&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome->finished; });
        });
    });

    const std::vector<JsonValue> frames = host.receivedFrames();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const char fill = static_cast<char>('a' + index);
        ASSERT_TRUE(frames[index].isObject()) << "frame " << index << " was not whole";
        EXPECT_EQ(TestHost::identifierOf(frames[index]), std::string(1, fill));
        EXPECT_EQ(*frames[index].asObject().find("params"), JsonValue::object(blob(size, fill)));
    }
}

// A host that accepts but stops reading must not hold a request past its
// timeout, even while its frame is stuck half-written.
TEST_F(HostClientWrites, AStalledHostCannotHoldARequestPastItsTimeout) {
    client = makeClient(host.socketPath(), 0.3);
    host.stallReading();
    run([&]() -> asio::awaitable<void> {
        const auto sent = ContinuousClock::now();
        const std::string failure = co_await failureOf(request("BIG", "hierarchy.read", blob(8 * 1024 * 1024, 'x')));
        EXPECT_TRUE(failure.starts_with("The Ombrix host did not answer within 0.3s.")) << failure;
        EXPECT_GE(ContinuousClock::now() - sent, 300ms);

        // The half-written frame died with its connection; the next request
        // starts clean on a new one. Its method outwaits the short timeout,
        // so that the answer comes first however busy the machine.
        host.resumeReading();
        const MCPBridgeResponse response = co_await client->send(request("NEXT", "details.read"));
        EXPECT_EQ(response.identifier, "NEXT");
    });
    EXPECT_EQ(host.connectionCount(), 2u);
    const std::vector<JsonValue> frames = host.receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(TestHost::identifierOf(frames[0]), "NEXT");
    EXPECT_TRUE(log.contains("error", "Request BIG timed out after 0.3s with no response from the host."));
}

TEST_F(HostClientWrites, AFailedWriteFailsItsRequestAndClosesTheConnection) {
    host.onMethod("slow", HostReply::none());
    run([&]() -> asio::awaitable<void> {
        const auto waiting = startSend(request("WAITING", "slow"));
        co_await eventually([&] { return hostFrameCount() == 1; });

        host.refuseFurtherData();
        EXPECT_EQ(co_await failureOf(request("REFUSED")), "write() failed (errno " + std::to_string(EPIPE) + ")");
        co_await eventually([&] { return waiting->finished; });
        EXPECT_EQ(waiting->error, "Host MCPBridge closed the connection.");

        const MCPBridgeResponse response = co_await client->send(request("NEXT"));
        EXPECT_EQ(response.identifier, "NEXT");
    });
    EXPECT_EQ(host.connectionCount(), 2u);
}

TEST_F(HostClientWrites, WritingToAVanishedHostFailsTheRequestAndTheProcessLives) {
    run([&]() -> asio::awaitable<void> {
        co_await roundTrip();
        host.closeConnection();
        // The host closes while this loop is held, so the client writes before
        // it has read the end of the connection. A frame that reached the host
        // before its close would come back as a reset instead.
        EXPECT_TRUE(host.waitForClosedConnections(1));
        const std::string failure = co_await failureOf(request("GONE"));
        EXPECT_TRUE(failure == "write() failed (errno " + std::to_string(EPIPE) + ")" ||
                    failure == "Host MCPBridge closed the connection.")
            << failure;

        co_await roundTrip();
    });
    EXPECT_EQ(host.connectionCount(), 2u);
}

} // namespace
} // namespace ombrix
