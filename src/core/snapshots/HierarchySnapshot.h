// One stored snapshot: a target's whole view tree as the host sent it, frozen
// at capture, with the index every comparison reads.
#pragma once

#include "core/models/InspectionModels.h"
#include "core/snapshots/SnapshotNodeIndex.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// Immutable once built; the store hands snapshots out as
/// `std::shared_ptr<const HierarchySnapshot>`, so they outlive a drop or eviction.
/// Neither copyable nor movable: the index points into the tree it owns.
class HierarchySnapshot {
public:
    /// Takes the tree whole (repeats and all) and indexes it once.
    HierarchySnapshot(std::string identifier, std::string targetIdentifier, std::optional<std::string> label,
                      std::chrono::system_clock::time_point capturedAt, std::vector<ViewNode> roots);
    HierarchySnapshot(const HierarchySnapshot&) = delete;
    HierarchySnapshot& operator=(const HierarchySnapshot&) = delete;
    /// Takes the tree apart without recursion, so a tree of any depth is safe.
    ~HierarchySnapshot();

    /// "snapshot-" and the store's sequence number.
    [[nodiscard]] const std::string& identifier() const { return identifier_; }
    [[nodiscard]] const std::string& targetIdentifier() const { return targetIdentifier_; }
    /// The agent's note, unchanged.
    [[nodiscard]] const std::optional<std::string>& label() const { return label_; }
    [[nodiscard]] std::chrono::system_clock::time_point capturedAt() const { return capturedAt_; }
    /// The tree exactly as received.
    [[nodiscard]] const std::vector<ViewNode>& roots() const { return roots_; }
    [[nodiscard]] const SnapshotNodeIndex& index() const { return index_; }
    [[nodiscard]] std::int64_t nodeCount() const { return index_.nodeCount(); }

private:
    std::string identifier_;
    std::string targetIdentifier_;
    std::optional<std::string> label_;
    std::chrono::system_clock::time_point capturedAt_;
    std::vector<ViewNode> roots_; // declared before index_, which is built from it
    SnapshotNodeIndex index_;
};

/// Destroys a view tree level by level instead of recursively (a `ViewNode`'s
/// own destructor recurses once per level). Leaves `roots` empty.
void releaseViewTree(std::vector<ViewNode>& roots);

} // namespace ombrix
