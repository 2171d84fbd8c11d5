// A host client on the test thread's io_context, talking to a test host over a
// real socket in a temporary directory, with its log lines captured.
#pragma once

#include "core/bridge/ContinuousClock.h"
#include "core/bridge/HostClient.h"
#include "core/bridge/HostClientError.h"
#include "support/LogCapture.h"
#include "support/RunCoroutine.h"
#include "support/TestHost.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ombrix {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testSupport::HostReply;
using testSupport::TestHost;

inline JsonValue text(std::string value) { return JsonValue::string(std::move(value)); }

inline MCPBridgeRequest request(std::string identifier, std::string method = "ping",
                                std::optional<JsonObject> parameters = std::nullopt) {
    return MCPBridgeRequest(std::move(identifier), std::move(method), std::move(parameters));
}

/// How one `send` ended.
struct SendOutcome {
    bool finished = false;
    std::optional<MCPBridgeResponse> response;
    std::string error; // the HostClientError's message
};

class HostClientTest : public ::testing::Test {
protected:
    asio::io_context context;
    testSupport::LogCapture log;
    TestHost host;
    std::unique_ptr<HostClient> client = makeClient(host.socketPath());

    /// Long enough that a host's answer always comes first, however busy the machine.
    static constexpr double patientTimeout = 30.0;

    std::unique_ptr<HostClient> makeClient(std::string socketPath, double requestTimeout = patientTimeout,
                                           std::size_t maximumFrameLength = defaultMaximumLineLength) {
        return std::make_unique<HostClient>(
            context.get_executor(),
            HostClient::Configuration{std::move(socketPath), requestTimeout, maximumFrameLength}, log.logger());
    }

    /// Runs a test body written as a coroutine.
    template <typename Body> void run(Body body) { testSupport::runCoroutine(context, std::move(body)); }

    /// Starts a send in a task of its own and returns where its outcome will land.
    std::shared_ptr<SendOutcome> startSend(MCPBridgeRequest bridgeRequest) {
        auto outcome = std::make_shared<SendOutcome>();
        asio::co_spawn(
            context,
            [this, outcome, bridgeRequest = std::move(bridgeRequest)]() mutable -> asio::awaitable<void> {
                try {
                    outcome->response = co_await client->send(std::move(bridgeRequest));
                } catch (const HostClientError& error) {
                    outcome->error = error.what();
                }
                outcome->finished = true;
            },
            asio::detached);
        return outcome;
    }

    /// Sends and returns the HostClientError's message ("" when the send succeeded).
    asio::awaitable<std::string> failureOf(MCPBridgeRequest bridgeRequest) {
        try {
            co_await client->send(std::move(bridgeRequest));
        } catch (const HostClientError& error) {
            co_return std::string(error.what());
        }
        co_return std::string();
    }

    /// Lets the loop run for `duration`.
    static asio::awaitable<void> pause(std::chrono::milliseconds duration) {
        asio::steady_timer timer(co_await asio::this_coro::executor, duration);
        co_await timer.async_wait(asio::use_awaitable);
    }

    /// Lets the loop run until `condition` holds; fails the test after `limit`.
    static asio::awaitable<void> eventually(std::function<bool()> condition,
                                            std::chrono::milliseconds limit = testSupport::hangGuard) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "condition not reached within " << limit.count() << " ms";
                co_return;
            }
            co_await pause(1ms);
        }
    }

    /// A ping answered by the host: everything the host wrote before its answer
    /// has been read and handled once this returns.
    asio::awaitable<void> roundTrip() {
        // Counted apart from the co_await: clang takes an increment inside one
        // for two unsequenced ones.
        ++syncCount_;
        const MCPBridgeResponse response = co_await client->send(request("SYNC-" + std::to_string(syncCount_)));
        EXPECT_TRUE(response.result.has_value());
    }

    std::size_t hostFrameCount() const { return host.receivedFrames().size(); }

private:
    int syncCount_ = 0;
};

} // namespace ombrix
