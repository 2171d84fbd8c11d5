// One side of a diff: the views of one snapshot that take part (all of them, or
// the scope's subtree), in document order, and for each the position of the
// same object on the other side. Every later step reads these by position, so a
// comparison costs one identifier lookup per view.
#pragma once

#include "core/snapshots/HierarchySnapshot.h"
#include "core/snapshots/SnapshotNodeIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

class ComparedSide {
public:
    /// Throws the "diff.scopeNotFound" `SnapshotError` naming this snapshot when
    /// the scope is not indexed in it. Depths and paths stay the whole tree's.
    ComparedSide(const HierarchySnapshot& snapshot, const std::optional<std::string>& scopeObjectIdentifier);

    /// Matches the two sides' views by object identifier; returns how many survive.
    static std::int64_t align(ComparedSide& base, ComparedSide& head);

    /// The views taking part, in document order.
    [[nodiscard]] const std::vector<NodePosition>& listed() const { return listed_; }
    /// The same object's position on the other side, or `noNodePosition` when
    /// the other side does not list it (call `align` first).
    [[nodiscard]] NodePosition counterpartOf(NodePosition position) const { return counterpart_[position]; }

    /// Listed views the other side lacks whose parent is not also such a view:
    /// the tops of vanished (base) or new (head) subtrees, in document order.
    [[nodiscard]] std::vector<NodePosition> topsOfUnmatchedSubtrees() const;

private:
    const SnapshotNodeIndex& index_;
    std::vector<NodePosition> listed_;
    std::vector<bool> isListed_;            // by position
    std::vector<NodePosition> counterpart_; // by position
};

} // namespace ombrix
