/*
 * Builds each diff side's list of participating positions and its counterpart table. The
 * constructor marks either every node or the scope's subtree. align then fills the counterparts of
 * both sides in one pass. topsOfUnmatchedSubtrees and counterpartOf read those tables, so they
 * must run after align, because every counterpart starts as noNodePosition.
 */
#include "core/snapshots/ComparedSide.h"

#include "core/snapshots/SnapshotError.h"

#include <numeric>

namespace ombrix {

ComparedSide::ComparedSide(const HierarchySnapshot& snapshot, const std::optional<std::string>& scopeObjectIdentifier)
    : index_(snapshot.index()) {
    const auto nodeCount = static_cast<std::size_t>(index_.nodeCount());
    counterpart_.assign(nodeCount, noNodePosition);
    if (!scopeObjectIdentifier) {
        listed_.resize(nodeCount);
        // Without a scope, positions 0 through nodeCount-1 are listed, and that is already
        // document order.
        std::iota(listed_.begin(), listed_.end(), NodePosition{0});
        isListed_.assign(nodeCount, true);
        return;
    }
    const auto scope = index_.positionOf(*scopeObjectIdentifier);
    // The error names this side's snapshot; compare builds the base side first, so the base is the
    // one named.
    if (!scope) {
        throw SnapshotError("diff.scopeNotFound",
                            "Scope " + *scopeObjectIdentifier + " is not in snapshot '" + snapshot.identifier() +
                                "'. Scoping to a view that exists in only one of the two captures cannot produce a "
                                "comparison; diff without a scope to see whether it was added or removed.");
    }
    isListed_.assign(nodeCount, false);
    for (const NodePosition position : index_.subtreePositions(*scope)) {
        isListed_[position] = true;
    }
    // Document order, not the subtree walk's order.
    for (std::size_t position = 0; position < nodeCount; ++position) {
        if (isListed_[position]) {
            listed_.push_back(static_cast<NodePosition>(position));
        }
    }
}

std::int64_t ComparedSide::align(ComparedSide& base, ComparedSide& head) {
    // Identifiers are unique on each side, so matching is one-to-one and one
    // pass over the base fills both directions.
    std::int64_t surviving = 0;
    for (const NodePosition basePosition : base.listed_) {
        const auto headPosition = head.index_.positionOf(base.index_.objectIdentifierAt(basePosition));
        // A head view counts only if its own side lists it too, so a view that moved out of the
        // scope's subtree stays unmatched on both sides.
        if (headPosition && head.isListed_[*headPosition]) {
            base.counterpart_[basePosition] = *headPosition;
            head.counterpart_[*headPosition] = basePosition;
            surviving += 1;
        }
    }
    return surviving;
}

std::vector<NodePosition> ComparedSide::topsOfUnmatchedSubtrees() const {
    std::vector<NodePosition> tops;
    for (const NodePosition position : listed_) {
        if (counterpart_[position] != noNodePosition) {
            continue;
        }
        // A vanished (or new) view is a top unless its parent vanished (or is new) too.
        const NodePosition parent = index_.parentPositionAt(position);
        // A root, or a view whose parent lies outside the scope, is always a top; a view whose
        // listed parent is also unmatched is not, because it is covered by that parent's entry.
        if (parent == noNodePosition || !isListed_[parent] || counterpart_[parent] != noNodePosition) {
            tops.push_back(position);
        }
    }
    return tops;
}

} // namespace ombrix
