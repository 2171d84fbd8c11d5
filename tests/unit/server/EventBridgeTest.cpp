// The event bridge in process, where the loop and the session's output are in
// the test's hands: when a subscription counts, failures on the notification
// path stay silent, and a server that goes away leaves nothing behind that
// could still reach it.
#include "ServerFixture.h"

#include "mcp/JsonRpcMessage.h"

#include <chrono>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class EventBridge : public ServerTest {
protected:
    /// Initialises `target` and subscribes it to `uri`, as a client would.
    void initialiseAndSubscribe(const std::shared_ptr<mcp::Session>& target, const std::string& uri) {
        handle(target, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
        changeSubscription(target, "resources/subscribe", uri);
    }

    /// `method` is resources/subscribe or resources/unsubscribe.
    void changeSubscription(const std::shared_ptr<mcp::Session>& target, const std::string& method,
                            const std::string& uri) {
        handle(target, R"({"jsonrpc":"2.0","id":2,"method":")" + method + R"(","params":{"uri":")" + uri + R"("}})");
    }

    /// Handles one line on `target`, as the transport would.
    void handle(const std::shared_ptr<mcp::Session>& target, const std::string& line) {
        testSupport::runCoroutine(context, [&]() -> boost::asio::awaitable<void> {
            co_await target->handleLine(mcp::decodeJsonRpcLine(line));
        });
    }

    /// Runs the loop until `lines` holds `count` lines.
    void runUntilWritten(const std::vector<std::string>& lines, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + testSupport::hangGuard;
        context.restart();
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            context.run_one_for(10ms);
        }
    }

    std::vector<std::string> written;
    mcp::Session::Output recordLines = [this](const JsonValue& message) {
        written.push_back(toJsonText(message, stdoutLineStyle));
    };
};

// The subscription is looked at when the window ends, not when the event came:
// a client that subscribes within the window hears of the update, one that
// unsubscribes does not. The loop stops right after the event is handled, so
// the change comes before the window can end however busy the machine is.
TEST_F(EventBridge, ASubscriptionChangedWithinTheWindowCounts) {
    const std::string listChanged = R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})";
    const auto updated = [](const std::string& uri) {
        return R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":")" + uri + R"("}})";
    };
    initialiseAndSubscribe(session, "ombrix://targets/T-1/hierarchy");
    session->attachOutput(recordLines);
    call("ping_host");

    host.pushEvent("targets.detached");
    runUntilWritten(written, 1); // the list change, written as the event's window begins
    changeSubscription(session, "resources/subscribe", "ombrix://targets");
    runUntilWritten(written, 2);
    EXPECT_EQ(written, (std::vector<std::string>{listChanged, updated("ombrix://targets")}));

    written.clear();
    host.pushEvent("targets.detached");
    runUntilWritten(written, 1);
    changeSubscription(session, "resources/unsubscribe", "ombrix://targets");
    // A window that begins later ends later: once its update is out, the
    // first window has ended too.
    host.pushEvent("hierarchy.reloaded", JsonObject({{"targetIdentifier", JsonValue::string("T-1")}}));
    runUntilWritten(written, 2);
    EXPECT_EQ(written, (std::vector<std::string>{listChanged, updated("ombrix://targets/T-1/hierarchy")}));
}

TEST_F(EventBridge, AFailedWriteLosesOnlyThatNotification) {
    initialiseAndSubscribe(session, "ombrix://targets");
    bool failNext = true;
    session->attachOutput([&](const JsonValue& message) {
        if (std::exchange(failNext, false)) throw std::system_error(EPIPE, std::generic_category(), "write");
        recordLines(message);
    });
    call("ping_host");

    // The list change fails to be written; the update after it still goes out.
    host.pushEvent("targets.attached");
    runUntilWritten(written, 1);
    EXPECT_EQ(
        written,
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":"ombrix://targets"}})"});

    // With the output gone (the transport has ended), notifications are dropped.
    session->detachOutput();
    host.pushEvent("targets.detached");
    testSupport::runFor(context, 150ms);
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(EventBridge, AServerGoneWithUpdatesPendingAndEventsInFlightTouchesNothing) {
    auto doomed = std::make_unique<OmbrixServer>(hostClientFor(host, patientRequestTimeout));
    const std::shared_ptr<mcp::Session> through = mcp::Session::create(*doomed);
    initialiseAndSubscribe(through, "ombrix://targets");
    through->attachOutput(recordLines);
    callOn(*doomed, "ping_host", "{}", "2025-11-25", through);

    host.write({TestHost::eventLine("targets.attached", std::nullopt) +
                TestHost::eventLine("hierarchy.reloaded", JsonObject({{"targetIdentifier", JsonValue::string("T")}})) +
                TestHost::eventLine("targets.detached", std::nullopt)});
    runUntilWritten(written, 1);
    ASSERT_EQ(written.size(), 1u);

    // The first event's update is waiting for its window, and later events
    // may still be queued for the handler.
    doomed.reset();
    testSupport::runFor(context, 150ms);
    for (const std::string& line : written) {
        EXPECT_EQ(line, R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})");
    }
}

} // namespace
} // namespace ombrix
