#include "core/snapshots/ReplacementPairing.h"

#include "core/snapshots/StructuralPathInterner.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <optional>

namespace ombrix {

namespace {

using PathNumber = StructuralPathInterner::PathNumber;

// The interned paths of one side's views, each made once: a view's path is its
// parent's and one step more, so a top costs only the steps above it not yet
// known, and all tops together cost at most one step per view of the side.
class SidePaths {
public:
    SidePaths(const SnapshotNodeIndex& index, StructuralPathInterner& interner)
        : index_(index), interner_(interner), known_(static_cast<std::size_t>(index.nodeCount())) {}

    PathNumber numberOf(NodePosition position) {
        unknown_.clear();
        NodePosition step = position;
        while (step != noNodePosition && !known_[step]) {
            unknown_.push_back(step);
            step = index_.parentPositionAt(step);
        }
        StructuralPathInterner::Path path =
            step == noNodePosition ? StructuralPathInterner::emptyPath() : *known_[step];
        for (auto view = unknown_.rbegin(); view != unknown_.rend(); ++view) {
            path = interner_.child(path, index_.viewNodeAt(*view).className, index_.siblingIndexAt(*view));
            known_[*view] = path;
        }
        return path.number();
    }

private:
    const SnapshotNodeIndex& index_;
    StructuralPathInterner& interner_;
    std::vector<std::optional<StructuralPathInterner::Path>> known_; // by position
    std::vector<NodePosition> unknown_; // the views between a top and its nearest known ancestor
};

} // namespace

ReplacementPairing pairReplacements(const std::vector<NodePosition>& removedTops,
                                    const std::vector<NodePosition>& addedTops, const SnapshotNodeIndex& base,
                                    const SnapshotNodeIndex& head) {
    ReplacementPairing pairing;
    if (removedTops.empty() || addedTops.empty()) {
        pairing.remainingRemoved = removedTops;
        pairing.remainingAdded = addedTops;
        return pairing;
    }

    // Paths are compared by number, never written out: a written path is as long
    // as every class name above its view.
    StructuralPathInterner interner;
    SidePaths headPaths(head, interner);
    boost::unordered_flat_map<PathNumber, NodePosition> addedByPath;
    addedByPath.reserve(addedTops.size());
    for (const NodePosition added : addedTops) {
        addedByPath.insert_or_assign(headPaths.numberOf(added), added);
    }

    SidePaths basePaths(base, interner);
    std::vector<bool> taken(static_cast<std::size_t>(head.nodeCount()), false);
    for (const NodePosition removed : removedTops) {
        const auto found = addedByPath.find(basePaths.numberOf(removed));
        if (found == addedByPath.end()) {
            pairing.remainingRemoved.push_back(removed);
            continue;
        }
        taken[found->second] = true;
        pairing.replaced.push_back(ReplacementPair{removed, found->second});
    }
    for (const NodePosition added : addedTops) {
        if (!taken[added]) {
            pairing.remainingAdded.push_back(added);
        }
    }
    return pairing;
}

} // namespace ombrix
