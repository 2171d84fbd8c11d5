// The notifications host events give, through the binary: which lines, in
// which order, when the subscription counts, and that they stay whole lines
// beside the replies. Timing is only checked loosely: the order of lines, and
// that a debounced update never comes before its window has passed.
#include "ResourceFixture.h"

#include "core/routing/ResourceUpdateCoalescer.h"

#include <algorithm>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

const std::string targetsUri = "ombrix://targets";
std::string hierarchyUri(const std::string& identifier) { return "ombrix://targets/" + identifier + "/hierarchy"; }

JsonObject reloadPayload(const std::string& identifier, const std::string& initiator) {
    return JsonObject(
        {{"initiator", JsonValue::string(initiator)}, {"targetIdentifier", JsonValue::string(identifier)}});
}

// Long enough for a window to have run out and its update to have been written.
constexpr auto settled = 200ms;

class NotificationTest : public ResourceTest {
protected:
    /// A host-reaching call: the session is captured and the host connected,
    /// so events from the host reach the server from here on.
    void captureThroughPing() {
        const std::string reply = replyTo("tools/call", R"({"name":"ping_host"})");
        ASSERT_NE(reply.find("Host MCPBridge alive"), std::string::npos) << reply;
        ASSERT_EQ(host.connectionCount(), 1u);
    }

    /// One write holding every event line, so the server reads them together.
    void pushEventsInOneWrite(const std::vector<std::pair<std::string, std::optional<JsonObject>>>& events) {
        std::string lines;
        for (const auto& [topic, payload] : events) lines += TestHost::eventLine(topic, payload);
        host.write({lines});
    }
};

TEST_F(NotificationTest, AnAttachGivesAListChangeAtOnceAndOneUpdateAfterTheQuietWindow) {
    subscribe(targetsUri);
    captureThroughPing();

    const auto pushed = Clock::now();
    pushEventsInOneWrite({{"targets.attached", std::nullopt},
                          {"targets.attached", JsonObject({{"targetIdentifier", JsonValue::string("T-9")}})},
                          {"targets.attached", std::nullopt}});
    // Every attach is told at once; the three updates of the targets resource become one.
    EXPECT_EQ(nextNotification(), listChangedLine);
    EXPECT_EQ(nextNotification(), listChangedLine);
    EXPECT_EQ(nextNotification(), listChangedLine);
    EXPECT_EQ(nextNotification(), updatedLine(targetsUri));
    EXPECT_GE(Clock::now() - pushed, ResourceUpdateCoalescer::defaultWindow);
    EXPECT_EQ(notificationsWithin(settled), std::vector<std::string>{});
}

TEST_F(NotificationTest, EachTopicGivesItsNotificationsForSubscribedResourcesOnly) {
    subscribe(targetsUri);
    subscribe(hierarchyUri("T-1"));
    // Subscriptions match by exact text only.
    subscribe(hierarchyUri("T-2") + "/");
    subscribe("OMBRIX://targets/T-3/hierarchy");
    captureThroughPing();

    struct Case {
        const char* topic;
        std::optional<JsonObject> payload;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"targets.detached", std::nullopt, {listChangedLine, updatedLine(targetsUri)}},
        {"targets.disconnected", std::nullopt, {updatedLine(targetsUri)}},
        {"hierarchy.reloaded", reloadPayload("T-1", "host"), {updatedLine(hierarchyUri("T-1"))}},
        {"hierarchy.reloaded",
         JsonObject({{"targetIdentifier", JsonValue::string("T-1")}}),
         {updatedLine(hierarchyUri("T-1"))}},
        // A reload the agent asked for is not reported.
        {"hierarchy.reloaded", reloadPayload("T-1", "agent"), {}},
        {"hierarchy.reloaded", reloadPayload("T-2", "host"), {}},
        {"hierarchy.reloaded", reloadPayload("T-3", "host"), {}},
        {"hierarchy.reloaded", reloadPayload("T-4", "host"), {}},
        {"hierarchy.reloaded", std::nullopt, {}},
        {"capabilities.swiftUIDetected", std::nullopt, {}},
        {"Targets.Attached", std::nullopt, {}},
        {"targets.attached ", std::nullopt, {}},
    };
    for (const Case& event : cases) {
        host.pushEvent(event.topic, event.payload);
        for (const std::string& expected : event.expected) {
            EXPECT_EQ(nextNotification(), expected) << event.topic;
        }
        EXPECT_EQ(notificationsWithin(settled), std::vector<std::string>{}) << event.topic;
    }
}

TEST_F(NotificationTest, ABurstOfEventsGivesOneUpdatePerResource) {
    subscribe(targetsUri);
    subscribe(hierarchyUri("T-1"));
    captureThroughPing();

    std::vector<std::pair<std::string, std::optional<JsonObject>>> burst;
    for (int index = 0; index < 100; ++index) {
        burst.emplace_back("hierarchy.reloaded", reloadPayload("T-1", "host"));
        burst.emplace_back("targets.disconnected", std::nullopt);
    }
    const auto pushed = Clock::now();
    pushEventsInOneWrite(burst);

    std::vector<std::string> received{nextNotification(), nextNotification()};
    EXPECT_GE(Clock::now() - pushed, ResourceUpdateCoalescer::defaultWindow);
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{updatedLine(targetsUri), updatedLine(hierarchyUri("T-1"))}));
    EXPECT_EQ(notificationsWithin(settled), std::vector<std::string>{});
}

// While a tool call waits for the host the server keeps handling events, and
// each notification is a whole line of its own before the call's reply.
TEST_F(NotificationTest, NotificationsArriveAsWholeLinesWhileAToolCallWaitsForTheHost) {
    subscribe(targetsUri);
    subscribe(hierarchyUri("T-1"));
    captureThroughPing();
    host.onNextRequest("hierarchy.read", HostReply::none());
    const int call = ++nextIdentifier;
    client->writeLine(
        requestLine(call, "tools/call", R"({"name":"get_hierarchy","arguments":{"targetIdentifier":"T-1"}})"));
    ASSERT_TRUE(host.waitForFrames(2));

    host.pushEvent("targets.attached");
    host.pushEvent("hierarchy.reloaded", reloadPayload("T-1", "host"));
    EXPECT_EQ(nextNotification(), listChangedLine);
    std::vector<std::string> updates{nextNotification(), nextNotification()};
    std::sort(updates.begin(), updates.end());
    EXPECT_EQ(updates, (std::vector<std::string>{updatedLine(targetsUri), updatedLine(hierarchyUri("T-1"))}));

    host.respond(TestHost::identifierOf(host.receivedFrames().back()), parseJson(validResults::hierarchy));
    const std::string reply = readReply(call);
    EXPECT_NE(reply.find("UIWindow"), std::string::npos) << reply;
    EXPECT_EQ(notifications, std::vector<std::string>{});
}

TEST_F(NotificationTest, WithoutAHostReachingCallNothingIsCapturedOrConnected) {
    subscribe(targetsUri);
    resultOf("tools/call", R"({"name":"list_snapshots"})");
    resultOf("tools/call", R"({"name":"drop_snapshot"})");
    resultOf("tools/call",
             R"({"name":"diff_snapshots","arguments":{"baseSnapshotIdentifier":"a","headSnapshotIdentifier":"b"}})");
    resultOf("resources/templates/list");
    EXPECT_EQ(host.connectionCount(), 0u);
    EXPECT_EQ(notificationsWithin(settled), std::vector<std::string>{});
}

TEST_F(NotificationTest, AFailedFirstCallStillInstallsTheBridge) {
    TestHost later(TestHost::Options{.listen = false});
    answerEveryMethod(later);
    client = startClient(later);
    subscribe(targetsUri);
    EXPECT_NE(replyTo("tools/call", R"({"name":"ping_host"})").find(R"("isError":true)"), std::string::npos);

    later.listen();
    EXPECT_NE(replyTo("tools/call", R"({"name":"list_snapshots"})").find(R"("isError":false)"), std::string::npos);
    EXPECT_EQ(later.connectionCount(), 0u);
    EXPECT_NE(replyTo("tools/call", R"({"name":"ping_host"})").find(R"("isError":false)"), std::string::npos);
    later.pushEvent("targets.attached");
    EXPECT_EQ(nextNotification(), listChangedLine);
    EXPECT_EQ(nextNotification(), updatedLine(targetsUri));
}

// A resource listing or read captures the session just as a tool call does.
TEST_F(NotificationTest, AResourceListingOrReadInstallsTheBridge) {
    const std::pair<const char*, std::string> firstRequests[] = {
        {"resources/list", ""},
        {"resources/read", uriParams(targetsUri)},
        {"resources/read", uriParams(hierarchyUri("T-1"))},
    };
    for (const auto& [method, params] : firstRequests) {
        TestHost fresh;
        answerEveryMethod(fresh);
        client = startClient(fresh);
        notifications.clear();
        EXPECT_EQ(member(parseJson(replyTo(method, params)), "error"), JsonValue()) << method;
        fresh.pushEvent("targets.detached");
        EXPECT_EQ(nextNotification(), listChangedLine) << method << " " << params;
    }
}

} // namespace
} // namespace ombrix
