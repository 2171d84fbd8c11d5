/*
 * Checks how HostClient delivers host event frames. An event reaches the handler given to
 * setEventHandler only while one is set, and a handler that throws does not keep a response read
 * alongside it from reaching its request. After each push, roundTrip makes sure the host's earlier
 * writes have been read and handled, and the pause leaves time for any late delivery to show up.
 */
#include "HostClientFixture.h"

#include <stdexcept>

namespace ombrix {
namespace {

using HostClientEvents = HostClientTest;

TEST_F(HostClientEvents, DeliveredOnlyWhileAHandlerIsInstalled) {
    std::vector<MCPBridgeEvent> received;
    run([&]() -> asio::awaitable<void> {
        co_await roundTrip();
        // This event is pushed before any handler exists; it must be dropped, not queued for a
        // handler set later.
        host.pushEvent("targets.attached");
        co_await roundTrip();
        co_await pause(20ms);
        EXPECT_TRUE(received.empty());

        client->setEventHandler([&](MCPBridgeEvent event) { received.push_back(std::move(event)); });
        const JsonObject payload({{"targetIdentifier", text("demo")}, {"initiator", text("agent")}});
        host.pushEvent("hierarchy.reloaded", payload);
        co_await eventually([&] { return received.size() == 1; });
        EXPECT_EQ(received[0].topic, "hierarchy.reloaded");
        // An absent payload turns into a default JsonValue, so it cannot compare equal to the
        // expected object.
        EXPECT_EQ(received[0].payload ? JsonValue::object(*received[0].payload) : JsonValue(),
                  JsonValue::object(payload));

        // Passing nullptr removes the handler.
        client->setEventHandler(nullptr);
        host.pushEvent("targets.detached");
        co_await roundTrip();
        co_await pause(20ms);
        EXPECT_EQ(received.size(), 1u);
    });
    EXPECT_EQ(log.count("warning") + log.count("error"), 0u);
}

TEST_F(HostClientEvents, HandlerRunsOutsideTheReadAndItsFailureIsContained) {
    int calls = 0;
    client->setEventHandler([&](const MCPBridgeEvent&) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    run([&]() -> asio::awaitable<void> {
        co_await roundTrip();
        // The event and the answer arrive in one read; the answer is resumed
        // even though the handler throws.
        host.onNextRequest("ping", HostReply::raw([](const std::string& identifier) {
                               // The event and the response are joined into a single write, so
                               // both arrive in one read.
                               return std::vector<std::string>{TestHost::eventLine("targets.attached", std::nullopt) +
                                                               TestHost::responseLine(identifier, text("ok"))};
                           }));
        const MCPBridgeResponse response = co_await client->send(request("A"));
        EXPECT_EQ(response.result, text("ok"));
        // The call count is checked only after the response has already resumed the send.
        co_await eventually([&] { return calls == 1; });
        co_await roundTrip();
    });
}

} // namespace
} // namespace ombrix
