/*
 * Builds the records the snapshot tools return from a stored snapshot. `describing` copies the
 * snapshot's identity, its capture time as UTC text, and the counts and roots from its index.
 * `capturing` wraps that descriptor together with what the store evicted and the index's
 * unexpanded and duplicate figures.
 */
#include "core/snapshots/SnapshotStoreRecords.h"

#include "core/snapshots/UtcTimestamp.h"

#include <utility>

namespace ombrix {

SnapshotDescriptor SnapshotDescriptor::describing(const HierarchySnapshot& snapshot) {
    return SnapshotDescriptor{
        .snapshotIdentifier = snapshot.identifier(),
        .targetIdentifier = snapshot.targetIdentifier(),
        .label = snapshot.label(),
        .capturedAt = utcTimestampText(snapshot.capturedAt()),
        .nodeCount = snapshot.nodeCount(),
        .rootObjectIdentifiers = snapshot.index().rootObjectIdentifiers(),
    };
}

// Reuses `describing`, so a capture answer and a listing give the same descriptor text for one
// snapshot.
SnapshotCaptureResult SnapshotCaptureResult::capturing(const HierarchySnapshot& snapshot, bool refreshed,
                                                       std::vector<std::string> evictedSnapshotIdentifiers) {
    return SnapshotCaptureResult{
        .snapshot = SnapshotDescriptor::describing(snapshot),
        .refreshed = refreshed,
        .evictedSnapshotIdentifiers = std::move(evictedSnapshotIdentifiers),
        .unexpandedNodeCount = snapshot.index().unexpandedNodeCount(),
        .duplicatedObjectIdentifiers = snapshot.index().duplicatedObjectIdentifiers(),
    };
}

} // namespace ombrix
