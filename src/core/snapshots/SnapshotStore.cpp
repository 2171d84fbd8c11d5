/*
 * Keeps captured hierarchy snapshots in a vector ordered oldest first, bounded by a capacity fixed
 * at construction. `store` builds and indexes a new snapshot, appends it and trims from the front.
 * The other methods scan that vector, matching identifiers and targets by canonical equivalence
 * rather than by bytes. Snapshots are handed out as shared pointers, so one evicted or dropped
 * here stays alive for any caller still holding it.
 */
#include "core/snapshots/SnapshotStore.h"

#include "core/json/JsonValue.h"
#include "core/snapshots/SnapshotError.h"

#include <algorithm>
#include <utility>

namespace ombrix {

namespace {

// An absent filter matches every snapshot; any given text, whatever it holds, is compared with
// each snapshot's target.
bool holdsTarget(const HierarchySnapshot& snapshot, const std::optional<std::string>& targetIdentifier) {
    return !targetIdentifier || canonicallyEquivalent(snapshot.targetIdentifier(), *targetIdentifier);
}

} // namespace

// Clamps the capacity to at least 1, so 0 or -5 both keep one snapshot.
SnapshotStore::SnapshotStore(std::int64_t capacity) : capacity_(std::max<std::int64_t>(capacity, 1)) {}

SnapshotStore::StoreOutcome SnapshotStore::store(std::string targetIdentifier, std::optional<std::string> label,
                                                 std::vector<ViewNode> roots,
                                                 std::chrono::system_clock::time_point capturedAt) {
    auto snapshot = std::make_shared<const HierarchySnapshot>("snapshot-" + std::to_string(nextSequenceNumber_),
                                                              std::move(targetIdentifier), std::move(label), capturedAt,
                                                              std::move(roots));
    // Advanced even when the new snapshot is evicted later, so numbers keep rising: with capacity
    // 2, the third store makes "snapshot-3" and evicts "snapshot-1".
    nextSequenceNumber_ += 1;
    snapshots_.push_back(snapshot);

    std::vector<std::string> evicted;
    // Removes from the front, so the evicted identifiers come out oldest first.
    while (std::ssize(snapshots_) > capacity_) {
        evicted.push_back(snapshots_.front()->identifier());
        snapshots_.erase(snapshots_.begin());
    }
    return StoreOutcome{std::move(snapshot), std::move(evicted)};
}

std::vector<std::shared_ptr<const HierarchySnapshot>>
SnapshotStore::allSnapshots(const std::optional<std::string>& targetIdentifier) const {
    std::vector<std::shared_ptr<const HierarchySnapshot>> matching;
    for (const auto& snapshot : snapshots_) {
        if (holdsTarget(*snapshot, targetIdentifier)) {
            matching.push_back(snapshot);
        }
    }
    return matching;
}

std::shared_ptr<const HierarchySnapshot> SnapshotStore::snapshot(std::string_view withIdentifier) const {
    for (const auto& snapshot : snapshots_) {
        if (canonicallyEquivalent(snapshot->identifier(), withIdentifier)) {
            return snapshot;
        }
    }
    // Only reached on a miss: gathers every held identifier, oldest first, for the error.
    std::vector<std::string> known;
    for (const auto& snapshot : snapshots_) {
        known.push_back(snapshot->identifier());
    }
    throw SnapshotError::notFound(withIdentifier, known);
}

bool SnapshotStore::drop(std::string_view identifier) {
    // Erases every equivalent match, not just the first, and reports whether any was removed.
    return std::erase_if(snapshots_, [&](const auto& snapshot) {
               return canonicallyEquivalent(snapshot->identifier(), identifier);
           }) > 0;
}

std::vector<std::string> SnapshotStore::dropAll(const std::optional<std::string>& targetIdentifier) {
    std::vector<std::string> dropped;
    for (const auto& snapshot : snapshots_) {
        if (holdsTarget(*snapshot, targetIdentifier)) {
            dropped.push_back(snapshot->identifier());
        }
    }
    // Uses the same predicate as the loop above, so the returned identifiers are exactly those
    // removed.
    std::erase_if(snapshots_, [&](const auto& snapshot) { return holdsTarget(*snapshot, targetIdentifier); });
    return dropped;
}

} // namespace ombrix
