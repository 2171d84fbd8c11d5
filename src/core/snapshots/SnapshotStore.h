// The snapshots the agent captured, in process memory only: named in sequence,
// at most `capacity` of them, the oldest evicted first. Lives on the server's
// thread like every other stateful object, so it needs no locking.
#pragma once

#include "core/models/InspectionModels.h"
#include "core/snapshots/HierarchySnapshot.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

class SnapshotStore {
public:
    /// The capacity the server creates its store with.
    static constexpr std::int64_t defaultCapacity = 10;

    /// What `store` made and what it evicted to make room (oldest first).
    struct StoreOutcome {
        std::shared_ptr<const HierarchySnapshot> snapshot;
        std::vector<std::string> evictedIdentifiers;
    };

    /// A capacity below 1 keeps one snapshot.
    explicit SnapshotStore(std::int64_t capacity = defaultCapacity);

    [[nodiscard]] std::int64_t capacity() const { return capacity_; }

    /// Names the tree "snapshot-<n>" (n never reused in this process), indexes
    /// it, keeps it as the newest and evicts the oldest beyond capacity.
    StoreOutcome store(std::string targetIdentifier, std::optional<std::string> label, std::vector<ViewNode> roots,
                       std::chrono::system_clock::time_point capturedAt);

    /// Every snapshot, or those of exactly this target (an empty text is a
    /// filter like any other), oldest first.
    [[nodiscard]] std::vector<std::shared_ptr<const HierarchySnapshot>>
    allSnapshots(const std::optional<std::string>& targetIdentifier = std::nullopt) const;

    /// The snapshot with this identifier; throws the "snapshot.notFound"
    /// `SnapshotError` naming every held identifier when there is none.
    [[nodiscard]] std::shared_ptr<const HierarchySnapshot> snapshot(std::string_view withIdentifier) const;

    /// Removes the snapshot with this identifier; false when none was held.
    bool drop(std::string_view identifier);

    /// Removes every snapshot (or those of exactly this target); returns their
    /// identifiers, oldest first.
    std::vector<std::string> dropAll(const std::optional<std::string>& targetIdentifier = std::nullopt);

private:
    std::int64_t capacity_;
    std::vector<std::shared_ptr<const HierarchySnapshot>> snapshots_; // oldest first
    std::int64_t nextSequenceNumber_ = 1;
};

} // namespace ombrix
