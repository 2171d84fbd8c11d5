/*
 * Checks HierarchyDiff::compare on small hand-built trees made with the testSupport helpers. The
 * local options() and diff() helpers fill in defaults and wrap the trees as snapshots named
 * snapshot-1 and snapshot-2 on target T. The tests cover the worked example, tolerance edges, the
 * order errors are raised in, field selection, pairing of rebuilds by structural path, scoping,
 * list limits and repeated identifiers. Expected values follow from what view() builds by default:
 * frame {0, 0, 100, 50}, not hidden, alpha 1.
 */
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/FieldComparison.h"
#include "core/snapshots/SnapshotError.h"

#include "SnapshotTestTrees.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ombrix {
namespace {

using testSupport::framed;
using testSupport::snapshotOf;
using testSupport::Texts;
using testSupport::view;

// Defaults compare all three fields with frame tolerance 0.5, alpha tolerance 0.001, limit 100 and
// no scope. The alpha tolerance cannot be changed here, so tests that need another one build
// HierarchyDiffOptions directly.
HierarchyDiffOptions options(std::vector<std::string> fields = {"structure", "frames", "visibility"},
                             double frameTolerance = 0.5, std::int64_t limit = 100,
                             std::optional<std::string> scope = std::nullopt) {
    return HierarchyDiffOptions{std::move(scope), std::move(fields), frameTolerance, 0.001, limit};
}

// The snapshots live only inside this call, and the result is returned by value.
HierarchyDiffResult diff(std::vector<ViewNode> base, std::vector<ViewNode> head,
                         const HierarchyDiffOptions& diffOptions = options()) {
    const auto baseSnapshot = snapshotOf("snapshot-1", std::move(base));
    const auto headSnapshot = snapshotOf("snapshot-2", std::move(head));
    return HierarchyDiff::compare(*baseSnapshot, *headSnapshot, diffOptions);
}

// Keeps list order, so tests can assert both membership and ordering.
std::vector<std::string> identifiersOf(const std::vector<SnapshotNodeSummary>& summaries) {
    std::vector<std::string> identifiers;
    for (const auto& summary : summaries) {
        identifiers.push_back(summary.objectIdentifier);
    }
    return identifiers;
}

// Field names in reported order, for tests that check which fields changed but not their values.
std::vector<std::string> fieldsOf(const std::vector<SnapshotFieldChange>& changes) {
    std::vector<std::string> fields;
    for (const auto& change : changes) {
        fields.push_back(change.field);
    }
    return fields;
}

// The worked example's head: V and B rebuilt (b2, b3), L moved 0.4 points, a new C.
std::vector<ViewNode> workedExampleHead() {
    return {
        view("a1", "W",
             {view("b2", "V", {view("b3", "B")}), framed(view("a4", "L"), Rect{0.4, 0, 100, 50}), view("b5", "C")})};
}

// Base 4 nodes and head 5, with 2 survivors. L's 0.4 move is within 0.5, so both survivors are
// unchanged. V is rebuilt: a2 pairs with b2 at W[0]/V[0], and b2's subtree count of 2 covers b3.
// b3 gets no entry of its own because its parent b2 is also new. C is added at W[0]/C[2] with
// depth 1 and parent a1.
TEST(HierarchyDiff, ReportsTheWorkedExample) {
    const HierarchyDiffResult result = diff(testSupport::workedExampleBase(), workedExampleHead());

    HierarchyDiffResult expected;
    expected.baseSnapshotIdentifier = "snapshot-1";
    expected.headSnapshotIdentifier = "snapshot-2";
    expected.targetIdentifier = "T";
    expected.comparedFields = {"structure", "frames", "visibility"};
    expected.baseNodeCount = 4;
    expected.headNodeCount = 5;
    expected.survivingNodeCount = 2;
    expected.unchangedNodeCount = 2;
    expected.added = {SnapshotNodeSummary{"b5", "C", "W > C", "W[0]/C[2]", Rect{0, 0, 100, 50}, false, 1, 1, "a1", 1}};
    expected.addedTotalCount = 1;
    expected.replaced = {ReplacedSnapshotNode{"W[0]/V[0]", "V", "W > V", "a2", "b2", 2, {}}};
    expected.replacedTotalCount = 1;
    expected.hasAnyChange = true;
    EXPECT_EQ(result, expected);
}

// 0.4 > 0.3, so a4's frame is now reported and the unchanged count drops from 2 to 1.
TEST(HierarchyDiff, ATighterToleranceReportsTheSmallMove) {
    const HierarchyDiffResult result = diff(testSupport::workedExampleBase(), workedExampleHead(),
                                            options({"structure", "frames", "visibility"}, 0.3));
    ASSERT_EQ(result.changed.size(), 1U);
    EXPECT_EQ(
        result.changed[0],
        (ChangedSnapshotNode{"a4",
                             "L",
                             "W > L",
                             {{"frame", frameJsonValue(Rect{0, 0, 100, 50}), frameJsonValue(Rect{0.4, 0, 100, 50})}}}));
    EXPECT_EQ(result.unchangedNodeCount, 1);
}

// Comparing a tree with itself: all four nodes survive unchanged, and no list or total is nonzero.
TEST(HierarchyDiff, IdenticalSnapshotsShowNoChange) {
    const HierarchyDiffResult result = diff(testSupport::workedExampleBase(), testSupport::workedExampleBase());
    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.removed.empty());
    EXPECT_TRUE(result.replaced.empty());
    EXPECT_TRUE(result.changed.empty());
    EXPECT_EQ(result.addedTotalCount + result.removedTotalCount + result.replacedTotalCount + result.changedTotalCount,
              0);
    EXPECT_EQ(result.survivingNodeCount, 4);
    EXPECT_EQ(result.unchangedNodeCount, 4);
    EXPECT_FALSE(result.hasAnyChange);
    EXPECT_FALSE(result.scopeObjectIdentifier.has_value());
}

// Errors are raised in this order: option validation, target mismatch, same snapshot, then scope,
// checked on the base before the head. That is why a bad limit wins over both other errors, and
// why a scope found in neither tree names snapshot-1.
TEST(HierarchyDiff, RaisesErrorsInTheirOrder) {
    const auto base = snapshotOf("snapshot-1", {view("a", "W", {view("baseOnly", "V")})});
    const auto head = snapshotOf("snapshot-2", {view("a", "W", {view("headOnly", "V")})});
    const auto otherTarget = snapshotOf("snapshot-3", {view("a", "W")}, "U");
    const HierarchyDiffOptions badLimit = options({"frames"}, 0.5, 0);

    const struct {
        const char* name;
        const HierarchySnapshot& base;
        const HierarchySnapshot& head;
        HierarchyDiffOptions options;
        const char* code;
        std::string message;
    } cases[] = {
        {"validation before target", *base, *otherTarget, badLimit, "diff.invalidLimit",
         "limitPerCategory must be between 1 and 1000; got 0."},
        {"validation before same snapshot", *base, *base, badLimit, "diff.invalidLimit",
         "limitPerCategory must be between 1 and 1000; got 0."},
        {"target mismatch", *base, *otherTarget, options(), "diff.targetMismatch",
         "'snapshot-1' was captured from target T and 'snapshot-3' from target U. Object identifiers are only unique "
         "within one inspection session, so a cross-target diff would align unrelated views."},
        {"same snapshot", *head, *head, options(), "diff.sameSnapshot",
         "Both sides name 'snapshot-2'. Capture a second snapshot after the interaction you want to measure, then "
         "diff the two."},
        {"scope only in head", *base, *head, options({"frames"}, 0.5, 100, "headOnly"), "diff.scopeNotFound",
         "Scope headOnly is not in snapshot 'snapshot-1'. Scoping to a view that exists in only one of the two "
         "captures cannot produce a comparison; diff without a scope to see whether it was added or removed."},
        {"scope only in base", *base, *head, options({"frames"}, 0.5, 100, "baseOnly"), "diff.scopeNotFound",
         "Scope baseOnly is not in snapshot 'snapshot-2'. Scoping to a view that exists in only one of the two "
         "captures cannot produce a comparison; diff without a scope to see whether it was added or removed."},
        {"scope in neither", *base, *head, options({"frames"}, 0.5, 100, "nowhere"), "diff.scopeNotFound",
         "Scope nowhere is not in snapshot 'snapshot-1'. Scoping to a view that exists in only one of the two "
         "captures cannot produce a comparison; diff without a scope to see whether it was added or removed."},
    };
    for (const auto& row : cases) {
        try {
            (void)HierarchyDiff::compare(row.base, row.head, row.options);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const SnapshotError& error) {
            EXPECT_EQ(error.code(), row.code) << row.name;
            EXPECT_EQ(error.message(), row.message) << row.name;
        }
    }
}

// With only "frames", vanished and new views are not listed at all, yet the node counts still
// include them: base w, old, keep gives 3, and head w, new, new2, keep gives 4. Only keep's
// 5-point move is reported.
TEST(HierarchyDiff, FramesOnlyIgnoresARebuiltScreen) {
    const std::vector<ViewNode> base{view("w", "W", {view("old", "V"), view("keep", "L")})};
    const std::vector<ViewNode> head{
        view("w", "W", {view("new", "V", {view("new2", "B")}), framed(view("keep", "L"), Rect{5, 0, 100, 50})})};
    const HierarchyDiffResult result = diff(base, head, options({"frames"}));

    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.removed.empty());
    EXPECT_TRUE(result.replaced.empty());
    EXPECT_EQ(result.addedTotalCount + result.removedTotalCount + result.replacedTotalCount, 0);
    ASSERT_EQ(result.changed.size(), 1U);
    EXPECT_EQ(fieldsOf(result.changed[0].changes), (Texts{"frame"}));
    EXPECT_EQ(result.baseNodeCount, 3);
    EXPECT_EQ(result.headNodeCount, 4);
    EXPECT_EQ(result.survivingNodeCount, 2);
}

// m moves from q at index 0 to p at index 1, behind the new x. Its frame change is ignored because
// only structure is compared. x's parent p survives, so x is an added top.
TEST(HierarchyDiff, StructureOnlyReportsANewParentAndPosition) {
    const std::vector<ViewNode> base{view("w", "W", {view("p", "P"), view("q", "Q", {view("m", "M")})})};
    const std::vector<ViewNode> head{
        view("w", "W", {view("p", "P", {view("x", "X"), framed(view("m", "M"), Rect{50, 50, 1, 1})}), view("q", "Q")})};
    const HierarchyDiffResult result = diff(base, head, options({"structure"}));

    ASSERT_EQ(result.changed.size(), 1U);
    EXPECT_EQ(result.changed[0].objectIdentifier, "m");
    EXPECT_EQ(result.changed[0].pathDescription, "W > P > M");
    EXPECT_EQ(result.changed[0].changes, (std::vector<SnapshotFieldChange>{
                                             {"parentObjectIdentifier", JsonValue::string("q"), JsonValue::string("p")},
                                             {"siblingIndex", JsonValue::integer(0), JsonValue::integer(1)}}));
    EXPECT_EQ(identifiersOf(result.added), (Texts{"x"}));
}

// Class, representsKeyWindow and child identifiers differ too, but they are not compared. z
// changes sibling index because v left the slot ahead of it. The change order is fixed, not the
// order of the options.
TEST(HierarchyDiff, ReportsEveryChangedFieldInOrder) {
    // v moves under z, behind a new y, and changes everything else that can change.
    ViewNode after = framed(view("v", "V2"), Rect{0, 0, 100, 51});
    after.isHidden = true;
    after.alpha = 0.5;
    after.representsKeyWindow = true;
    after.childObjectIdentifiers = {"elsewhere"};
    const std::vector<ViewNode> base{view("w", "W", {view("v", "V"), view("z", "Z")})};
    const std::vector<ViewNode> head{view("w", "W", {view("z", "Z", {view("y", "Y"), after})})};
    const HierarchyDiffResult result = diff(base, head);

    ASSERT_EQ(result.changed.size(), 2U);
    EXPECT_EQ(result.changed[0].objectIdentifier, "z") << "head document order";
    EXPECT_EQ(fieldsOf(result.changed[0].changes), (Texts{"siblingIndex"}));
    EXPECT_EQ(result.changed[1].className, "V2") << "the head's class name";
    EXPECT_EQ(result.changed[1].pathDescription, "W > Z > V2");
    EXPECT_EQ(result.changed[1].changes,
              (std::vector<SnapshotFieldChange>{
                  {"frame", frameJsonValue(Rect{0, 0, 100, 50}), frameJsonValue(Rect{0, 0, 100, 51})},
                  {"isHidden", JsonValue::boolean(false), JsonValue::boolean(true)},
                  {"alpha", JsonValue::number(1), JsonValue::number(0.5)},
                  {"parentObjectIdentifier", JsonValue::string("w"), JsonValue::string("z")},
                  {"siblingIndex", JsonValue::integer(0), JsonValue::integer(1)}}));
}

// v becomes a root (parent w to null), w moves from root 0 to root 1, and r goes from root to
// child of w. That gives three changed entries in head order: v, w, r.
TEST(HierarchyDiff, ParentReadingsAreNullForRoots) {
    const std::vector<ViewNode> base{view("w", "W", {view("v", "V")}), view("r", "R")};
    const std::vector<ViewNode> head{view("v", "V"), view("w", "W", {view("r", "R")})};
    const HierarchyDiffResult result = diff(base, head, options({"structure"}));

    ASSERT_EQ(result.changed.size(), 3U);
    EXPECT_EQ(result.changed[0].objectIdentifier, "v");
    EXPECT_EQ(result.changed[0].changes[0],
              (SnapshotFieldChange{"parentObjectIdentifier", JsonValue::string("w"), JsonValue::null()}));
    EXPECT_EQ(result.changed[2].objectIdentifier, "r");
    EXPECT_EQ(result.changed[2].changes[0],
              (SnapshotFieldChange{"parentObjectIdentifier", JsonValue::null(), JsonValue::string("w")}));
}

TEST(HierarchyDiff, CountsOnlyDifferencesBeyondTheTolerance) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Rect before;
        Rect after;
        double tolerance;
        bool reported;
    } cases[] = {
        {"exactly the tolerance", {0, 0, 10, 10}, {0.5, 0, 10, 10}, 0.5, false},
        {"just beyond", {0, 0, 10, 10}, {0, 0, 10.5000001, 10}, 0.5, true},
        {"all four below", {0, 0, 10, 10}, {0.4, 0.4, 10.4, 9.6}, 0.5, false},
        {"zero tolerance", {0, 0, 10, 10}, {0, 1e-9, 10, 10}, 0, true},
        {"zero tolerance, equal", {0, 0, 10, 10}, {0, 0, 10, 10}, 0, false},
        {"NaN reading", {nan, 0, 10, 10}, {3, 0, 10, 10}, 0, false},
        {"both NaN", {nan, 0, 10, 10}, {nan, 0, 10, 10}, 0, false},
    };
    for (const auto& row : cases) {
        const HierarchyDiffResult result =
            diff({framed(view("v", "V"), row.before)}, {framed(view("v", "V"), row.after)},
                 options({"frames"}, row.tolerance));
        EXPECT_EQ(result.changedTotalCount, row.reported ? 1 : 0) << row.name;
    }

    const HierarchyDiffOptions quarterAlpha{std::nullopt, {"visibility"}, 0.5, 0.25, 100};
    ViewNode faded = view("v", "V");
    faded.alpha = 0.75;
    EXPECT_EQ(diff({view("v", "V")}, {faded}, quarterAlpha).changedTotalCount, 0) << "alpha at tolerance";
    faded.alpha = nan;
    EXPECT_EQ(diff({view("v", "V")}, {faded}, quarterAlpha).changedTotalCount, 0) << "NaN alpha";
    faded.alpha = 0.7;
    EXPECT_EQ(diff({view("v", "V")}, {faded}, quarterAlpha).changedTotalCount, 1);
}

// Base has w, k, the panel and 49 items, 52 in all. Removing the panel yields one summary with
// subtree count 50 (panel plus items) at W[0]/Panel[1].
TEST(HierarchyDiff, AVanishedSubtreeIsOneEntryAtItsTop) {
    ViewNode panel = view("panel", "Panel");
    for (int i = 0; i < 49; ++i) {
        panel.children->push_back(view("item" + std::to_string(i), "Item"));
        panel.childObjectIdentifiers.push_back("item" + std::to_string(i));
    }
    const HierarchyDiffResult result =
        diff({view("w", "W", {view("k", "K"), panel})}, {view("w", "W", {view("k", "K")})});

    ASSERT_EQ(result.removed.size(), 1U);
    EXPECT_EQ(result.removed[0], (SnapshotNodeSummary{"panel", "Panel", "W > Panel", "W[0]/Panel[1]",
                                                      Rect{0, 0, 100, 50}, false, 1, 1, "w", 50}));
    EXPECT_EQ(result.removedTotalCount, 1);
    EXPECT_EQ(result.baseNodeCount, 52);
}

// Class name is not a compared field, so both w and v survive unchanged.
TEST(HierarchyDiff, AClassChangeAloneIsNotReported) {
    const HierarchyDiffResult result = diff({view("w", "W", {view("v", "Old")})}, {view("w", "W", {view("v", "New")})});
    EXPECT_FALSE(result.hasAnyChange);
    EXPECT_EQ(result.unchangedNodeCount, 2);
}

// gone sits at W[0]/G[0] and fresh at W[0]/F[0], so those two do not pair. The entry for old and
// new reports old's frame {1, 1, 1, 1} against new's default frame. Its subtree count of 2 covers
// n1, which is not an added top because its parent is new too.
TEST(HierarchyDiff, PairsRebuildsByStructuralPath) {
    // "gone" has no new view at its path; "old" and "new" share W[0]/V[1].
    const std::vector<ViewNode> base{view("w", "W", {view("gone", "G"), framed(view("old", "V"), Rect{1, 1, 1, 1})})};
    const std::vector<ViewNode> head{view("w", "W", {view("fresh", "F"), view("new", "V", {view("n1", "B")})})};
    const HierarchyDiffResult result = diff(base, head);

    EXPECT_EQ(identifiersOf(result.removed), (Texts{"gone"}));
    EXPECT_EQ(identifiersOf(result.added), (Texts{"fresh"}));
    ASSERT_EQ(result.replaced.size(), 1U);
    const ReplacedSnapshotNode& rebuilt = result.replaced[0];
    EXPECT_EQ(rebuilt.structuralPath, "W[0]/V[1]");
    EXPECT_EQ(rebuilt.baseObjectIdentifier, "old");
    EXPECT_EQ(rebuilt.headObjectIdentifier, "new");
    EXPECT_EQ(rebuilt.subtreeNodeCount, 2);
    EXPECT_EQ(fieldsOf(rebuilt.changes), (Texts{"frame"}));
}

// Class names that contain path syntax let two places spell one path:
// a child of class "A[1]/B" at 0 and a "B" under an "A" at 1 are both W[0]/A[1]/B[0].
TEST(HierarchyDiff, AddedTopsSharingAPathLeaveTheLaterOneInTheMap) {
    // m, n1 and n2 all resolve to W[0]/A[1]/B[0]. n2 comes later in head order, so it owns the
    // path: m pairs with n2, and n1 stays added.
    const std::vector<ViewNode> base{view("w", "W", {view("m", "A[1]/B"), view("q", "A")})};
    const std::vector<ViewNode> head{view("w", "W", {view("n1", "A[1]/B"), view("q", "A", {view("n2", "B")})})};
    const HierarchyDiffResult result = diff(base, head);

    ASSERT_EQ(result.replaced.size(), 1U);
    EXPECT_EQ(result.replaced[0].baseObjectIdentifier, "m");
    EXPECT_EQ(result.replaced[0].headObjectIdentifier, "n2");
    EXPECT_EQ(identifiersOf(result.added), (Texts{"n1"}));
}

// p and r both resolve to W[0]/A[1]/B[0], so both pair with n and nothing is left removed. x has
// its own path, X[0], and stays added.
TEST(HierarchyDiff, RemovedTopsSharingAPathPairWithTheSameNewView) {
    const std::vector<ViewNode> base{view("w", "W", {view("p", "A[1]/B"), view("q", "A", {view("r", "B")})})};
    const std::vector<ViewNode> head{view("w", "W", {view("x", "X"), view("q", "A", {view("n", "B")})})};
    const HierarchyDiffResult result = diff(base, head);

    ASSERT_EQ(result.replaced.size(), 2U);
    EXPECT_EQ(result.replaced[0].baseObjectIdentifier, "p");
    EXPECT_EQ(result.replaced[1].baseObjectIdentifier, "r");
    EXPECT_EQ(result.replaced[0].headObjectIdentifier, "n");
    EXPECT_EQ(result.replaced[1].headObjectIdentifier, "n");
    EXPECT_EQ(identifiersOf(result.added), (Texts{"x"}));
    EXPECT_TRUE(result.removed.empty());
}

// Paths compare as Unicode text: a class spelled precomposed above the rebuilt
// view in one snapshot and decomposed in the other is one place.
TEST(HierarchyDiff, PairsRebuildsAtCanonicallyEqualPaths) {
    const std::string precomposed = "Caf\xC3\xA9"; // U+00E9
    const std::string decomposed = "Cafe\xCC\x81"; // e + U+0301
    const std::vector<ViewNode> base{view("w", "W", {view("c1", precomposed, {view("old", "V")})})};
    const std::vector<ViewNode> head{view("w", "W", {view("c1", decomposed, {view("new", "V")})})};
    const HierarchyDiffResult result = diff(base, head);

    ASSERT_EQ(result.replaced.size(), 1U);
    EXPECT_EQ(result.replaced[0].baseObjectIdentifier, "old");
    EXPECT_EQ(result.replaced[0].headObjectIdentifier, "new");
    // c1 survives, so its class spelling change is not reported, but the replaced path uses the
    // head's spelling.
    EXPECT_EQ(result.replaced[0].structuralPath, "W[0]/" + decomposed + "[0]/V[0]"); // the head's spelling
    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.removed.empty());
}

// The scope holds panel, leaver and stay in base (3) but only panel and stay in head (2). leaver
// counts as removed even though it still exists in head outside the panel. outside's change is
// ignored. Repeated identifiers are reported for the whole tree, so the out-of-scope dup is still
// listed.
TEST(HierarchyDiff, ScopeConfinesTheComparisonToOneSubtree) {
    // "leaver" moves out of the scoped panel; "outside" changes outside the scope.
    const std::vector<ViewNode> base{view("w", "W",
                                          {view("panel", "P", {view("leaver", "L"), view("stay", "S")}),
                                           view("outside", "O"), view("dup", "D"), view("dup", "D")})};
    const std::vector<ViewNode> head{view("w", "W",
                                          {view("panel", "P", {framed(view("stay", "S"), Rect{9, 9, 9, 9})}),
                                           framed(view("outside", "O"), Rect{9, 9, 9, 9}), view("leaver", "L")})};
    const HierarchyDiffResult result = diff(base, head, options({"structure", "frames"}, 0.5, 100, "panel"));

    EXPECT_EQ(result.scopeObjectIdentifier, "panel");
    EXPECT_EQ(result.baseNodeCount, 3);
    EXPECT_EQ(result.headNodeCount, 2);
    EXPECT_EQ(result.survivingNodeCount, 2);
    EXPECT_EQ(identifiersOf(result.removed), (Texts{"leaver"}));
    EXPECT_EQ(result.removed[0].depth, 2) << "depths stay the whole tree's";
    ASSERT_EQ(result.changed.size(), 1U);
    EXPECT_EQ(result.changed[0].objectIdentifier, "stay");
    EXPECT_EQ(fieldsOf(result.changed[0].changes), (Texts{"frame", "siblingIndex"}));
    EXPECT_EQ(result.malformedObjectIdentifiers, (Texts{"dup"}));
}

// Each side has three children per kind. The c views move 10 points and so change. The gone and
// new views carry distinct class names, so their paths never match and nothing pairs. A limit of 3
// exactly is not truncated, since truncation needs more entries than the limit.
TEST(HierarchyDiff, CutsEachListToTheLimitButCountsEverything) {
    std::vector<ViewNode> baseChildren;
    std::vector<ViewNode> headChildren;
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(i);
        baseChildren.push_back(view("c" + id, "C"));
        headChildren.push_back(framed(view("c" + id, "C"), Rect{10, 0, 100, 50}));
        baseChildren.push_back(view("gone" + id, "G" + id)); // distinct paths: no pairing
        headChildren.push_back(view("new" + id, "N" + id));
    }
    const std::vector<ViewNode> base{view("w", "W", baseChildren)};
    const std::vector<ViewNode> head{view("w", "W", headChildren)};

    const struct {
        std::int64_t limit;
        std::size_t kept;
        bool truncated;
    } cases[] = {{1, 1, true}, {2, 2, true}, {3, 3, false}, {1000, 3, false}};
    for (const auto& row : cases) {
        const HierarchyDiffResult result = diff(base, head, options({"structure", "frames"}, 0.5, row.limit));
        EXPECT_EQ(result.changed.size(), row.kept) << row.limit;
        EXPECT_EQ(result.added.size(), row.kept) << row.limit;
        EXPECT_EQ(result.removed.size(), row.kept) << row.limit;
        EXPECT_EQ(result.changedTotalCount, 3) << row.limit;
        EXPECT_EQ(result.addedTotalCount, 3) << row.limit;
        EXPECT_EQ(result.removedTotalCount, 3) << row.limit;
        EXPECT_EQ(result.changedTruncated, row.truncated) << row.limit;
        EXPECT_EQ(result.addedTruncated, row.truncated) << row.limit;
        EXPECT_EQ(result.removedTruncated, row.truncated) << row.limit;
        EXPECT_EQ(result.unchangedNodeCount, 1) << "w survives unchanged; computed from the total";
        EXPECT_EQ(result.changed[0].objectIdentifier, "c0") << "head document order";
        EXPECT_EQ(result.added[0].objectIdentifier, "new0");
    }
}

// 0x10 is repeated in both trees, so it is listed twice. As text, "0x10" sorts before "0x9". The
// decomposed é sorts after "f", which shows the sort does not use its raw bytes. The head has 0x9
// and the decomposed é only once each.
TEST(HierarchyDiff, ListsRepeatsFromBothTreesSortedAsText) {
    const std::string decomposedE = "e\xCC\x81"; // sorts after "f" once composed
    const std::vector<ViewNode> base{view("0x9", "A"),  view("0x9", "A"),       view("0x10", "B"),
                                     view("0x10", "B"), view(decomposedE, "C"), view(decomposedE, "C")};
    const std::vector<ViewNode> head{view("0x10", "B"), view("0x10", "B"), view("0x9", "A"),
                                     view("f", "F"),    view("f", "F"),    view(decomposedE, "C")};
    const HierarchyDiffResult result = diff(base, head, options({"frames"}));

    EXPECT_EQ(result.malformedObjectIdentifiers, (Texts{"0x10", "0x10", "0x9", "f", decomposedE}));
    EXPECT_FALSE(result.hasAnyChange);
}

} // namespace
} // namespace ombrix
