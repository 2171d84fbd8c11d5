/*
 * Drives HostClient against the fixture's scripted host: onMethod sets how each method is
 * answered, run executes a coroutine on the client's loop, startSend begins a request whose
 * outcome (finished, response, error) the test polls with eventually, and failureOf awaits a
 * request that must fail and yields its message. Together they check that answers are matched by
 * identifier rather than by order. They also check per-request timeouts, including the longer wait
 * of the slow methods, the no-limit meaning of non-positive or NaN timeouts, undecodable answers
 * and duplicate identifiers.
 */
#include "HostClientFixture.h"

#include <cmath>

namespace ombrix {
namespace {

using HostClientRequests = HostClientTest;

// Timeout texts are built as "within " + seconds + this tail, e.g. "within 0.15" + timeoutTail.
const std::string timeoutTail = "s. It may be rendering a large view, or the target app may be paused in the debugger. "
                                "Check that Ombrix.app is responsive and retry.";

TEST_F(HostClientRequests, ReturnsResultsAndErrorPayloadsAlike) {
    host.onMethod("ping", HostReply::result(JsonValue::object({{"serverVersion", text("1.0")}})));
    // An error payload comes back inside the response rather than as a thrown failure: error is
    // set and result is empty.
    host.onMethod("attribute.modify", HostReply::error("modify.readOnly", "Attribute is read-only."));
    run([&]() -> asio::awaitable<void> {
        const MCPBridgeResponse pong = co_await client->send(request("P"));
        EXPECT_EQ(pong.identifier, "P");
        EXPECT_EQ(pong.result, JsonValue::object({{"serverVersion", text("1.0")}}));
        EXPECT_FALSE(pong.error.has_value());

        const MCPBridgeResponse refusal = co_await client->send(request("M", "attribute.modify"));
        EXPECT_EQ(refusal.error ? std::string(refusal.error->what()) : "<none>",
                  "modify.readOnly: Attribute is read-only.");
        EXPECT_FALSE(refusal.result.has_value());
    });

    const std::vector<JsonValue> frames = host.receivedFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The frame has exactly these three keys, so a request made without parameters sends no params
    // key.
    EXPECT_EQ(frames[0], JsonValue::object({{"kind", text("request")}, {"id", text("P")}, {"method", text("ping")}}));
}

TEST_F(HostClientRequests, AnswersInReverseOrderReachTheirOwnRequests) {
    // HostReply::none leaves the request unanswered until the test calls host.respond itself.
    host.onMethod("slow", HostReply::none());
    run([&]() -> asio::awaitable<void> {
        const auto first = startSend(request("A", "slow"));
        const auto second = startSend(request("B", "slow"));
        // Waiting until both frames have reached the host guarantees both requests are registered
        // before any answer arrives.
        co_await eventually([&] { return hostFrameCount() == 2; });
        // Answering B before A shows that responses are routed by identifier, not first in, first
        // out.
        host.respond("B", text("for B"));
        host.respond("A", text("for A"));
        co_await eventually([&] { return first->finished && second->finished; });
        EXPECT_EQ(first->response->result, text("for A"));
        EXPECT_EQ(second->response->result, text("for B"));
    });
}

TEST_F(HostClientRequests, TimesOutWithTheConfiguredTimeoutAndDropsTheLateAnswer) {
    client = makeClient(host.socketPath(), 0.15);
    host.onMethod("slow", HostReply::none());
    run([&]() -> asio::awaitable<void> {
        const auto sent = ContinuousClock::now();
        EXPECT_EQ(co_await failureOf(request("LATE", "slow")),
                  "The Ombrix host did not answer within 0.15" + timeoutTail);
        // At least the full 150ms must pass, so the timeout never fires early.
        EXPECT_GE(ContinuousClock::now() - sent, 150ms);
        EXPECT_TRUE(log.contains("error", "Request LATE timed out after 0.15s with no response from the host."));

        // The late answer is only logged as a warning about an unmatched identifier; it neither
        // fails nor closes anything.
        host.respond("LATE", text("too late"));
        // The connection stays usable. A method that outwaits the short
        // timeout, so that the answer comes first however busy the machine.
        const MCPBridgeResponse response = co_await client->send(request("AFTER", "details.read"));
        EXPECT_EQ(response.identifier, "AFTER");
        EXPECT_TRUE(log.contains("warning", "Received response with no matching request identifier: LATE"));
    });
    // One connection in all: a timeout leaves the connection open.
    EXPECT_EQ(host.connectionCount(), 1u);
}

// The methods that make the host walk or render a whole tree wait 30 seconds
// whatever the configured timeout; every other method waits the configured one.
TEST_F(HostClientRequests, SlowMethodsOutwaitTheConfiguredTimeout) {
    // A 0.1s timeout while the three slow methods answer after 300ms, past the configured limit
    // but within their own wait.
    client = makeClient(host.socketPath(), 0.1);
    for (const std::string method : {"details.read", "screenshot.read", "hierarchy.refresh"}) {
        host.onMethod(method, HostReply::result(text("late")).after(300ms));
    }
    // Never answered, so that only its timeout can end it, however late the loop gets to it.
    host.onMethod("attributes.read", HostReply::none());
    run([&]() -> asio::awaitable<void> {
        const auto details = startSend(request("D", "details.read"));
        const auto screenshot = startSend(request("S", "screenshot.read"));
        const auto refresh = startSend(request("R", "hierarchy.refresh"));
        // attributes.read times out at 0.1s while the slow requests are still waiting, so ordinary
        // methods keep the configured limit.
        EXPECT_EQ(co_await failureOf(request("A", "attributes.read")),
                  "The Ombrix host did not answer within 0.1" + timeoutTail);
        co_await eventually([&] { return details->finished && screenshot->finished && refresh->finished; });
        for (const auto& outcome : {details, screenshot, refresh}) {
            EXPECT_EQ(outcome->error, "");
            EXPECT_EQ(outcome->response->result, text("late"));
        }
    });
    // Exactly one error is logged, the attributes.read timeout; none of the slow methods timed
    // out.
    EXPECT_EQ(log.count("error"), 1u);
}

TEST_F(HostClientRequests, ZeroNegativeOrNaNTimeoutsWaitWithoutLimit) {
    host.onMethod("slow", HostReply::result(text("eventually")).after(400ms));
    // Each of 0.0, -1.0 and NaN gets a fresh client and an answer 400ms later, which must arrive
    // rather than time out.
    for (const double timeout : {0.0, -1.0, std::nan("")}) {
        client = makeClient(host.socketPath(), timeout);
        run([&]() -> asio::awaitable<void> {
            const auto outcome = startSend(request("SLOW", "slow"));
            co_await eventually([&] { return outcome->finished; });
            EXPECT_EQ(outcome->error, "") << timeout;
            EXPECT_EQ(outcome->response->result, text("eventually")) << timeout;
        });
    }
    // No timeout error is logged for any of the three clients.
    EXPECT_EQ(log.count("error"), 0u);
}

TEST_F(HostClientRequests, AnAnswerThatFailsToDecodeLeavesTheRequestWaitingUntilItsTimeout) {
    client = makeClient(host.socketPath(), 0.3);
    // The error object carries only a code, and the test expects this frame to fail decoding,
    // leaving request B pending until its 0.3s timeout.
    host.onMethod("broken", HostReply::raw([](const std::string& identifier) {
                      return std::vector<std::string>{R"({"kind":"response","id":")" + identifier +
                                                      R"(","error":{"code":"modify.readOnly"}})" + "\n"};
                  }));
    run([&]() -> asio::awaitable<void> {
        const auto sent = ContinuousClock::now();
        EXPECT_EQ(co_await failureOf(request("B", "broken")),
                  "The Ombrix host did not answer within 0.3" + timeoutTail);
        EXPECT_GE(ContinuousClock::now() - sent, 300ms);
    });
    // The decode failure is logged exactly once, matched by its prefix.
    EXPECT_EQ(log.count("error", "Failed to decode response frame: "), 1u);
    EXPECT_TRUE(log.contains("error", "Request B timed out after 0.3s with no response from the host."));
}

TEST_F(HostClientRequests, AnIdentifierAlreadyWaitingIsRefused) {
    host.onMethod("slow", HostReply::none());
    run([&]() -> asio::awaitable<void> {
        const auto first = startSend(request("SAME", "slow"));
        // Waiting for the first frame makes sure "SAME" is already registered when the duplicate
        // is sent.
        co_await eventually([&] { return hostFrameCount() == 1; });
        // The duplicate is refused on its own; the first request keeps waiting and later receives
        // its own answer.
        EXPECT_EQ(co_await failureOf(request("SAME", "slow")), "Request SAME is already waiting for a response.");
        EXPECT_FALSE(first->finished);
        host.respond("SAME", text("first"));
        co_await eventually([&] { return first->finished; });
        EXPECT_EQ(first->response->result, text("first"));
    });
}

} // namespace
} // namespace ombrix
