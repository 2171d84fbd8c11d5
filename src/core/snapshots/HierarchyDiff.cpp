/*
 * Compares two snapshots of one target and sorts the differences into added, removed, replaced and
 * changed views. compare validates the options, rejects mismatched snapshots, then builds and
 * aligns both sides. When structure is compared, it pairs the tops of unmatched subtrees into
 * replacements. It then scans the surviving head views for any differing field. Each category is
 * cut to the per-category limit, and summaries and change records are built only for the entries
 * kept, while totals and counts cover every entry.
 */
#include "core/snapshots/HierarchyDiff.h"

#include "core/json/JsonValue.h"
#include "core/snapshots/CanonicalText.h"
#include "core/snapshots/ComparedSide.h"
#include "core/snapshots/FieldComparison.h"
#include "core/snapshots/ReplacementPairing.h"
#include "core/snapshots/SnapshotError.h"

#include <algorithm>
#include <cstdint>

namespace ombrix::HierarchyDiff {

namespace {

// A surviving view that differs.
struct ChangedView {
    // The positions of the same object in the base snapshot and in the head snapshot.
    NodePosition base;
    NodePosition head;
};

void rejectMismatchedSnapshots(const HierarchySnapshot& base, const HierarchySnapshot& head) {
    // Target identifiers are compared as canonical text, so precomposed and combining spellings of
    // one identifier count as the same target.
    if (!canonicallyEquivalent(base.targetIdentifier(), head.targetIdentifier())) {
        throw SnapshotError("diff.targetMismatch",
                            "'" + base.identifier() + "' was captured from target " + base.targetIdentifier() +
                                " and '" + head.identifier() + "' from target " + head.targetIdentifier() +
                                ". Object identifiers are only unique within one inspection session, so a "
                                "cross-target diff would align unrelated views.");
    }
    // Diffing a snapshot against itself, under either spelling of its identifier, is an error
    // rather than a diff with no changes.
    if (canonicallyEquivalent(base.identifier(), head.identifier())) {
        throw SnapshotError("diff.sameSnapshot", "Both sides name '" + base.identifier() +
                                                     "'. Capture a second snapshot after the interaction you "
                                                     "want to measure, then diff the two.");
    }
}

SnapshotNodeSummary summarize(const SnapshotNodeIndex& index, NodePosition position) {
    const ViewNode& view = index.viewNodeAt(position);
    SnapshotNodeSummary summary;
    summary.objectIdentifier = view.objectIdentifier;
    summary.className = view.className;
    summary.pathDescription = index.pathDescriptionAt(position);
    summary.structuralPath = index.structuralPathAt(position);
    summary.frame = view.frame;
    summary.isHidden = view.isHidden;
    summary.alpha = view.alpha;
    summary.depth = index.depthAt(position);
    // A root leaves parentObjectIdentifier unset.
    if (const NodePosition parent = index.parentPositionAt(position); parent != noNodePosition) {
        summary.parentObjectIdentifier = index.objectIdentifierAt(parent);
    }
    summary.subtreeNodeCount = index.subtreeNodeCountAt(position);
    return summary;
}

// Builds the records of the first `limit` entries only: totals count every
// entry, and what is cut off is never built.
template <typename Entry, typename Record, typename Build>
void fillCategory(const std::vector<Entry>& entries, std::int64_t limit, std::vector<Record>& records,
                  std::int64_t& totalCount, bool& truncated, Build build) {
    totalCount = std::ssize(entries);
    // For example, 7 entries with a limit of 5 give a total of 7, truncated set, and records for
    // entries 0 through 4 only.
    truncated = totalCount > limit;
    const auto kept = static_cast<std::size_t>(std::min(totalCount, limit));
    records.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        records.push_back(build(entries[i]));
    }
}

std::vector<std::string> malformedIdentifiers(const SnapshotNodeIndex& base, const SnapshotNodeIndex& head) {
    std::vector<std::string> identifiers = base.duplicatedObjectIdentifiers();
    // Nothing is merged here; the two lists are concatenated and sorted together, so the output
    // order does not depend on which side reported an identifier.
    identifiers.insert(identifiers.end(), head.duplicatedObjectIdentifiers().begin(),
                       head.duplicatedObjectIdentifiers().end());
    sortCanonically(identifiers);
    return identifiers;
}

} // namespace

HierarchyDiffResult compare(const HierarchySnapshot& base, const HierarchySnapshot& head,
                            const HierarchyDiffOptions& requestedOptions) {
    // Everything below reads this validated copy, never the request as given.
    const HierarchyDiffOptions options = requestedOptions.validated();
    rejectMismatchedSnapshots(base, head);

    // The base side first, so a scope that neither side holds names the base.
    ComparedSide baseSide(base, options.scopeObjectIdentifier);
    ComparedSide headSide(head, options.scopeObjectIdentifier);
    // Must run after both sides are built and before any counterpart is read, since
    // topsOfUnmatchedSubtrees and counterpartOf depend on the tables it fills.
    const std::int64_t survivingCount = ComparedSide::align(baseSide, headSide);

    ReplacementPairing pairing;
    // Unmatched subtrees are paired, and so reported as added, removed or replaced, only when
    // structure is compared; otherwise those three categories come from a default
    // ReplacementPairing.
    if (options.includes(HierarchyDiffField::structure)) {
        pairing = pairReplacements(baseSide.topsOfUnmatchedSubtrees(), headSide.topsOfUnmatchedSubtrees(), base.index(),
                                   head.index());
    }

    const FieldComparison comparison(options);
    std::vector<ChangedView> changedViews;
    // Walks head positions in document order, so changed entries come out in head order; only
    // views that have a base counterpart are compared.
    for (const NodePosition headPosition : headSide.listed()) {
        const NodePosition basePosition = headSide.counterpartOf(headPosition);
        if (basePosition != noNodePosition &&
            comparison.changedFields(base.index(), basePosition, head.index(), headPosition) != 0) {
            changedViews.push_back(ChangedView{basePosition, headPosition});
        }
    }

    HierarchyDiffResult result;
    result.baseSnapshotIdentifier = base.identifier();
    result.headSnapshotIdentifier = head.identifier();
    result.targetIdentifier = base.targetIdentifier();
    result.scopeObjectIdentifier = options.scopeObjectIdentifier;
    result.comparedFields = options.fields;
    // These counts cover listed views, so with a scope they count only the subtree on each side.
    result.baseNodeCount = std::ssize(baseSide.listed());
    result.headNodeCount = std::ssize(headSide.listed());
    result.survivingNodeCount = survivingCount;

    const std::int64_t limit = options.limitPerCategory;
    // Added views are summarised from the head snapshot and removed views from the base, since
    // each exists only on that side.
    fillCategory(pairing.remainingAdded, limit, result.added, result.addedTotalCount, result.addedTruncated,
                 [&](NodePosition position) { return summarize(head.index(), position); });
    fillCategory(pairing.remainingRemoved, limit, result.removed, result.removedTotalCount, result.removedTruncated,
                 [&](NodePosition position) { return summarize(base.index(), position); });
    fillCategory(pairing.replaced, limit, result.replaced, result.replacedTotalCount, result.replacedTruncated,
                 [&](const ReplacementPair& pair) {
                     // A replaced entry is described by the head view's path and class and carries
                     // both identifiers; its changes compare the vanished base view with the head
                     // view that took its place.
                     return ReplacedSnapshotNode{
                         .structuralPath = head.index().structuralPathAt(pair.head),
                         .className = head.index().viewNodeAt(pair.head).className,
                         .pathDescription = head.index().pathDescriptionAt(pair.head),
                         .baseObjectIdentifier = base.index().objectIdentifierAt(pair.base),
                         .headObjectIdentifier = head.index().objectIdentifierAt(pair.head),
                         .subtreeNodeCount = head.index().subtreeNodeCountAt(pair.head),
                         .changes = comparison.fieldChanges(base.index(), pair.base, head.index(), pair.head),
                     };
                 });
    fillCategory(changedViews, limit, result.changed, result.changedTotalCount, result.changedTruncated,
                 [&](const ChangedView& view) {
                     return ChangedSnapshotNode{
                         .objectIdentifier = head.index().objectIdentifierAt(view.head),
                         .className = head.index().viewNodeAt(view.head).className,
                         .pathDescription = head.index().pathDescriptionAt(view.head),
                         .changes = comparison.fieldChanges(base.index(), view.base, head.index(), view.head),
                     };
                 });

    // Uses the total before truncation, so a limit never inflates this count; for example, 40
    // surviving views with 3 changed give 37 unchanged.
    result.unchangedNodeCount = survivingCount - result.changedTotalCount;
    // Reads the totals, not the kept records, so truncating a category never hides a change.
    result.hasAnyChange = result.addedTotalCount > 0 || result.removedTotalCount > 0 || result.replacedTotalCount > 0 ||
                          result.changedTotalCount > 0;
    result.malformedObjectIdentifiers = malformedIdentifiers(base.index(), head.index());
    return result;
}

} // namespace ombrix::HierarchyDiff
