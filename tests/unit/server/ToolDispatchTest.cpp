// The server's tools/call hook in process: name look-up, which timeout each
// tool waits with, and when the session is captured.
#include "ServerFixture.h"

#include "core/bridge/ContinuousClock.h"
#include "core/bridge/HostClientMessages.h"
#include "core/snapshots/UtcTimestamp.h"

#include <chrono>

namespace ombrix {
namespace {

using namespace std::chrono_literals;

using ToolDispatch = ServerTest;

class ToolDispatchWithAShortTimeout : public ServerTest {
protected:
    ToolDispatchWithAShortTimeout() : ServerTest(shortRequestTimeout) {}
};

TEST_F(ToolDispatch, FindsToolsOnlyByTheirExactExposedName) {
    EXPECT_EQ(errorOf("PING_HOST"), "The tool 'PING_HOST' was not found on the server");
    EXPECT_EQ(errorOf("ping_host "), "The tool 'ping_host ' was not found on the server");
    EXPECT_EQ(errorOf(""), "The tool '' was not found on the server");
    // A method name is recognised only so far as to report what it lacks.
    EXPECT_EQ(errorOf("getHierarchy"), "Missing required parameter 'targetIdentifier'");
    EXPECT_EQ(errorOf("getHierarchy", R"({"targetIdentifier":"t"})"),
              "The tool 'getHierarchy' was not found on the server");
    EXPECT_EQ(errorOf("pingHost"), "The tool 'pingHost' was not found on the server");
    EXPECT_EQ(host.connectionCount(), 0u);
    EXPECT_EQ(server.capturedSession(), nullptr);
}

// The slow methods wait 30 seconds whatever the configured timeout; the others
// wait the configured one.
TEST_F(ToolDispatchWithAShortTimeout, SlowMethodsOutwaitTheConfiguredTimeout) {
    const auto late = 700ms;
    host.onMethod("hierarchy.refresh",
                  HostReply::result(parseJson(R"({"targetIdentifier":"t","rootObjectIdentifiers":[],"nodeCount":1,
                      "previousNodeCount":1,"durationMilliseconds":5})"))
                      .after(late));
    host.onMethod("details.read", HostReply::result(parseJson(R"({"details":[],"failedIdentifiers":[]})")).after(late));
    host.onMethod("screenshot.read", HostReply::result(parseJson(R"({"objectIdentifier":"0x1","mode":"group",
        "imageData":"","mimeType":"image/png","pixelWidth":0,"pixelHeight":0,"sourcePixelWidth":0,
        "sourcePixelHeight":0,"byteCount":0,"frame":{"x":0,"y":0,"width":0,"height":0},"servedFromCache":false,
        "containsSecureContent":false})"))
                                         .after(late));
    // Never answered, so that only its timeout can end it, however late the loop gets to it.
    host.onMethod("attributes.read", HostReply::none());

    EXPECT_EQ(callText("refresh_hierarchy", R"({"targetIdentifier":"t"})"),
              R"({"content":[{"text":"{\"durationMilliseconds\":5,\"nodeCount\":1,\"previousNodeCount\":1,)"
              R"(\"rootObjectIdentifiers\":[],\"targetIdentifier\":\"t\"}","type":"text"}],"isError":false,)"
              R"("structuredContent":{"durationMilliseconds":5,"nodeCount":1,"previousNodeCount":1,)"
              R"("rootObjectIdentifiers":[],"targetIdentifier":"t"}})");
    EXPECT_EQ(callText("read_view_details", R"({"targetIdentifier":"t","objectIdentifiers":[]})"),
              R"({"content":[{"text":"{\"details\":[],\"failedIdentifiers\":[]}","type":"text"}],"isError":false,)"
              R"("structuredContent":{"details":[],"failedIdentifiers":[]}})");
    EXPECT_EQ(callText("take_screenshot", R"({"targetIdentifier":"t"})"),
              R"({"content":[{"data":"","mimeType":"image/png","type":"image"}],"isError":false})");

    const auto called = ContinuousClock::now();
    EXPECT_EQ(errorOf("read_attributes", R"({"targetIdentifier":"t","objectIdentifier":"0x1"})"),
              hostclient::requestTimedOut(shortRequestTimeout));
    EXPECT_GE(ContinuousClock::now() - called, std::chrono::duration<double>(shortRequestTimeout));
}

TEST_F(ToolDispatch, TheSessionIsCapturedByTheFirstHostReachingCallEvenWhenItFails) {
    // The snapshot tools that stay in process capture nothing.
    call("list_snapshots");
    call("drop_snapshot");
    call("diff_snapshots", R"({"baseSnapshotIdentifier":"a","headSnapshotIdentifier":"b"})");
    call("get_hierarchy"); // fails before reaching the host
    EXPECT_EQ(server.capturedSession(), nullptr);

    host.onMethod("ping", HostReply::error("host.busy", "Busy."));
    EXPECT_EQ(errorOf("ping_host"), "host.busy: Busy.");
    EXPECT_EQ(server.capturedSession(), session);

    // Kept for good: a later call through another session changes nothing.
    const std::shared_ptr<mcp::Session> other = mcp::Session::create(server);
    call("ping_host", "{}", "2025-11-25", other);
    EXPECT_EQ(server.capturedSession(), session);
}

TEST_F(ToolDispatch, TheCaptureStepRunsBeforeAnUnreachableHostFails) {
    TestHost silent(TestHost::Options{.listen = false});
    OmbrixServer unreachable(hostClientFor(silent, shortRequestTimeout));
    const JsonValue result = callOn(unreachable, "list_targets");
    EXPECT_EQ(*result.asObject().find("isError"), JsonValue::boolean(true));
    EXPECT_EQ(unreachable.capturedSession(), session);
}

// The capture time is read once the tree has arrived, not before the refresh.
TEST_F(ToolDispatch, CaptureTimeFollowsTheHostsAnswer) {
    host.onMethod("hierarchy.read", HostReply::result(parseJson(R"({"roots":[]})")).after(1100ms));
    const auto start = std::chrono::system_clock::now();
    const JsonValue result = call("capture_snapshot", R"({"targetIdentifier":"t","refreshFirst":false})");
    const JsonValue* structured = result.asObject().find("structuredContent");
    ASSERT_NE(structured, nullptr) << toJsonText(result);
    const std::string capturedAt = structured->asObject().find("snapshot")->asObject().find("capturedAt")->asString();
    EXPECT_GE(capturedAt, utcTimestampText(start + 1s));
}

} // namespace
} // namespace ombrix
