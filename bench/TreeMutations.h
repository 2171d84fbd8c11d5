// Turns one synthetic view tree into the "after" tree of a diff scenario: the
// same tree, a tree with about a tenth of its views rebuilt as new objects, or a
// tree with about one view in twenty moved. Deterministic for a given seed.
#pragma once

#include "SyntheticTrees.h"

#include "core/models/InspectionModels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::bench {

namespace mutation {

/// Every view of the tree with its parent (nullptr for a root), in pre-order.
struct PlacedView {
    ViewNode* view;
    ViewNode* parent;
    std::size_t subtreeSize;
};

inline std::vector<PlacedView> placeViews(std::vector<ViewNode>& roots) {
    std::vector<PlacedView> placed;
    std::vector<std::pair<ViewNode*, ViewNode*>> pending;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(&*root, nullptr);
    while (!pending.empty()) {
        const auto [view, parent] = pending.back();
        pending.pop_back();
        placed.push_back({view, parent, 1});
        if (view->children)
            for (auto child = view->children->rbegin(); child != view->children->rend(); ++child)
                pending.emplace_back(&*child, view);
    }
    // Pre-order puts every subtree right after its root: sizes by a backward pass.
    std::vector<std::size_t> sizes(placed.size(), 1);
    for (std::size_t index = placed.size(); index-- > 0;) {
        const ViewNode* view = placed[index].view;
        std::size_t size = 1;
        if (view->children) {
            std::size_t next = index + 1;
            for (std::size_t child = 0; child < view->children->size(); ++child) {
                size += sizes[next];
                next += sizes[next];
            }
        }
        sizes[index] = size;
        placed[index].subtreeSize = size;
    }
    return placed;
}

/// A fresh identifier no synthetic tree uses ("0x7" instead of "0x6000").
inline std::string freshIdentifier(std::size_t serial) {
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "0x7";
    for (int shift = 40; shift >= 0; shift -= 4) text += digits[(serial >> static_cast<unsigned>(shift)) & 0xFU];
    return text;
}

} // namespace mutation

/// Rebuilds whole subtrees (each under 1% of the tree) as new objects, until
/// about `perMille` of all views have new identifiers. Shape, classes and frames stay.
inline void rebuildSubtrees(std::vector<ViewNode>& roots, std::size_t perMille, std::uint64_t seed) {
    std::vector<mutation::PlacedView> placed = mutation::placeViews(roots);
    const std::size_t target = placed.size() * perMille / 1000;
    const std::size_t largest = std::max<std::size_t>(placed.size() / 100, 1);
    std::vector<bool> rebuilt(placed.size(), false);
    SyntheticRandom random(seed);
    std::size_t renamed = 0;
    std::size_t serial = 0;
    for (std::size_t attempt = 0; renamed < target && attempt < placed.size() * 4; ++attempt) {
        const std::size_t top = random.below(placed.size());
        const mutation::PlacedView& candidate = placed[top];
        if (candidate.parent == nullptr || candidate.subtreeSize > largest || rebuilt[top]) continue;
        // A subtree occupies [top, top + size) in pre-order; skip any overlap.
        if (std::any_of(rebuilt.begin() + static_cast<std::ptrdiff_t>(top),
                        rebuilt.begin() + static_cast<std::ptrdiff_t>(top + candidate.subtreeSize),
                        [](bool taken) { return taken; }))
            continue;
        for (std::size_t index = top; index < top + candidate.subtreeSize; ++index) {
            rebuilt[index] = true;
            ViewNode& view = *placed[index].view;
            const std::string previous = view.objectIdentifier;
            view.objectIdentifier = mutation::freshIdentifier(serial++);
            // The parent lists its children by identifier too.
            for (std::string& listed : placed[index].parent->childObjectIdentifiers)
                if (listed == previous) listed = view.objectIdentifier;
        }
        renamed += candidate.subtreeSize;
    }
}

/// Moves about `perMille` of all views 10 points to the right.
inline void moveFrames(std::vector<ViewNode>& roots, std::size_t perMille, std::uint64_t seed) {
    SyntheticRandom random(seed);
    for (const mutation::PlacedView& placed : mutation::placeViews(roots))
        if (random.chance(perMille)) placed.view->frame.x += 10;
}

} // namespace ombrix::bench
