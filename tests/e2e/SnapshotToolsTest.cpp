// The snapshot tools through the binary: capture (refresh, read, store),
// listing, the three forms of drop, and diffs with the server's defaults and
// the order in which their failures are found.
#include "ToolCallFixture.h"

#include "core/snapshots/SnapshotError.h"

namespace ombrix {
namespace {

// Builds the expected text from the server's own SnapshotError wording, so each test compares
// against the identifier asked for and the list of identifiers still stored, in the order given
// here.
std::string notFound(std::string_view identifier, const std::vector<std::string>& known) {
    return SnapshotError::notFound(identifier, known).description();
}

// A square frame on the top edge; for example frameAt(0, 390) is the 390 by 390 window used by
// windowWithChildren.
JsonValue frameAt(double x, double size) {
    return JsonValue::object({{"x", JsonValue::number(x)},
                              {"y", JsonValue::number(0)},
                              {"width", JsonValue::number(size)},
                              {"height", JsonValue::number(size)}});
}

// Derives childObjectIdentifiers from each child's own objectIdentifier, so the identifier list
// and the nested children always agree; the node is never hidden and never the key window.
JsonValue viewNode(std::string identifier, std::string className, JsonValue frame, double alpha, JsonArray children) {
    JsonArray childIdentifiers;
    for (const JsonValue& child : children) childIdentifiers.push_back(member(child, "objectIdentifier"));
    return JsonValue::object({{"objectIdentifier", JsonValue::string(std::move(identifier))},
                              {"className", JsonValue::string(std::move(className))},
                              {"frame", std::move(frame)},
                              {"isHidden", JsonValue::boolean(false)},
                              {"alpha", JsonValue::number(alpha)},
                              {"representsKeyWindow", JsonValue::boolean(false)},
                              {"childObjectIdentifiers", JsonValue::array(std::move(childIdentifiers))},
                              {"children", JsonValue::array(std::move(children))}});
}

// A window with one child per entry of `children`: {x, alpha}.
JsonValue windowWithChildren(const std::vector<std::pair<double, double>>& children) {
    // Children are numbered from 1000 by position: the third entry becomes "1002", a 10 by 10
    // UIView at its given x and alpha.
    JsonArray nodes;
    for (std::size_t index = 0; index < children.size(); ++index) {
        const auto [x, alpha] = children[index];
        nodes.push_back(viewNode(std::to_string(1000 + index), "UIView", frameAt(x, 10), alpha, {}));
    }
    // One UIWindow root "0x1" holds all the children, so a capture has one node more than there
    // are entries: 103 entries give 104 nodes.
    return JsonValue::object(
        {{"roots", JsonValue::array({viewNode("0x1", "UIWindow", frameAt(0, 390), 1, std::move(nodes))})}});
}

// Adds helpers on top of ToolCallTest for calls that must succeed and for captures that skip the
// refresh.
class SnapshotTools : public ToolCallTest {
protected:
    /// The structured content of a successful call.
    JsonValue structured(const std::string& name, std::string_view argumentsJson) {
        // Fails the test but still returns when the call is an error, so the caller's own checks
        // report what came back.
        const JsonValue result = call(name, argumentsJson);
        EXPECT_EQ(member(result, "isError"), JsonValue::boolean(false)) << compact(result);
        return member(result, "structuredContent");
    }

    // With refreshFirst false only hierarchy.read reaches the host; returns the new identifier,
    // "snapshot-1" for the first capture of a fixture.
    std::string captureWithoutRefresh(std::string_view target) {
        const JsonValue result = structured("capture_snapshot", R"({"targetIdentifier":")" + std::string(target) +
                                                                    R"(","refreshFirst":false})");
        return member(member(result, "snapshot"), "snapshotIdentifier").asString();
    }

    // Drop replies are plain text holding the dropped and remaining identifier lists.
    std::string dropText(std::string_view argumentsJson) { return successText("drop_snapshot", argumentsJson); }
};

// The default capture sends hierarchy.refresh and then hierarchy.read, and both carry only the
// target identifier.
TEST_F(SnapshotTools, CaptureRefreshesThenReadsTheWholeTree) {
    const JsonValue captured = structured("capture_snapshot", R"({"targetIdentifier":"t"})");
    EXPECT_EQ(receivedMethods(), (std::vector<std::string>{"hierarchy.refresh", "hierarchy.read"}));
    for (const JsonValue& received : host.receivedFrames()) {
        EXPECT_EQ(compact(member(received, "params")), R"({"targetIdentifier":"t"})");
    }
    EXPECT_EQ(member(captured, "refreshed"), JsonValue::boolean(true));
    EXPECT_EQ(compact(member(captured, "evictedSnapshotIdentifiers")), "[]");
    const JsonValue& snapshot = member(captured, "snapshot");
    EXPECT_EQ(member(snapshot, "snapshotIdentifier"), JsonValue::string("snapshot-1"));
    EXPECT_EQ(member(snapshot, "nodeCount"), JsonValue::integer(1));
    EXPECT_EQ(memberNames(snapshot), (std::vector<std::string>{"capturedAt", "nodeCount", "rootObjectIdentifiers",
                                                               "snapshotIdentifier", "targetIdentifier"}));

    // refreshFirst given as the string "false" is read as false, and an empty label is kept as ""
    // rather than dropped.
    const JsonValue withoutRefresh =
        structured("capture_snapshot", R"({"targetIdentifier":"t","label":"","refreshFirst":"false"})");
    // The second capture adds only a read, bringing the total to three frames.
    EXPECT_EQ(receivedMethods().size(), 3u);
    EXPECT_EQ(receivedMethods().back(), "hierarchy.read");
    EXPECT_EQ(member(withoutRefresh, "refreshed"), JsonValue::boolean(false));
    EXPECT_EQ(member(member(withoutRefresh, "snapshot"), "label"), JsonValue::string(""));
}

// A failed refresh stops before the read. A failed read stores nothing, and the next capture still
// gets "snapshot-1", so numbers are used only by captures that succeed.
TEST_F(SnapshotTools, AFailedCaptureStoresNothingAndUsesNoSequenceNumber) {
    host.onNextRequest("hierarchy.refresh", HostReply::error("refresh.alreadyInProgress", "A refresh is running."));
    EXPECT_EQ(errorText("capture_snapshot", R"({"targetIdentifier":"t"})"),
              "refresh.alreadyInProgress: A refresh is running.");
    EXPECT_EQ(receivedMethods(), std::vector<std::string>{"hierarchy.refresh"});

    host.onNextRequest("hierarchy.read", HostReply::error("target.gone", "Detached."));
    EXPECT_EQ(errorText("capture_snapshot", R"({"targetIdentifier":"t"})"), "target.gone: Detached.");
    EXPECT_EQ(successText("list_snapshots"), "[]");
    EXPECT_EQ(captureWithoutRefresh("t"), "snapshot-1");
}

// The store holds ten snapshots. The eleventh capture evicts the oldest, "snapshot-1", and the
// listing, oldest first, then starts at "snapshot-2".
TEST_F(SnapshotTools, TheEleventhCaptureEvictsTheOldest) {
    for (int index = 1; index <= 10; ++index) captureWithoutRefresh("t");
    const JsonValue eleventh = structured("capture_snapshot", R"({"targetIdentifier":"t","refreshFirst":false})");
    EXPECT_EQ(member(member(eleventh, "snapshot"), "snapshotIdentifier"), JsonValue::string("snapshot-11"));
    EXPECT_EQ(compact(member(eleventh, "evictedSnapshotIdentifiers")), R"(["snapshot-1"])");
    const JsonValue listed = parseJson(successText("list_snapshots"));
    ASSERT_EQ(listed.asArray().size(), 10u);
    EXPECT_EQ(member(listed.asArray().front(), "snapshotIdentifier"), JsonValue::string("snapshot-2"));
}

// The listing reply has no structuredContent, only content and isError, and the target match is
// case-sensitive, so "U" finds nothing.
TEST_F(SnapshotTools, ListingFiltersByTheExactTarget) {
    EXPECT_EQ(successText("list_snapshots"), "[]");
    captureWithoutRefresh("t");
    captureWithoutRefresh("u");
    const JsonValue listed = call("list_snapshots", R"({"targetIdentifier":"u"})");
    EXPECT_EQ(memberNames(listed), (std::vector<std::string>{"content", "isError"}));
    const JsonValue onlyU = parseJson(textOf(listed));
    ASSERT_EQ(onlyU.asArray().size(), 1u);
    EXPECT_EQ(member(onlyU.asArray().front(), "snapshotIdentifier"), JsonValue::string("snapshot-2"));
    EXPECT_EQ(successText("list_snapshots", R"({"targetIdentifier":"U"})"), "[]");
    // None of these reach the host.
    EXPECT_EQ(receivedMethods().size(), 2u);
}

// This creates snapshot-1 for t, snapshot-2 for u and snapshot-3 for t.
TEST_F(SnapshotTools, DropTakesOneSnapshotOneTargetsOrAll) {
    captureWithoutRefresh("t");
    captureWithoutRefresh("u");
    captureWithoutRefresh("t");
    // By identifier, even of another target than the one named.
    EXPECT_EQ(
        dropText(R"({"snapshotIdentifier":"snapshot-2","targetIdentifier":"t"})"),
        R"({"droppedSnapshotIdentifiers":["snapshot-2"],"remainingSnapshotIdentifiers":["snapshot-1","snapshot-3"]})");
    // Dropping an identifier a second time is an error naming the remaining snapshots, and so is
    // an empty identifier, which is not treated as absent.
    EXPECT_EQ(errorText("drop_snapshot", R"({"snapshotIdentifier":"snapshot-2"})"),
              notFound("snapshot-2", {"snapshot-1", "snapshot-3"}));
    EXPECT_EQ(errorText("drop_snapshot", R"({"snapshotIdentifier":""})"), notFound("", {"snapshot-1", "snapshot-3"}));
    // By target: nothing matching is no error.
    EXPECT_EQ(dropText(R"({"targetIdentifier":"u"})"),
              R"({"droppedSnapshotIdentifiers":[],"remainingSnapshotIdentifiers":["snapshot-1","snapshot-3"]})");
    // Becomes snapshot-4, the only one for u, so the drop by t that follows removes snapshot-1 and
    // snapshot-3 and leaves it.
    captureWithoutRefresh("u");
    EXPECT_EQ(
        dropText(R"({"targetIdentifier":"t"})"),
        R"({"droppedSnapshotIdentifiers":["snapshot-1","snapshot-3"],"remainingSnapshotIdentifiers":["snapshot-4"]})");
    // Neither: everything.
    captureWithoutRefresh("t");
    // With neither argument every snapshot is dropped: here snapshot-4 and the snapshot-5 just
    // captured for t.
    EXPECT_EQ(dropText("{}"),
              R"({"droppedSnapshotIdentifiers":["snapshot-4","snapshot-5"],"remainingSnapshotIdentifiers":[]})");
}

// The order of checks: base lookup, then head lookup (so the empty fields and zero limit in the
// second call are never reported), then same snapshot, fields, limit, tolerance, and last a
// mismatch of targets.
TEST_F(SnapshotTools, DiffLooksUpBaseThenHeadBeforeCheckingOptions) {
    EXPECT_EQ(errorText("diff_snapshots", R"({"baseSnapshotIdentifier":"a","headSnapshotIdentifier":"b"})"),
              notFound("a", {}));
    captureWithoutRefresh("t");
    EXPECT_EQ(errorText("diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"b",
                                              "fields":[],"limitPerCategory":0})"),
              notFound("b", {"snapshot-1"}));
    EXPECT_TRUE(
        errorText("diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"snapshot-1"})")
            .starts_with("diff.sameSnapshot: "));
    captureWithoutRefresh("t");
    const std::string both = R"("baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"snapshot-2")";
    // An empty fields array is rejected rather than meaning all fields.
    EXPECT_TRUE(errorText("diff_snapshots", "{" + both + R"(,"fields":[]})").starts_with("diff.invalidField: "));
    // A string that holds a JSON array is read as that array, so the unknown name inside it is
    // reported.
    EXPECT_TRUE(errorText("diff_snapshots", "{" + both + R"(,"fields":"[\"layout\"]"})")
                    .starts_with("diff.invalidField: Unknown diff field 'layout'."));
    // The limit has to lie between 1 and 1000 inclusive, so both 0 and 1001 are rejected with the
    // value that was given.
    EXPECT_EQ(errorText("diff_snapshots", "{" + both + R"(,"limitPerCategory":0})"),
              "diff.invalidLimit: limitPerCategory must be between 1 and 1000; got 0.");
    EXPECT_EQ(errorText("diff_snapshots", "{" + both + R"(,"limitPerCategory":1001})"),
              "diff.invalidLimit: limitPerCategory must be between 1 and 1000; got 1001.");
    EXPECT_TRUE(
        errorText("diff_snapshots", "{" + both + R"(,"frameTolerance":-1})").starts_with("diff.invalidTolerance: "));
    // Becomes snapshot-3 for target u, so diffing it against snapshot-1, which is for t,
    // mismatches.
    captureWithoutRefresh("u");
    EXPECT_TRUE(
        errorText("diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"snapshot-3"})")
            .starts_with("diff.targetMismatch: "));
}

// Children 0 and 1 change within the default tolerances (0.5 points, 0.001
// alpha); the other 101 move by a point, one more than the default limit.
TEST_F(SnapshotTools, DiffDefaultsToEveryFieldTheDefaultTolerancesAndAHundredEntries) {
    // Each pair is {x, alpha}. Child 0 moves 0.4 points, under the 0.5 tolerance, and child 1
    // loses 0.0005 alpha, under 0.001; the other 101 children each move by one point.
    std::vector<std::pair<double, double>> before(103, {0.0, 1.0});
    std::vector<std::pair<double, double>> after(103, {1.0, 1.0});
    after[0] = {0.4, 1.0};
    after[1] = {0.0, 0.9995};
    // Queued replies are used in order, so the first capture reads `before` and the second reads
    // `after`.
    host.onNextRequest("hierarchy.read", HostReply::result(windowWithChildren(before)));
    host.onNextRequest("hierarchy.read", HostReply::result(windowWithChildren(after)));
    captureWithoutRefresh("t");
    captureWithoutRefresh("t");

    const JsonValue diff = structured(
        "diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"snapshot-2"})");
    // The default fields come in this fixed order.
    EXPECT_EQ(compact(member(diff, "comparedFields")), R"(["structure","frames","visibility"])");
    // The count is 101 changed nodes, but only 100 are listed and the rest are marked truncated;
    // 104 is 103 children plus the window.
    EXPECT_EQ(member(diff, "changedTotalCount"), JsonValue::integer(101));
    EXPECT_EQ(member(diff, "changed").asArray().size(), 100u);
    EXPECT_EQ(member(diff, "changedTruncated"), JsonValue::boolean(true));
    EXPECT_EQ(member(diff, "baseNodeCount"), JsonValue::integer(104));

    // A string "1" is accepted as the tolerance, and a one-point move then counts as no change, so
    // a move equal to the tolerance is not a change; a string "1000" is accepted as the limit.
    const JsonValue wider = structured("diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1",
        "headSnapshotIdentifier":"snapshot-2","frameTolerance":"1","limitPerCategory":"1000","fields":["visibility","frames"]})");
    EXPECT_EQ(member(wider, "changedTotalCount"), JsonValue::integer(0));
    // comparedFields keeps the order in which the fields were asked for.
    EXPECT_EQ(compact(member(wider, "comparedFields")), R"(["visibility","frames"])");
    // Diffs stay in process.
    EXPECT_EQ(receivedMethods().size(), 2u);
}

} // namespace
} // namespace ombrix
