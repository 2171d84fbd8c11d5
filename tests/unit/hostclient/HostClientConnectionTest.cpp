#include "HostClientFixture.h"

#include "core/bridge/HostClientMessages.h"
#include "core/json/DecodingError.h"

#include <cerrno>
#include <cmath>

namespace ombrix {
namespace {

using HostClientConnection = HostClientTest;

TEST_F(HostClientConnection, ConnectsOnTheFirstRequestOnly) {
    run([&]() -> asio::awaitable<void> {
        co_await pause(50ms);
        EXPECT_EQ(host.connectionCount(), 0u);

        const MCPBridgeResponse response = co_await client->send(request("A"));
        EXPECT_EQ(response.identifier, "A");
        co_await roundTrip();
        EXPECT_EQ(host.connectionCount(), 1u);
    });
    EXPECT_TRUE(log.contains("info", "Connected to host MCPBridge at " + host.socketPath()));
}

// The limit is 104 bytes on every platform, counted in bytes, not characters.
TEST_F(HostClientConnection, SocketPathsOf104BytesOrMoreAreRefusedWithoutConnecting) {
    struct Case {
        std::string unit; // repeated to make the file name
        std::size_t totalBytes;
        bool accepted;
    };
    const Case cases[] = {{"a", 103, true}, {"a", 104, false}, {"\xC3\xA9", 103, true}, {"\xC3\xA9", 104, false}};
    for (const Case& pathCase : cases) {
        testSupport::TemporaryDirectory probe;
        const std::size_t directoryBytes = probe.path().string().size() + 1;
        std::string name;
        while (directoryBytes + name.size() + pathCase.unit.size() <= pathCase.totalBytes) name += pathCase.unit;
        name.append(pathCase.totalBytes - directoryBytes - name.size(), 'z');

        TestHost longPathHost(TestHost::Options{.socketFileName = name});
        ASSERT_EQ(longPathHost.socketPath().size(), pathCase.totalBytes);
        client = makeClient(longPathHost.socketPath());

        std::string failure;
        run([&]() -> asio::awaitable<void> { failure = co_await failureOf(request("A")); });
        if (pathCase.accepted) {
            EXPECT_EQ(failure, "") << pathCase.totalBytes;
            EXPECT_EQ(longPathHost.connectionCount(), 1u);
        } else {
            EXPECT_EQ(failure,
                      "Socket path exceeds the kernel sun_path limit (104 bytes): " + longPathHost.socketPath());
            EXPECT_FALSE(longPathHost.waitForConnections(1, 50ms));
        }
        client.reset();
    }
}

// Connecting comes before encoding: an unusable socket path is reported even
// for a request that cannot be encoded, and a usable one is connected first.
TEST_F(HostClientConnection, ARequestThatCannotBeEncodedFailsAfterConnecting) {
    const auto unencodable = [] {
        return request("NAN", "hierarchy.read", JsonObject({{"depth", JsonValue::number(std::nan(""))}}));
    };
    std::string writeError;
    run([&]() -> asio::awaitable<void> {
        try {
            co_await client->send(unencodable());
        } catch (const JsonWriteError& error) {
            writeError = error.what();
        }
        co_await roundTrip();
    });
    EXPECT_NE(writeError, "");
    EXPECT_EQ(host.connectionCount(), 1u);
    EXPECT_EQ(hostFrameCount(), 1u); // only the round trip's ping

    const std::string longPath = "/" + std::string(120, 'p');
    client = makeClient(longPath);
    run([&]() -> asio::awaitable<void> {
        EXPECT_EQ(co_await failureOf(unencodable()),
                  "Socket path exceeds the kernel sun_path limit (104 bytes): " + longPath);
    });
}

TEST_F(HostClientConnection, NobodyListeningFailsAtOnceThenTheNextRequestConnects) {
    TestHost lateHost(TestHost::Options{.listen = false});
    client = makeClient(lateHost.socketPath());
    run([&]() -> asio::awaitable<void> {
        EXPECT_EQ(co_await failureOf(request("A")),
                  "connect() failed (errno " + std::to_string(ENOENT) + ") \xE2\x80\x94 is Ombrix.app running?");
        EXPECT_EQ(co_await failureOf(request("B")),
                  "connect() failed (errno " + std::to_string(ENOENT) + ") \xE2\x80\x94 is Ombrix.app running?");

        lateHost.listen();
        const MCPBridgeResponse response = co_await client->send(request("C"));
        EXPECT_EQ(response.identifier, "C");
    });
    EXPECT_EQ(log.count("error") + log.count("warning"), 0u);
}

TEST_F(HostClientConnection, AfterTheHostClosesTheNextRequestReconnects) {
    run([&]() -> asio::awaitable<void> {
        co_await roundTrip();
        host.closeConnection();
        co_await eventually([&] { return log.contains("info", "Host closed the MCPBridge socket (EOF)."); });
        co_await roundTrip();
        EXPECT_EQ(host.connectionCount(), 2u);
    });
    EXPECT_EQ(log.count("info", "Connected to host MCPBridge at "), 2u);
}

TEST_F(HostClientConnection, ClosingAfterHalfALineFailsEveryWaitingRequestAndNoneTimesOutLater) {
    // Long enough for the close to come first on a busy machine; short enough
    // to wait past.
    client = makeClient(host.socketPath(), 1.0);
    host.onMethod("slow", HostReply::none());
    host.onNextRequest("half", HostReply::raw([](const std::string& identifier) {
                                   return std::vector<std::string>{R"({"kind":"response","id":")" + identifier};
                               }).thenClose());
    run([&]() -> asio::awaitable<void> {
        const auto first = startSend(request("W1", "slow"));
        const auto second = startSend(request("W2", "slow"));
        const auto third = startSend(request("W3", "half"));
        co_await eventually([&] { return first->finished && second->finished && third->finished; });
        for (const auto& outcome : {first, second, third}) {
            EXPECT_EQ(outcome->error, "Host MCPBridge closed the connection.");
        }

        // The half line is gone: the first frame of the next connection
        // decodes. Its method outwaits the short timeout.
        const MCPBridgeResponse response = co_await client->send(request("NEXT", "details.read"));
        EXPECT_EQ(response.identifier, "NEXT");

        // A request sent after the failed ones times out after them: once it
        // has, any timer the failed requests left would have gone off.
        EXPECT_EQ(co_await failureOf(request("LAST", "slow")), hostclient::requestTimedOut(1.0));
    });
    EXPECT_EQ(log.count("error"), 1u);
    EXPECT_TRUE(log.contains("error", hostclient::requestTimedOutLog("LAST", 1.0)));
    EXPECT_EQ(log.count("warning"), 0u);
    EXPECT_EQ(host.connectionCount(), 2u);
}

// Linux reports a reset to the reader when the peer closes with data it never
// read; that is the one read failure a test can cause on purpose.
TEST_F(HostClientConnection, AFailedReadFailsEveryWaitingRequestAndTheNextRequestReconnects) {
#if !defined(__linux__)
    GTEST_SKIP() << "needs Linux's reset on close with unread data";
#endif
    run([&]() -> asio::awaitable<void> {
        co_await roundTrip();
        host.stallReading();
        const auto waiting = startSend(request("UNREAD"));
        co_await eventually([&] { return host.unreadByteCount() > 0; });
        host.closeConnection();
        co_await eventually([&] { return waiting->finished; });
        EXPECT_EQ(waiting->error, "MCPBridge socket read failed (errno " + std::to_string(ECONNRESET) + ").");

        host.resumeReading();
        co_await roundTrip();
    });
    EXPECT_TRUE(log.contains("error", "Read from host MCPBridge failed (errno " + std::to_string(ECONNRESET) + ")."));
    EXPECT_EQ(host.connectionCount(), 2u);
}

TEST_F(HostClientConnection, DestroyingTheClientFailsWaitingRequests) {
    host.onMethod("slow", HostReply::none());
    std::shared_ptr<SendOutcome> outcome;
    run([&]() -> asio::awaitable<void> {
        outcome = startSend(request("W", "slow"));
        co_await eventually([&] { return hostFrameCount() == 1; });
        client.reset();
        co_await eventually([&] { return outcome->finished; });
    });
    EXPECT_EQ(outcome->error, "Host MCPBridge closed the connection.");
}

} // namespace
} // namespace ombrix
