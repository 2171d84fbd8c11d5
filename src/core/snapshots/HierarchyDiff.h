// The diff engine: what changed between an earlier (base) and a later (head)
// snapshot of one target. Views are matched by object identifier; a vanished or
// new subtree is reported once, at its top; a new view in a vanished view's
// structural place is a rebuild. Pure and synchronous: it reads the snapshots'
// indexes, never the raw trees, and keeps nothing.
#pragma once

#include "core/snapshots/HierarchyDiffOptions.h"
#include "core/snapshots/HierarchyDiffResult.h"
#include "core/snapshots/HierarchySnapshot.h"

namespace ombrix::HierarchyDiff {

/// Compares `base` with `head`, linear in their indexed views. Throws a
/// `SnapshotError` for invalid options, snapshots of different targets, the
/// same snapshot on both sides, or a scope missing from either side (base first).
[[nodiscard]] HierarchyDiffResult compare(const HierarchySnapshot& base, const HierarchySnapshot& head,
                                          const HierarchyDiffOptions& options);

} // namespace ombrix::HierarchyDiff
