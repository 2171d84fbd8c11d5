/*
 * Checks SnapshotNodeIndex on small hand-built trees whose answers can be worked out by hand: the
 * paths, depths and subtree counts of a worked example, how a repeated identifier is skipped but
 * still takes its sibling position, which views count as unexpanded, and how empty or path-like
 * class names enter paths verbatim. Further tests cover subtrees that follow the listed child
 * identifiers, Unicode identifier matching, equality and a very deep chain. Each test builds its
 * roots with the testSupport helpers, constructs the index from them and then only queries it.
 */
#include "core/snapshots/SnapshotNodeIndex.h"
#include "core/snapshots/HierarchySnapshot.h"

#include "SnapshotTestTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using testSupport::Texts;
using testSupport::view;

TEST(SnapshotNodeIndex, IndexesTheWorkedExample) {
    const std::vector<ViewNode> roots = testSupport::workedExampleBase();
    const SnapshotNodeIndex index(roots);

    EXPECT_EQ(index.nodeCount(), 4);
    EXPECT_EQ(index.objectIdentifiersInDocumentOrder(), (Texts{"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(index.rootObjectIdentifiers(), (Texts{"a1"}));
    EXPECT_TRUE(index.duplicatedObjectIdentifiers().empty());
    EXPECT_EQ(index.unexpandedNodeCount(), 0);

    // The expected values follow from W (a1) holding V (a2, which holds B a3) and L (a4): a4 is
    // sibling 1, so its path ends in L[1], and a1's subtree holds all four nodes.
    const struct {
        const char* identifier;
        const char* structuralPath;
        const char* pathDescription;
        std::int64_t depth;
        std::int64_t subtreeNodeCount;
    } expected[] = {
        {"a1", "W[0]", "W", 0, 4},
        {"a2", "W[0]/V[0]", "W > V", 1, 2},
        {"a3", "W[0]/V[0]/B[0]", "W > V > B", 2, 1},
        {"a4", "W[0]/L[1]", "W > L", 1, 1},
    };
    for (const auto& row : expected) {
        const auto node = index.node(row.identifier);
        ASSERT_TRUE(node) << row.identifier;
        EXPECT_EQ(node->structuralPath, row.structuralPath);
        EXPECT_EQ(node->pathDescription, row.pathDescription);
        EXPECT_EQ(node->depth, row.depth);
        EXPECT_EQ(node->subtreeNodeCount, row.subtreeNodeCount);
    }

    // Full expected record for a2; fields left unset keep SnapshotNode's defaults, and the frame
    // must match the one workedExampleBase gives V.
    SnapshotNode v;
    v.objectIdentifier = "a2";
    v.className = "V";
    v.frame = Rect{0, 0, 100, 50};
    v.alpha = 1;
    v.parentObjectIdentifier = "a1";
    v.siblingIndex = 0;
    v.depth = 1;
    v.structuralPath = "W[0]/V[0]";
    v.pathDescription = "W > V";
    v.subtreeNodeCount = 2;
    v.childObjectIdentifiers = {"a3"};
    EXPECT_EQ(index.node("a2"), v);
    // A root has no parent, and an identifier that was never indexed gives an empty optional.
    EXPECT_FALSE(index.node("a1")->parentObjectIdentifier.has_value());
    EXPECT_FALSE(index.node("zz").has_value());
}

TEST(SnapshotNodeIndex, SkipsARepeatWithItsSubtreeButCountsItsPosition) {
    // L carries B's identifier; a third child follows it.
    const std::vector<ViewNode> roots{
        view("a1", "W", {view("a2", "V", {view("a3", "B")}), view("a3", "L", {view("n1", "Never")}), view("a5", "C")})};
    const SnapshotNodeIndex index(roots);

    // The repeated a3 is skipped together with its child n1, so a1 counts a1, a2, a3 and a5,
    // giving 4, and the first a3 keeps class B.
    EXPECT_EQ(index.objectIdentifiersInDocumentOrder(), (Texts{"a1", "a2", "a3", "a5"}));
    EXPECT_EQ(index.duplicatedObjectIdentifiers(), (Texts{"a3"}));
    EXPECT_EQ(index.node("a1")->subtreeNodeCount, 4);
    EXPECT_EQ(index.node("a3")->className, "B");
    // a5 is third in W's children, so its index is 2 even though the repeat before it was not
    // indexed.
    EXPECT_EQ(index.node("a5")->siblingIndex, 2);
    EXPECT_EQ(index.node("a5")->structuralPath, "W[0]/C[2]");
    EXPECT_FALSE(index.node("n1").has_value()) << "nothing below a repeat is walked";
}

TEST(SnapshotNodeIndex, RepeatedRootsAreListedEachTimeAndIndexedOnce) {
    const std::vector<ViewNode> roots{
        view("r", "W", {view("x", "V")}),
        view("r", "W2", {view("x", "V"), view("y", "V")}), // repeat; its repeats below are never met
        view("s", "W3"),
        view("r", "W4"),
    };
    const SnapshotNodeIndex index(roots);

    // Every root is listed, repeats included; only the first r is walked, so x is indexed once and
    // the second r's children, x and y, are never reached.
    EXPECT_EQ(index.rootObjectIdentifiers(), (Texts{"r", "r", "s", "r"}));
    EXPECT_EQ(index.duplicatedObjectIdentifiers(), (Texts{"r", "r"}));
    EXPECT_EQ(index.objectIdentifiersInDocumentOrder(), (Texts{"r", "x", "s"}));
    // s is the third root, so its index also counts the skipped repeat before it: 2.
    EXPECT_EQ(index.node("s")->siblingIndex, 2);
    EXPECT_EQ(index.node("s")->structuralPath, "W3[2]");
}

TEST(SnapshotNodeIndex, EmptyRootsGiveAnEmptyIndex) {
    const std::vector<ViewNode> roots;
    const SnapshotNodeIndex index(roots);
    EXPECT_EQ(index.nodeCount(), 0);
    EXPECT_TRUE(index.objectIdentifiersInDocumentOrder().empty());
    EXPECT_TRUE(index.rootObjectIdentifiers().empty());
    EXPECT_TRUE(index.duplicatedObjectIdentifiers().empty());
    EXPECT_EQ(index.unexpandedNodeCount(), 0);
    EXPECT_TRUE(index.subtreeObjectIdentifiers("a").empty());
}

TEST(SnapshotNodeIndex, MarksViewsWhoseListedChildrenWereNotExpanded) {
    ViewNode absentChildren = view("absent", "V");
    absentChildren.children.reset();
    absentChildren.childObjectIdentifiers = {"c1"};
    ViewNode emptyChildren = view("empty", "V");
    emptyChildren.childObjectIdentifiers = {"c2", "c3"};
    ViewNode plainLeaf = view("leaf", "V");
    plainLeaf.children.reset();
    ViewNode expandedButUnlisted = view("unlisted", "V", {view("u1", "B")});
    expandedButUnlisted.childObjectIdentifiers.clear();
    ViewNode fewerExpanded = view("fewer", "V", {view("f1", "B")});
    fewerExpanded.childObjectIdentifiers.push_back("f2");

    const std::vector<ViewNode> roots{
        view("root", "W", {absentChildren, emptyChildren, plainLeaf, expandedButUnlisted, fewerExpanded})};
    const SnapshotNodeIndex index(roots);

    // Only absent and empty list children that they do not expand, so the count is 2; fewer
    // expands one of its two listed children and is not unexpanded.
    const struct {
        const char* identifier;
        bool unexpanded;
    } expected[] = {{"absent", true}, {"empty", true}, {"leaf", false}, {"unlisted", false},
                    {"fewer", false}, {"u1", false},   {"f1", false},   {"root", false}};
    for (const auto& row : expected) {
        EXPECT_EQ(index.node(row.identifier)->hasUnexpandedChildren, row.unexpanded) << row.identifier;
    }
    EXPECT_EQ(index.unexpandedNodeCount(), 2);
    // Eight nodes: root, its five children, and the expanded u1 and f1.
    EXPECT_EQ(index.nodeCount(), 8);
}

TEST(SnapshotNodeIndex, EmptyClassNamesKeepTheirPlaceInPaths) {
    const std::vector<ViewNode> roots{view("r", "", {view("c", "V", {view("g", "", {view("d", "B")})})})};
    const SnapshotNodeIndex index(roots);

    // The root's empty class leaves only its index "[0]", and its empty description makes c's
    // start afresh as "V"; g then adds " > " and nothing, and d's description carries a doubled
    // space.
    EXPECT_EQ(index.node("r")->structuralPath, "[0]");
    EXPECT_EQ(index.node("r")->pathDescription, "");
    EXPECT_EQ(index.node("c")->structuralPath, "[0]/V[0]");
    EXPECT_EQ(index.node("c")->pathDescription, "V");
    EXPECT_EQ(index.node("g")->pathDescription, "V > ");
    EXPECT_EQ(index.node("d")->pathDescription, "V >  > B");
}

TEST(SnapshotNodeIndex, InsertsClassNamesUnescaped) {
    const std::vector<ViewNode> roots{view("r", "A/B[1]", {view("c", "X > Y")})};
    const SnapshotNodeIndex index(roots);
    // Slashes, brackets and " > " inside class names are copied verbatim, next to the separators
    // the index adds itself.
    EXPECT_EQ(index.node("c")->structuralPath, "A/B[1][0]/X > Y[0]");
    EXPECT_EQ(index.node("c")->pathDescription, "A/B[1] > X > Y");
}

TEST(SnapshotNodeIndex, SubtreeFollowsTheHostsChildListsAndEnds) {
    ViewNode top = view("top", "W", {view("a", "V", {view("a1", "B")}), view("b", "V")});
    // b lists an identifier nobody has and its own grandparent; a lists b again.
    (*top.children)[1].childObjectIdentifiers = {"ghost", "top"};
    (*top.children)[0].childObjectIdentifiers = {"a1", "b"};
    ViewNode expandedUnlisted = view("solo", "W", {view("hidden", "V")});
    expandedUnlisted.childObjectIdentifiers.clear();
    const std::vector<ViewNode> roots{top, expandedUnlisted};
    const SnapshotNodeIndex index(roots);

    // From top come a, then a's list gives a1 and b; b's list leads to ghost, which was never
    // indexed, and back to top, which was already emitted.
    EXPECT_EQ(index.subtreeObjectIdentifiers("top"), (Texts{"top", "a", "a1", "b"}));
    // From b, ghost is skipped and top is emitted; top's list then brings a, and a's list brings
    // a1, while b is not emitted a second time.
    EXPECT_EQ(index.subtreeObjectIdentifiers("b"), (Texts{"b", "top", "a", "a1"}));
    // solo expands hidden but lists nothing, so its subtree ends at itself; ghost was never
    // indexed, so it has no subtree.
    EXPECT_EQ(index.subtreeObjectIdentifiers("solo"), (Texts{"solo"}));
    EXPECT_TRUE(index.subtreeObjectIdentifiers("ghost").empty());
}

TEST(SnapshotNodeIndex, MatchesIdentifiersAsUnicodeText) {
    const std::string precomposed = "0x\xC3\xA9"; // U+00E9
    const std::string decomposed = "0xe\xCC\x81"; // e + U+0301
    const std::vector<ViewNode> roots{view(precomposed, "W", {view("k", "V"), view(decomposed, "V")})};
    const SnapshotNodeIndex index(roots);

    // The two forms count as one identifier, so the decomposed view is recorded as a repeat and
    // not indexed, and lookups by it resolve to the precomposed node.
    EXPECT_EQ(index.duplicatedObjectIdentifiers(), (Texts{decomposed}));
    EXPECT_EQ(index.nodeCount(), 2);
    ASSERT_TRUE(index.positionOf(decomposed));
    EXPECT_EQ(index.objectIdentifierAt(*index.positionOf(decomposed)), precomposed);
    EXPECT_EQ(index.subtreeObjectIdentifiers(decomposed), (Texts{precomposed, "k"}));
}

TEST(SnapshotNodeIndex, EqualityComparesEveryPart) {
    const std::vector<ViewNode> base = testSupport::workedExampleBase();
    std::vector<ViewNode> same = testSupport::workedExampleBase();
    std::vector<ViewNode> moved = testSupport::workedExampleBase();
    (*moved[0].children)[1].frame.x = 3;
    std::vector<ViewNode> repeated = testSupport::workedExampleBase();
    repeated.push_back(view("a1", "W"));

    const SnapshotNodeIndex index(base);
    EXPECT_TRUE(index == SnapshotNodeIndex(same));
    // moved differs only in one frame, and repeated only in an extra repeated root that lengthens
    // the root and duplicate lists; either difference makes the indexes unequal.
    EXPECT_FALSE(index == SnapshotNodeIndex(moved));
    EXPECT_FALSE(index == SnapshotNodeIndex(repeated));
}

std::string chainIdentifier(int level) {
    std::string identifier = "n";
    identifier += std::to_string(level);
    return identifier;
}

// A chain far deeper than any call stack would take, built and taken apart
// without recursion (the snapshot releases it).
TEST(SnapshotNodeIndex, IndexesAVeryDeepChainWithoutRecursion) {
    // One node per level: n0 is the root and n99999 the leaf.
    constexpr int levels = 100'000;
    ViewNode chain = view(chainIdentifier(levels - 1), "Leaf");
    // Built from the leaf upward, moving each finished chain into its new parent, so no step
    // recurses.
    for (int level = levels - 2; level >= 0; --level) {
        ViewNode parent = view(chainIdentifier(level), "V");
        parent.childObjectIdentifiers = {chain.objectIdentifier};
        parent.children.emplace();
        parent.children->push_back(std::move(chain));
        chain = std::move(parent);
    }
    std::vector<ViewNode> roots;
    roots.push_back(std::move(chain));
    // The snapshot takes ownership of the roots and supplies the index; position 0 is the root,
    // since it comes first in document order.
    const auto snapshot = testSupport::snapshotOf("snapshot-1", std::move(roots));
    const SnapshotNodeIndex& index = snapshot->index();

    EXPECT_EQ(index.nodeCount(), levels);
    EXPECT_EQ(index.subtreeNodeCountAt(0), levels);
    const auto deepest = index.positionOf(chainIdentifier(levels - 1));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(index.depthAt(*deepest), levels - 1);
    EXPECT_EQ(index.subtreeNodeCountAt(*deepest), 1);
    // The leaf's parent position leads back to n99998.
    EXPECT_EQ(index.objectIdentifierAt(index.parentPositionAt(*deepest)), chainIdentifier(levels - 2));
    // n3 is at depth 3, so its path has four V[0] steps, one for n0 and one for each node down to
    // n3.
    EXPECT_EQ(index.node("n3")->structuralPath, "V[0]/V[0]/V[0]/V[0]");
    // n99990 through n99999 make ten nodes.
    EXPECT_EQ(index.subtreeObjectIdentifiers("n99990").size(), 10U);
}

} // namespace
} // namespace ombrix
