// The JSON the agent reads: keys, left-out optionals, nulls and empty lists.
#include "core/models/RecordCoding.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/SnapshotStore.h"
#include "core/snapshots/SnapshotStoreRecords.h"

#include "SnapshotTestTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using testSupport::framed;
using testSupport::snapshotOf;
using testSupport::view;

// Encodes a record in the stdout line style. Every expected text below has its keys in
// alphabetical order, no spaces, and whole numbers without a fraction, so each comparison pins
// that formatting as well as the values.
std::string text(const auto& record) { return recordToJsonText(record, stdoutLineStyle); }

TEST(SnapshotRecordsJson, WritesTheWorkedExampleDiff) {
    // The base tree is a1 W, holding a2 V (which holds a3 B) and a4 L.
    const auto base = snapshotOf("snapshot-1", testSupport::workedExampleBase());
    // The head keeps a1 and a4, puts b2 V with b3 B where a2 stood, moves a4 by 0.4 in x, and adds
    // b5 C as a third child.
    const auto head = snapshotOf(
        "snapshot-2",
        {view("a1", "W",
              {view("b2", "V", {view("b3", "B")}), framed(view("a4", "L"), Rect{0.4, 0, 100, 50}), view("b5", "C")})});
    // V sits at W[0]/V[0] in both trees under another identifier, so it is reported as replaced
    // with a 2-node subtree, and b5 is added. a4's 0.4 shift stays under the 0.5 passed third and
    // is not a change. That leaves a1 and a4 as the 2 surviving, unchanged nodes out of 4 base and
    // 5 head nodes.
    const HierarchyDiffResult result = HierarchyDiff::compare(
        *base, *head, HierarchyDiffOptions{std::nullopt, {"structure", "frames", "visibility"}, 0.5, 0.001, 100});

    EXPECT_EQ(text(result),
              R"({"added":[{"alpha":1,"className":"C","depth":1,"frame":{"height":50,"width":100,"x":0,"y":0},)"
              R"("isHidden":false,"objectIdentifier":"b5","parentObjectIdentifier":"a1","pathDescription":"W > C",)"
              R"("structuralPath":"W[0]/C[2]","subtreeNodeCount":1}],"addedTotalCount":1,"addedTruncated":false,)"
              R"("baseNodeCount":4,"baseSnapshotIdentifier":"snapshot-1","changed":[],"changedTotalCount":0,)"
              R"("changedTruncated":false,"comparedFields":["structure","frames","visibility"],"hasAnyChange":true,)"
              R"("headNodeCount":5,"headSnapshotIdentifier":"snapshot-2","malformedObjectIdentifiers":[],)"
              R"("removed":[],"removedTotalCount":0,"removedTruncated":false,)"
              R"("replaced":[{"baseObjectIdentifier":"a2","changes":[],"className":"V","headObjectIdentifier":"b2",)"
              R"("pathDescription":"W > V","structuralPath":"W[0]/V[0]","subtreeNodeCount":2}],)"
              R"("replacedTotalCount":1,"replacedTruncated":false,"survivingNodeCount":2,"targetIdentifier":"T",)"
              R"("unchangedNodeCount":2})");

    // Lowering the third option to 0.3 and comparing frames only makes a4's 0.4 shift a change,
    // written as before and after rectangles under the field name "frame".
    const HierarchyDiffResult tighter =
        HierarchyDiff::compare(*base, *head, HierarchyDiffOptions{std::nullopt, {"frames"}, 0.3, 0.001, 100});
    ASSERT_EQ(tighter.changed.size(), 1U);
    EXPECT_EQ(text(tighter.changed[0].changes), R"([{"after":{"height":50,"width":100,"x":0.4,"y":0},)"
                                                R"("before":{"height":50,"width":100,"x":0,"y":0},"field":"frame"}])");
}

TEST(SnapshotRecordsJson, LeavesOutAbsentOptionalsAndWritesNullReadings) {
    // v becomes a root: its summary has no parent key; its parent reading turns null.
    const auto base = snapshotOf("snapshot-1", {view("w", "W", {view("v", "V")})});
    // w no longer holds v, and the head lists v, w and a new n as three roots.
    const auto head = snapshotOf("snapshot-2", {view("v", "V"), view("w", "W"), view("n", "N")});
    // Naming a scope object writes it back as scopeObjectIdentifier.
    const HierarchyDiffResult scoped =
        HierarchyDiff::compare(*base, *head, HierarchyDiffOptions{"v", {"structure"}, 0.5, 0.001, 100});
    EXPECT_NE(text(scoped).find(R"("scopeObjectIdentifier":"v")"), std::string::npos);

    const HierarchyDiffResult result =
        HierarchyDiff::compare(*base, *head, HierarchyDiffOptions{std::nullopt, {"structure"}, 0.5, 0.001, 100});
    ASSERT_EQ(result.added.size(), 1U);
    // n, the third root, gets depth 0 and path "N[2]", and it has no parentObjectIdentifier key at
    // all, since an absent optional is left out.
    EXPECT_EQ(text(result.added[0]),
              R"({"alpha":1,"className":"N","depth":0,"frame":{"height":50,"width":100,"x":0,"y":0},)"
              R"("isHidden":false,"objectIdentifier":"n","pathDescription":"N","structuralPath":"N[2]",)"
              R"("subtreeNodeCount":1})");
    ASSERT_EQ(result.changed.size(), 2U);
    // v's lost parent is written as an explicit null "after" reading, while v's own summary
    // carries no parent key.
    EXPECT_EQ(text(result.changed[0]),
              R"({"changes":[{"after":null,"before":"w","field":"parentObjectIdentifier"}],"className":"V",)"
              R"("objectIdentifier":"v","pathDescription":"V"})");
    // w moves from root position 0 to position 1, which is reported as a siblingIndex change.
    EXPECT_EQ(text(result.changed[1].changes), R"([{"after":1,"before":0,"field":"siblingIndex"}])");
    // Without a scope, the scopeObjectIdentifier key is left out rather than written as null.
    EXPECT_EQ(text(result).find("scopeObjectIdentifier"), std::string::npos);
}

TEST(SnapshotRecordsJson, WritesStoreRecords) {
    SnapshotStore store;
    // A default time point is the epoch, written as 1970-01-01T00:00:00Z. With no label, the
    // descriptor has no label key.
    const auto plain = store.store("T", std::nullopt, {view("r", "W")}, {}).snapshot;
    EXPECT_EQ(text(SnapshotDescriptor::describing(*plain)),
              R"({"capturedAt":"1970-01-01T00:00:00Z","nodeCount":1,"rootObjectIdentifiers":["r"],)"
              R"("snapshotIdentifier":"snapshot-1","targetIdentifier":"T"})");

    // An empty label is written as "label":"", which differs from an absent label. An empty root
    // list gives nodeCount 0 and an empty array, and numbering goes on to snapshot-2.
    const auto outcome = store.store("T", "", {}, {});
    EXPECT_EQ(text(SnapshotCaptureResult::capturing(*outcome.snapshot, false, outcome.evictedIdentifiers)),
              R"({"duplicatedObjectIdentifiers":[],"evictedSnapshotIdentifiers":[],"refreshed":false,)"
              R"("snapshot":{"capturedAt":"1970-01-01T00:00:00Z","label":"","nodeCount":0,)"
              R"("rootObjectIdentifiers":[],"snapshotIdentifier":"snapshot-2","targetIdentifier":"T"},)"
              R"("unexpandedNodeCount":0})");

    // Empty lists, such as no remaining snapshots, are written as [] rather than left out.
    EXPECT_EQ(text(SnapshotDropResult{{"snapshot-1"}, {}}),
              R"({"droppedSnapshotIdentifiers":["snapshot-1"],"remainingSnapshotIdentifiers":[]})");
}

} // namespace
} // namespace ombrix
