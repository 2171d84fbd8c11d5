// Realistic view trees for benchmarks, made up on the spot. The same node count
// and seed always give the same tree, so figures from different runs and
// different benchmarks compare. The shape follows real apps: 20 to 40 levels
// deep, most views with 0 to 3 subviews, a few wide containers (tables, stacks)
// with dozens, long framework class names, and frames on a 1/3-point grid.
#pragma once

#include "core/json/JsonWriter.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::bench {

/// A small, fast, deterministic generator (SplitMix64).
class SyntheticRandom {
public:
    explicit SyntheticRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    /// Uniform in [0, bound); bound > 0.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    /// Uniform in [low, high].
    std::size_t between(std::size_t low, std::size_t high) { return low + below(high - low + 1); }
    /// True with probability perMille / 1000.
    bool chance(std::size_t perMille) { return below(1000) < perMille; }

private:
    std::uint64_t state_;
};

namespace synthetic {

inline constexpr std::array<std::string_view, 3> windowClassNames{"UIWindow", "UITextEffectsWindow",
                                                                  "UIRemoteKeyboardWindow"};

inline constexpr std::array<std::string_view, 30> viewClassNames{
    "UIView",
    "UILabel",
    "UIImageView",
    "UIButton",
    "UIButtonLabel",
    "_UISystemBackgroundView",
    "UITableViewCellContentView",
    "UITransitionView",
    "UIDropShadowView",
    "UILayoutContainerView",
    "UINavigationTransitionView",
    "UIViewControllerWrapperView",
    "_UINavigationBarContentView",
    "_UIBarBackground",
    "_UIVisualEffectBackdropView",
    "UIVisualEffectView",
    "_UIVisualEffectContentView",
    "UITabBarButton",
    "UITabBarSwappableImageView",
    "UITabBarButtonLabel",
    "_UIScrollViewScrollIndicator",
    "UITextField",
    "_UITextFieldCanvasView",
    "UIFieldEditor",
    "SwiftUI.UIHostingView<ModifiedContent<AnyView, RootModifier>>",
    "SwiftUI.UIHostingView<ModifiedContent<ModifiedContent<ContentView, _EnvironmentKeyWritingModifier<"
    "Optional<ModelContainer>>>, _PreferenceWritingModifier<PreferredColorSchemeKey>>>",
    "SwiftUI._UIGraphicsView",
    "SwiftUI.CGDrawingView",
    "SwiftUI.PlatformGroupContainer",
    "_TtC7SwiftUIP33_A34643117F00277B93DEBAB70EC0697122_UIShapeHitTestingView",
};

inline constexpr std::array<std::string_view, 5> containerClassNames{
    "UITableView", "UICollectionView", "UIStackView", "_UICollectionViewListLayoutSectionBackgroundColorDecorationView",
    "SwiftUI.UpdateCoalescingCollectionView"};

inline constexpr std::array<std::string_view, 3> cellClassNames{"UITableViewCell", "UICollectionViewListCell",
                                                                "_UIHostingCollectionViewCell"};

/// "0x6000" and eight hex digits; distinct for distinct indices under one seed
/// (multiplying by an odd number is a bijection modulo 2^32).
inline std::string objectIdentifier(std::size_t index, std::uint64_t seed) {
    const auto bits = static_cast<std::uint32_t>(index * 0x9E3779B1U + (seed & 0xFFFFFFFFU) * 0x10U);
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "0x6000";
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(bits >> static_cast<unsigned>(shift)) & 0xFU];
    return text;
}

/// A coordinate on the 1/3-point grid of a 3x screen (e.g. 44.333333333333336).
inline double gridValue(SyntheticRandom& random, double limit) {
    const auto steps = static_cast<std::size_t>(limit * 3.0);
    return steps == 0 ? 0.0 : static_cast<double>(random.below(steps + 1)) / 3.0;
}

/// The tree before it becomes nested `ViewNode`s: one entry per node.
struct DraftNode {
    std::size_t depth = 0;
    bool isWideContainer = false;
    bool isCellOfWideContainer = false;
    std::vector<std::size_t> children;
};

/// How many subviews a view gets: mostly 0 to 3, now and then a handful, and
/// rarely a wide container with dozens.
inline std::size_t drawFanOut(SyntheticRandom& random, bool& isWide) {
    const std::size_t roll = random.below(1000);
    isWide = false;
    if (roll < 380) return 0;
    if (roll < 680) return 1;
    if (roll < 830) return 2;
    if (roll < 930) return 3;
    if (roll < 985) return random.between(4, 8);
    isWide = true;
    return random.between(12, 60);
}

inline std::vector<DraftNode> draftTree(std::size_t nodeCount, std::uint64_t seed, std::vector<std::size_t>& roots) {
    SyntheticRandom random(seed ^ 0x5EED5EEDULL);
    std::vector<DraftNode> nodes;
    nodes.reserve(nodeCount);
    roots.clear();
    if (nodeCount == 0) return nodes;

    const std::size_t deepest = random.between(20, 40);
    const std::size_t rootCount = nodeCount > 1000 ? random.between(1, 3) : 1;
    std::vector<std::size_t> open; // nodes that may still get subviews
    for (std::size_t root = 0; root < rootCount; ++root) {
        roots.push_back(nodes.size());
        open.push_back(nodes.size());
        nodes.push_back({});
    }
    auto addChild = [&](std::size_t parent) {
        const std::size_t child = nodes.size();
        nodes.push_back({nodes[parent].depth + 1, false, nodes[parent].isWideContainer, {}});
        nodes[parent].children.push_back(child);
        if (nodes[child].depth < deepest) open.push_back(child);
        return child;
    };
    // One chain down from the first window guarantees the tree's full depth.
    for (std::size_t parent = roots.front(); nodes.size() < nodeCount && nodes[parent].depth < deepest;)
        parent = addChild(parent);

    while (nodes.size() < nodeCount) {
        if (open.empty()) open.push_back(random.below(nodes.size()));
        // Half the time the newest open view, which drives branches deep the
        // way nested layouts do; otherwise any open view.
        const std::size_t slot = random.chance(500) ? open.size() - 1 : random.below(open.size());
        const std::size_t parent = open[slot];
        open[slot] = open.back();
        open.pop_back();
        if (nodes[parent].depth >= deepest) continue;
        bool isWide = false;
        std::size_t fanOut = drawFanOut(random, isWide);
        nodes[parent].isWideContainer = nodes[parent].isWideContainer || isWide;
        if (nodes[parent].depth == 0 && fanOut == 0) fanOut = 1;
        for (std::size_t index = 0; index < fanOut && nodes.size() < nodeCount; ++index) addChild(parent);
    }
    return nodes;
}

inline ViewNode buildNode(const std::vector<DraftNode>& drafts, std::size_t index, const Rect& parentFrame,
                          bool isKeyWindow, std::uint64_t seed, SyntheticRandom& random) {
    const DraftNode& draft = drafts[index];
    ViewNode node;
    node.objectIdentifier = objectIdentifier(index, seed);
    if (draft.depth == 0) {
        node.className = windowClassNames[random.below(windowClassNames.size())];
        node.frame = parentFrame;
    } else {
        if (draft.isWideContainer) {
            node.className = containerClassNames[random.below(containerClassNames.size())];
        } else if (draft.isCellOfWideContainer) {
            node.className = cellClassNames[random.below(cellClassNames.size())];
        } else if (draft.children.empty() && random.chance(20)) {
            node.className = "UILayoutGuide";
            node.nodeKind = "layoutGuide";
        } else {
            node.className = viewClassNames[random.below(viewClassNames.size())];
        }
        node.frame.width = gridValue(random, parentFrame.width);
        node.frame.height = gridValue(random, parentFrame.height);
        node.frame.x = gridValue(random, parentFrame.width - node.frame.width);
        node.frame.y = gridValue(random, parentFrame.height - node.frame.height);
    }
    node.isHidden = random.chance(40);
    node.alpha = random.chance(950) ? 1.0 : (random.chance(500) ? 0.0 : 0.5);
    node.representsKeyWindow = isKeyWindow;
    node.childObjectIdentifiers.reserve(draft.children.size());
    std::vector<ViewNode> children;
    children.reserve(draft.children.size());
    for (std::size_t child : draft.children) {
        children.push_back(buildNode(drafts, child, node.frame, false, seed, random));
        node.childObjectIdentifiers.push_back(children.back().objectIdentifier);
    }
    node.children = std::move(children);
    return node;
}

} // namespace synthetic

/// The roots of a view tree of exactly `nodeCount` nodes (windows first, each
/// expanded to its leaves, whose `children` are empty lists). Node identifiers
/// are unique within one tree; the same arguments always give the same tree.
inline std::vector<ViewNode> makeSyntheticTree(std::size_t nodeCount, std::uint64_t seed) {
    std::vector<std::size_t> rootIndices;
    const std::vector<synthetic::DraftNode> drafts = synthetic::draftTree(nodeCount, seed, rootIndices);
    SyntheticRandom random(seed);
    std::vector<ViewNode> roots;
    roots.reserve(rootIndices.size());
    const Rect screen{0, 0, 393, 852};
    for (std::size_t root : rootIndices)
        roots.push_back(synthetic::buildNode(drafts, root, screen, root == rootIndices.front(), seed, random));
    return roots;
}

/// One root heading a chain of `depth` views whose class names are each
/// `nameLength` characters long (generic names, as deep SwiftUI trees have), every
/// chain view holding the next one and a leaf beside it: before it when
/// `leavesFirst` (document order then meets the shallow leaves first), else after.
/// Leaf identifiers carry `leafSerial`, so two chains that differ in it differ in
/// every leaf and nothing else: each leaf is a rebuild at a path as long as the
/// chain above it.
inline std::vector<ViewNode> makeDeepChainTree(std::size_t depth, std::size_t nameLength, std::size_t leafSerial,
                                               bool leavesFirst) {
    const auto leafAt = [&](std::size_t level) {
        ViewNode leaf;
        leaf.objectIdentifier = "0x5" + std::to_string(leafSerial) + "-" + std::to_string(level);
        leaf.className = "UILabel";
        leaf.frame = Rect{0, 0, 100, 20};
        leaf.alpha = 1;
        leaf.children.emplace();
        return leaf;
    };
    // Built from the bottom up: each level wraps the chain below it.
    std::optional<ViewNode> below;
    for (std::size_t level = depth; level-- > 0;) {
        ViewNode view;
        view.objectIdentifier = "0x4" + std::to_string(level);
        view.className = "Level" + std::to_string(level) + "<";
        while (view.className.size() < nameLength) view.className += "ModifiedContent<";
        view.className.resize(nameLength);
        view.frame = Rect{0, 0, 393, 852};
        view.alpha = 1;
        view.children.emplace();
        if (leavesFirst) view.children->push_back(leafAt(level));
        if (below) view.children->push_back(std::move(*below));
        if (!leavesFirst) view.children->push_back(leafAt(level));
        for (const ViewNode& child : *view.children) view.childObjectIdentifiers.push_back(child.objectIdentifier);
        below = std::move(view);
    }
    std::vector<ViewNode> roots;
    if (below) roots.push_back(std::move(*below));
    return roots;
}

/// The host's answer to "hierarchy.read" holding these roots, as compact JSON
/// text (a `HierarchyReadResult`, the form a response's "result" carries).
inline std::string syntheticHierarchyJson(const std::vector<ViewNode>& roots) {
    HierarchyReadResult result;
    result.roots = roots;
    return recordToJsonText(result, bridgeFrameStyle);
}

/// Number of nodes in a tree, counting expanded children only.
inline std::size_t countNodes(const std::vector<ViewNode>& roots) {
    std::size_t count = 0;
    std::vector<const ViewNode*> pending;
    for (const ViewNode& root : roots) pending.push_back(&root);
    while (!pending.empty()) {
        const ViewNode* node = pending.back();
        pending.pop_back();
        ++count;
        if (node->children)
            for (const ViewNode& child : *node->children) pending.push_back(&child);
    }
    return count;
}

/// Depth of a tree: 1 for roots without children.
inline std::size_t treeDepth(const std::vector<ViewNode>& roots) {
    std::size_t deepest = 0;
    std::vector<std::pair<const ViewNode*, std::size_t>> pending;
    for (const ViewNode& root : roots) pending.emplace_back(&root, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->children)
            for (const ViewNode& child : *node->children) pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

} // namespace ombrix::bench
