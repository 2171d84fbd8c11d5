// The diff engine works by positions and bit sets; here it must agree, on many
// random pairs of trees sharing a small pool of identifiers (so views survive,
// vanish, appear, move and repeat), with a plain comparison written straight
// from the definition over identifier sets and whole `SnapshotNode`s.
#include "core/snapshots/FieldComparison.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/SnapshotError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ombrix {
namespace {

using IdentifierSet = std::set<std::string>;

// Linear search of the requested names, so a name listed twice counts just as once.
bool names(const HierarchyDiffOptions& options, const std::string& field) {
    return std::find(options.fields.begin(), options.fields.end(), field) != options.fields.end();
}

// Strictly greater: with tolerance 0.5, 0 against 0.5 is not a change, but 0 against 0.5000001 is.
// Any comparison with NaN is false, so a NaN reading on either side never counts as a change.
bool exceeds(double before, double after, double tolerance) { return std::fabs(before - after) > tolerance; }

// A root has no parent, and that side of the change is written as JSON null.
JsonValue parentValue(const std::optional<std::string>& parent) {
    return parent ? JsonValue::string(*parent) : JsonValue::null();
}

// Builds one node's changes straight from the definition. The fixed order is frame, isHidden,
// alpha, parentObjectIdentifier, siblingIndex, whatever order the fields were requested in. A
// frame is a single change if any one of its four numbers differs beyond the tolerance. Class name
// is not compared.
std::vector<SnapshotFieldChange> referenceChanges(const SnapshotNode& before, const SnapshotNode& after,
                                                  const HierarchyDiffOptions& options) {
    std::vector<SnapshotFieldChange> changes;
    const double tolerance = options.frameTolerance;
    if (names(options, "frames") &&
        (exceeds(before.frame.x, after.frame.x, tolerance) || exceeds(before.frame.y, after.frame.y, tolerance) ||
         exceeds(before.frame.width, after.frame.width, tolerance) ||
         exceeds(before.frame.height, after.frame.height, tolerance))) {
        changes.push_back({"frame", frameJsonValue(before.frame), frameJsonValue(after.frame)});
    }
    if (names(options, "visibility")) {
        if (before.isHidden != after.isHidden) {
            changes.push_back({"isHidden", JsonValue::boolean(before.isHidden), JsonValue::boolean(after.isHidden)});
        }
        if (exceeds(before.alpha, after.alpha, options.alphaTolerance)) {
            changes.push_back({"alpha", JsonValue::number(before.alpha), JsonValue::number(after.alpha)});
        }
    }
    if (names(options, "structure")) {
        if (before.parentObjectIdentifier != after.parentObjectIdentifier) {
            changes.push_back({"parentObjectIdentifier", parentValue(before.parentObjectIdentifier),
                               parentValue(after.parentObjectIdentifier)});
        }
        if (before.siblingIndex != after.siblingIndex) {
            changes.push_back(
                {"siblingIndex", JsonValue::integer(before.siblingIndex), JsonValue::integer(after.siblingIndex)});
        }
    }
    return changes;
}

// Without a scope, this is the snapshot's whole document order. With a scope, it is the document
// order filtered down to the scope's subtree, so the order stays the tree's and not the subtree
// listing's.
std::vector<std::string> referenceScoped(const HierarchySnapshot& snapshot, const HierarchyDiffOptions& options) {
    const std::vector<std::string> documentOrder = snapshot.index().objectIdentifiersInDocumentOrder();
    if (!options.scopeObjectIdentifier) {
        return documentOrder;
    }
    const std::string& scope = *options.scopeObjectIdentifier;
    // Each snapshot is checked on its own. Since referenceCompare scopes the base first, a scope
    // missing from both sides names the base snapshot in the message.
    if (!snapshot.index().node(scope)) {
        throw SnapshotError("diff.scopeNotFound",
                            "Scope " + scope + " is not in snapshot '" + snapshot.identifier() +
                                "'. Scoping to a view that exists in only one of the two captures cannot produce a "
                                "comparison; diff without a scope to see whether it was added or removed.");
    }
    const std::vector<std::string> subtree = snapshot.index().subtreeObjectIdentifiers(scope);
    const IdentifierSet inScope(subtree.begin(), subtree.end());
    std::vector<std::string> listed;
    std::copy_if(documentOrder.begin(), documentOrder.end(), std::back_inserter(listed),
                 [&](const std::string& identifier) { return inScope.contains(identifier); });
    return listed;
}

// Copies the node's fields in the member order of SnapshotNodeSummary. Depth and subtree count are
// the node's own values in the whole tree.
SnapshotNodeSummary summaryOf(const SnapshotNode& node) {
    return {node.objectIdentifier,
            node.className,
            node.pathDescription,
            node.structuralPath,
            node.frame,
            node.isHidden,
            node.alpha,
            node.depth,
            node.parentObjectIdentifier,
            node.subtreeNodeCount};
}

// The total counts every entry and the kept list is the first min(total, limit) entries in input
// order. For example, 3 entries with limit 2 give total 3, truncated true and 2 kept, while 3
// entries with limit 3 are not truncated.
template <typename Entry>
void cutToLimit(const std::vector<Entry>& all, std::int64_t limit, std::vector<Entry>& kept, std::int64_t& total,
                bool& truncated) {
    total = std::ssize(all);
    truncated = total > limit;
    kept.assign(all.begin(), all.begin() + std::min(total, limit));
}

// Tops: a view the other side lacks, unless its parent is also such a view.
std::vector<std::string> topsOf(const std::vector<std::string>& listed, const IdentifierSet& ownSet,
                                const IdentifierSet& otherSet, const SnapshotNodeIndex& index) {
    std::vector<std::string> tops;
    for (const std::string& identifier : listed) {
        if (otherSet.contains(identifier)) {
            continue;
        }
        const std::optional<std::string> parent = index.node(identifier)->parentObjectIdentifier;
        // The view is a top when it has no parent, or its parent lies outside this side's list
        // (for example outside the scope), or its parent survives on the other side. A removed
        // panel with 49 children thus yields only the panel, because each child's parent is itself
        // missing from the other side.
        if (!parent || !ownSet.contains(*parent) || otherSet.contains(*parent)) {
            tops.push_back(identifier);
        }
    }
    return tops;
}

// The reference that the engine is compared against. It validates, lists both sides in scope,
// takes the surviving identifiers as the set intersection, then finds added and removed tops,
// pairs rebuilds by path, collects changed survivors, and trims each list to the limit.
HierarchyDiffResult referenceCompare(const HierarchySnapshot& base, const HierarchySnapshot& head,
                                     const HierarchyDiffOptions& requested) {
    const HierarchyDiffOptions options = requested.validated();
    // These return a copy of the node, and they assume the identifier is present in that
    // snapshot's index.
    const auto baseNode = [&](const std::string& identifier) { return *base.index().node(identifier); };
    const auto headNode = [&](const std::string& identifier) { return *head.index().node(identifier); };

    const std::vector<std::string> baseList = referenceScoped(base, options);
    const std::vector<std::string> headList = referenceScoped(head, options);
    const IdentifierSet baseSet(baseList.begin(), baseList.end());
    const IdentifierSet headSet(headList.begin(), headList.end());
    IdentifierSet surviving;
    std::set_intersection(baseSet.begin(), baseSet.end(), headSet.begin(), headSet.end(),
                          std::inserter(surviving, surviving.end()));

    std::vector<std::string> removedTops;
    std::vector<std::string> addedTops;
    // Tops are found only when "structure" is requested. Otherwise the added, removed and replaced
    // lists stay empty, however much of the tree came or went.
    if (names(options, "structure")) {
        removedTops = topsOf(baseList, baseSet, headSet, base.index());
        addedTops = topsOf(headList, headSet, baseSet, head.index());
    }

    std::vector<ReplacedSnapshotNode> replaced;
    std::vector<std::string> remainingRemoved = removedTops;
    std::vector<std::string> remainingAdded = addedTops;
    // Keys are structural paths, so when two added tops share a path, the later one in head order
    // overwrites the earlier. Several removed tops may find the same added view, and each one gets
    // its own replaced entry. Any added view that was used is dropped from the added list.
    if (!removedTops.empty() && !addedTops.empty()) {
        std::map<std::string, std::string> addedByPath;
        for (const std::string& added : addedTops) {
            addedByPath[headNode(added).structuralPath] = added;
        }
        IdentifierSet taken;
        // The removed list is rebuilt to hold only the unpaired tops, kept in base order.
        remainingRemoved.clear();
        for (const std::string& removed : removedTops) {
            const auto found = addedByPath.find(baseNode(removed).structuralPath);
            if (found == addedByPath.end()) {
                remainingRemoved.push_back(removed);
                continue;
            }
            taken.insert(found->second);
            const SnapshotNode rebuilt = headNode(found->second);
            // The replaced entry takes the path, class, description and subtree count from the
            // head's node. Its changes compare the removed base node against that head node.
            replaced.push_back({rebuilt.structuralPath, rebuilt.className, rebuilt.pathDescription, removed,
                                found->second, rebuilt.subtreeNodeCount,
                                referenceChanges(baseNode(removed), rebuilt, options)});
        }
        std::erase_if(remainingAdded, [&](const std::string& added) { return taken.contains(added); });
    }

    std::vector<ChangedSnapshotNode> changed;
    // Walking the head list puts changed entries in head document order. Only identifiers present
    // on both sides are compared.
    for (const std::string& identifier : headList) {
        if (!surviving.contains(identifier)) {
            continue;
        }
        const SnapshotNode after = headNode(identifier);
        std::vector<SnapshotFieldChange> changes = referenceChanges(baseNode(identifier), after, options);
        if (!changes.empty()) {
            changed.push_back({identifier, after.className, after.pathDescription, std::move(changes)});
        }
    }

    std::vector<SnapshotNodeSummary> removedSummaries;
    std::vector<SnapshotNodeSummary> addedSummaries;
    for (const std::string& identifier : remainingRemoved) {
        removedSummaries.push_back(summaryOf(baseNode(identifier)));
    }
    for (const std::string& identifier : remainingAdded) {
        addedSummaries.push_back(summaryOf(headNode(identifier)));
    }

    HierarchyDiffResult result;
    result.baseSnapshotIdentifier = base.identifier();
    result.headSnapshotIdentifier = head.identifier();
    result.targetIdentifier = base.targetIdentifier();
    result.scopeObjectIdentifier = options.scopeObjectIdentifier;
    result.comparedFields = options.fields;
    result.baseNodeCount = std::ssize(baseList);
    result.headNodeCount = std::ssize(headList);
    result.survivingNodeCount = std::ssize(surviving);
    const std::int64_t limit = options.limitPerCategory;
    cutToLimit(addedSummaries, limit, result.added, result.addedTotalCount, result.addedTruncated);
    cutToLimit(removedSummaries, limit, result.removed, result.removedTotalCount, result.removedTruncated);
    cutToLimit(replaced, limit, result.replaced, result.replacedTotalCount, result.replacedTruncated);
    cutToLimit(changed, limit, result.changed, result.changedTotalCount, result.changedTruncated);
    // Derived from the changed total and not from the kept list, so truncating the list does not
    // inflate the unchanged count.
    result.unchangedNodeCount = result.survivingNodeCount - result.changedTotalCount;
    // Uses totals, so a change still counts when the limit cut it from its list.
    result.hasAnyChange = result.addedTotalCount > 0 || result.removedTotalCount > 0 || result.replacedTotalCount > 0 ||
                          result.changedTotalCount > 0;
    // Repeats from both trees are joined before sorting, so an identifier repeated in both trees
    // appears twice. The sort is by plain std::string order.
    result.malformedObjectIdentifiers = base.index().duplicatedObjectIdentifiers();
    for (const std::string& repeat : head.index().duplicatedObjectIdentifiers()) {
        result.malformedObjectIdentifiers.push_back(repeat);
    }
    std::sort(result.malformedObjectIdentifiers.begin(), result.malformedObjectIdentifiers.end());
    return result;
}

// Small trees over a pool of 14 identifiers and three class names, so the two
// sides of a diff share many views and many structural paths.
class RandomDiffs {
public:
    // Seeding mt19937 with the loop's seed makes each case reproducible from the seed that the
    // trace prints.
    explicit RandomDiffs(unsigned seed) : random_(seed) {}

    // One or two roots, each a random subtree.
    std::vector<ViewNode> roots() {
        std::vector<ViewNode> roots;
        const std::size_t count = 1 + pick(1);
        for (std::size_t i = 0; i < count; ++i) {
            roots.push_back(node(0));
        }
        return roots;
    }

    // The frame tolerance is 0 or 0.5, the alpha tolerance 0.001 and the limit 1 to 3. One to
    // three field names are drawn with replacement, so repeats occur and some names may be left
    // out. The field list is never empty and the limit is always in range. Half the time a random
    // pool identifier becomes the scope, and it may be missing from either tree, which exercises
    // the scope errors.
    HierarchyDiffOptions options() {
        static const char* const fieldNames[] = {"structure", "frames", "visibility"};
        HierarchyDiffOptions diffOptions{
            std::nullopt, {}, pick(1) == 0 ? 0.0 : 0.5, 0.001, static_cast<std::int64_t>(1 + pick(2))};
        const std::size_t fieldCount = 1 + pick(2);
        for (std::size_t i = 0; i < fieldCount; ++i) {
            diffOptions.fields.emplace_back(fieldNames[pick(2)]);
        }
        if (pick(1) == 0) {
            diffOptions.scopeObjectIdentifier = identifier();
        }
        return diffOptions;
    }

private:
    // The bound is inclusive: pick(2) yields 0, 1 or 2.
    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random_); }

    // Gives "0x0" through "0x13" in decimal digits, the pool of 14 identifiers.
    std::string identifier() { return "0x" + std::to_string(pick(13)); }

    // Frame x and width come from {0, 0.3, 1}. With tolerance 0.5, a 0.3 step is ignored while
    // steps of 0.7 or 1 are reported, and with tolerance 0 every step counts. Children stop below
    // depth 3. A nonzero child count is expanded four times in five. Otherwise a third of nodes
    // list one child identifier that has no node.
    ViewNode node(int depth) {
        static const char* const classNames[] = {"A", "B", ""};
        static const double coordinates[] = {0, 0.3, 1};
        ViewNode view;
        view.objectIdentifier = identifier();
        view.className = classNames[pick(2)];
        view.frame = Rect{coordinates[pick(2)], 0, coordinates[pick(2)], 1};
        view.isHidden = pick(1) == 1;
        view.alpha = pick(1) == 0 ? 1.0 : 0.5;
        const std::size_t childCount = depth < 3 ? pick(3) : 0;
        if (childCount > 0 && pick(4) > 0) {
            view.children.emplace();
            for (std::size_t i = 0; i < childCount; ++i) {
                view.children->push_back(node(depth + 1));
                view.childObjectIdentifiers.push_back(view.children->back().objectIdentifier);
            }
        } else if (pick(2) == 0) {
            view.childObjectIdentifiers.push_back(identifier()); // listed, not expanded
        }
        return view;
    }

    std::mt19937 random_;
};

// Each seed draws the base trees, then the head trees, then the options from one generator, so the
// two sides differ. Both snapshots share the target and have distinct identifiers, so only scope
// errors are possible.
TEST(HierarchyDiffReference, AgreesWithTheDefinitionOnRandomPairsOfTrees) {
    std::size_t compared = 0;
    std::size_t replacedSeen = 0;
    std::size_t changedSeen = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        RandomDiffs random(seed);
        const HierarchySnapshot base("snapshot-1", "target", std::nullopt, {}, random.roots());
        const HierarchySnapshot head("snapshot-2", "target", std::nullopt, {}, random.roots());
        const HierarchyDiffOptions diffOptions = random.options();
        SCOPED_TRACE("seed " + std::to_string(seed));

        // When the reference throws, the engine must throw a SnapshotError with the same what()
        // text. When it does not, the two results must be equal as a whole.
        std::optional<HierarchyDiffResult> expected;
        std::string expectedError;
        try {
            expected = referenceCompare(base, head, diffOptions);
        } catch (const SnapshotError& error) {
            expectedError = error.what();
        }
        if (!expected) {
            try {
                (void)HierarchyDiff::compare(base, head, diffOptions);
                ADD_FAILURE() << "expected " << expectedError;
            } catch (const SnapshotError& error) {
                EXPECT_EQ(error.what(), expectedError);
            }
            continue;
        }
        // ASSERT stops at the first differing seed, which SCOPED_TRACE names.
        ASSERT_EQ(HierarchyDiff::compare(base, head, diffOptions), *expected);
        compared += 1;
        replacedSeen += static_cast<std::size_t>(expected->replacedTotalCount);
        changedSeen += static_cast<std::size_t>(expected->changedTotalCount);
    }
    // The generator must produce comparisons, rebuilds and changes, not only scope errors.
    EXPECT_GT(compared, 1000U);
    // These floors prove the random pairs do produce rebuild pairings and field changes often
    // enough for the agreement to mean something.
    EXPECT_GT(replacedSeen, 100U);
    EXPECT_GT(changedSeen, 1000U);
}

} // namespace
} // namespace ombrix
