// What the snapshot tools return to the agent: the listing form of a snapshot,
// the answer to a capture and the answer to a drop. Plain described records, so
// the generic record coder writes them (an absent label leaves its key out).
#pragma once

#include "core/snapshots/HierarchySnapshot.h"

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// The listing form of one snapshot.
struct SnapshotDescriptor {
    std::string snapshotIdentifier;
    std::string targetIdentifier;
    std::optional<std::string> label;
    /// ISO 8601 UTC with whole seconds, e.g. "2025-03-14T09:26:53Z".
    std::string capturedAt;
    /// Indexed views: repeats and everything below them not counted.
    std::int64_t nodeCount = 0;
    /// Every root, repeats included.
    std::vector<std::string> rootObjectIdentifiers;

    /// The descriptor of `snapshot`, made afresh (the same text every time).
    [[nodiscard]] static SnapshotDescriptor describing(const HierarchySnapshot& snapshot);

    friend bool operator==(const SnapshotDescriptor&, const SnapshotDescriptor&) = default;
};
BOOST_DESCRIBE_STRUCT(SnapshotDescriptor, (),
                      (snapshotIdentifier, targetIdentifier, label, capturedAt, nodeCount, rootObjectIdentifiers))

/// The answer to a capture.
struct SnapshotCaptureResult {
    SnapshotDescriptor snapshot;
    /// Whether the capture refreshed the tree first, as the caller says.
    bool refreshed = false;
    /// What the store evicted to make room, oldest first.
    std::vector<std::string> evictedSnapshotIdentifiers;
    std::int64_t unexpandedNodeCount = 0;
    /// Repeated occurrences in walk order, repeats kept.
    std::vector<std::string> duplicatedObjectIdentifiers;

    [[nodiscard]] static SnapshotCaptureResult capturing(const HierarchySnapshot& snapshot, bool refreshed,
                                                         std::vector<std::string> evictedSnapshotIdentifiers);

    friend bool operator==(const SnapshotCaptureResult&, const SnapshotCaptureResult&) = default;
};
BOOST_DESCRIBE_STRUCT(SnapshotCaptureResult, (),
                      (snapshot, refreshed, evictedSnapshotIdentifiers, unexpandedNodeCount,
                       duplicatedObjectIdentifiers))

/// The answer to a drop.
struct SnapshotDropResult {
    std::vector<std::string> droppedSnapshotIdentifiers;
    std::vector<std::string> remainingSnapshotIdentifiers;

    friend bool operator==(const SnapshotDropResult&, const SnapshotDropResult&) = default;
};
BOOST_DESCRIBE_STRUCT(SnapshotDropResult, (), (droppedSnapshotIdentifiers, remainingSnapshotIdentifiers))

} // namespace ombrix
