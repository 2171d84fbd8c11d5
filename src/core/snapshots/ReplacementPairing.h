// A screen rebuilt from scratch yields all-new objects even where it looks the
// same. Pairing finds the new view that took a vanished view's structural place,
// so the diff reports one rebuild instead of an unrelated removal and addition.
#pragma once

#include "core/snapshots/SnapshotNodeIndex.h"

#include <vector>

namespace ombrix {

/// A vanished view (base position) and the new view at its structural path (head position).
struct ReplacementPair {
    NodePosition base;
    NodePosition head;
};

struct ReplacementPairing {
    /// One pair per removed top that found a new view at its path, in base order.
    std::vector<ReplacementPair> replaced;
    /// Removed tops that found none, in base order.
    std::vector<NodePosition> remainingRemoved;
    /// Added tops that no removed top took, in head order.
    std::vector<NodePosition> remainingAdded;
};

/// Pairs removed tops with added tops by structural path, compared as text but
/// without writing any path out. When two added tops share a path the later one
/// is the one found, and a new view stays available once taken, so two removed
/// tops with one path pair with the same view.
[[nodiscard]] ReplacementPairing pairReplacements(const std::vector<NodePosition>& removedTops,
                                                  const std::vector<NodePosition>& addedTops,
                                                  const SnapshotNodeIndex& base, const SnapshotNodeIndex& head);

} // namespace ombrix
