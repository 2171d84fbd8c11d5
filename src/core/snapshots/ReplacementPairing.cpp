#include "core/snapshots/ReplacementPairing.h"

#include "core/snapshots/CanonicalText.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <functional>
#include <string>

namespace ombrix {

namespace {

// Paths are matched as Unicode text, like identifiers.
std::string pathKey(std::string path) {
    return isAsciiText(path) ? std::move(path) : canonicalComposedForm(path);
}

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

    // Paths are built only here, for tops: a few views, not the whole tree.
    boost::unordered_flat_map<std::string, NodePosition, std::hash<std::string>> addedByPath;
    addedByPath.reserve(addedTops.size());
    for (const NodePosition added : addedTops) {
        addedByPath.insert_or_assign(pathKey(head.structuralPathAt(added)), added);
    }

    std::vector<bool> taken(static_cast<std::size_t>(head.nodeCount()), false);
    for (const NodePosition removed : removedTops) {
        const auto found = addedByPath.find(pathKey(base.structuralPathAt(removed)));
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
