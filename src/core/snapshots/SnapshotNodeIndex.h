// The flat index of one view tree: every view addressable by object identifier
// and placed in its tree (parent, sibling position, depth, subtree size). It is
// built once per snapshot and read by every comparison, so it is compact: one
// small record per view pointing at the `ViewNode` it came from, with the path
// texts (which grow with depth) computed from the parent chain when asked for.
#pragma once

#include "core/models/InspectionModels.h"
#include "core/snapshots/SnapshotNode.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// Where an indexed view stands in document order: 0 for the first root, then
/// pre-order (a view before its children, children and roots in list order).
using NodePosition = std::uint32_t;
/// The parent position of a root.
inline constexpr NodePosition noNodePosition = std::numeric_limits<NodePosition>::max();

/// Indexes a list of root views in one walk (with an explicit stack, so any depth
/// is safe). The first occurrence of an object identifier in walk order is
/// indexed; a later one is listed as a repeat and skipped with its whole subtree.
///
/// The index refers into the `ViewNode`s it was built from: they must outlive it
/// and stay unchanged. `HierarchySnapshot` owns both, which is how the system uses it.
/// Identifiers are matched as Unicode text (canonically equivalent spellings are one identifier).
class SnapshotNodeIndex {
public:
    explicit SnapshotNodeIndex(const std::vector<ViewNode>& roots);
    SnapshotNodeIndex(std::vector<ViewNode>&&) = delete; // would dangle at once
    SnapshotNodeIndex(const SnapshotNodeIndex&) = delete;
    SnapshotNodeIndex& operator=(const SnapshotNodeIndex&) = delete;

    // ---- The index as a whole ----

    /// Number of indexed views (repeats and everything below them not counted).
    [[nodiscard]] std::int64_t nodeCount() const { return static_cast<std::int64_t>(nodes_.size()); }
    /// Every root's identifier in roots order, repeats included, indexed or not.
    [[nodiscard]] const std::vector<std::string>& rootObjectIdentifiers() const { return rootObjectIdentifiers_; }
    /// One entry per repeated occurrence met by the walk, in walk order.
    [[nodiscard]] const std::vector<std::string>& duplicatedObjectIdentifiers() const {
        return duplicatedObjectIdentifiers_;
    }
    /// Number of indexed views whose children were listed but not expanded.
    [[nodiscard]] std::int64_t unexpandedNodeCount() const { return unexpandedNodeCount_; }

    /// The indexed view with this identifier, built on demand; absent when not indexed.
    [[nodiscard]] std::optional<SnapshotNode> node(std::string_view objectIdentifier) const;
    /// Every indexed identifier once, in document order (built on demand; for bulk
    /// work walk the positions 0 ..< nodeCount() instead).
    [[nodiscard]] std::vector<std::string> objectIdentifiersInDocumentOrder() const;
    /// The identifiers of the subtree rooted at `rootedAt`, in pre-order, following
    /// the host's child identifier lists (not the expanded children). Identifiers
    /// without an entry are passed over and none is emitted twice, so cycles end.
    /// Empty when `rootedAt` is not indexed.
    [[nodiscard]] std::vector<std::string> subtreeObjectIdentifiers(std::string_view rootedAt) const;

    /// Equal when both index the same views in the same places, with the same
    /// roots, repeats and unexpanded count.
    friend bool operator==(const SnapshotNodeIndex& a, const SnapshotNodeIndex& b);

    // ---- One view, by position ----

    /// The position of the indexed view with this identifier.
    [[nodiscard]] std::optional<NodePosition> positionOf(std::string_view objectIdentifier) const;
    [[nodiscard]] const ViewNode& viewNodeAt(NodePosition position) const { return *nodes_[position].view; }
    [[nodiscard]] const std::string& objectIdentifierAt(NodePosition position) const {
        return nodes_[position].view->objectIdentifier;
    }
    /// The parent's position, or `noNodePosition` for a root.
    [[nodiscard]] NodePosition parentPositionAt(NodePosition position) const { return nodes_[position].parent; }
    [[nodiscard]] std::int64_t siblingIndexAt(NodePosition position) const { return nodes_[position].siblingIndex; }
    [[nodiscard]] std::int64_t depthAt(NodePosition position) const { return nodes_[position].depth; }
    [[nodiscard]] std::int64_t subtreeNodeCountAt(NodePosition position) const {
        return nodes_[position].subtreeNodeCount;
    }
    /// Class names with sibling positions from the root down ("W[0]/V[0]"); class
    /// names are inserted unescaped. Linear in the depth.
    [[nodiscard]] std::string structuralPathAt(NodePosition position) const;
    /// Class names from the root down joined by " > ". Linear in the depth.
    [[nodiscard]] std::string pathDescriptionAt(NodePosition position) const;
    /// The whole `SnapshotNode` of the view at this position.
    [[nodiscard]] SnapshotNode nodeAt(NodePosition position) const;
    /// Positions of the subtree rooted at `root`, as `subtreeObjectIdentifiers`.
    [[nodiscard]] std::vector<NodePosition> subtreePositions(NodePosition root) const;

private:
    // What the index keeps per view: 32 bytes, whatever the depth.
    struct IndexedNode {
        const ViewNode* view;
        NodePosition parent;
        std::uint32_t siblingIndex;
        std::uint32_t depth;
        std::uint32_t subtreeNodeCount;
        bool hasUnexpandedChildren;
    };
    // One view whose children the walk is going through.
    struct OpenNode {
        NodePosition position;
        std::uint32_t nextChild;
    };

    void enter(const ViewNode& view, NodePosition parent, std::size_t siblingIndex, std::uint32_t depth,
               std::vector<OpenNode>& open);
    std::string_view mapKeyFor(const std::string& objectIdentifier);
    std::vector<NodePosition> chainFromRoot(NodePosition position) const;

    std::vector<IndexedNode> nodes_; // in document order
    boost::unordered_flat_map<std::string_view, NodePosition, std::hash<std::string_view>> positions_;
    // Canonical forms of the rare identifiers whose spelling is not canonical;
    // map keys point into them (a deque never moves its elements).
    std::deque<std::string> canonicalKeys_;
    std::vector<std::string> rootObjectIdentifiers_;
    std::vector<std::string> duplicatedObjectIdentifiers_;
    std::int64_t unexpandedNodeCount_ = 0;
};

} // namespace ombrix
