#include "core/snapshots/SnapshotNodeIndex.h"

#include "core/snapshots/CanonicalText.h"

#include <algorithm>

namespace ombrix {

namespace {

// The expanded children of a view; an absent list and an empty one are alike.
const std::vector<ViewNode>* expandedChildren(const ViewNode& view) {
    return view.children && !view.children->empty() ? &*view.children : nullptr;
}

// Counts and positions fit 32 bits: four billion views would need far more
// memory than any tree the host can send.
std::uint32_t narrow(std::size_t value) { return static_cast<std::uint32_t>(value); }

std::size_t decimalLength(std::uint32_t value) {
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) {
        digits += 1;
    }
    return digits;
}

} // namespace

SnapshotNodeIndex::SnapshotNodeIndex(const std::vector<ViewNode>& roots) {
    rootObjectIdentifiers_.reserve(roots.size());
    for (const ViewNode& root : roots) {
        rootObjectIdentifiers_.push_back(root.objectIdentifier);
    }

    // The walk a recursive pre-order visit would make, with the open views on a
    // stack of our own: a view is entered (and numbered) before its children, and
    // its subtree count is added to its parent's when its last child is done.
    std::vector<OpenNode> open;
    for (std::size_t rootIndex = 0; rootIndex < roots.size(); ++rootIndex) {
        enter(roots[rootIndex], noNodePosition, rootIndex, 0, open);
        while (!open.empty()) {
            const OpenNode top = open.back();
            const IndexedNode& record = nodes_[top.position];
            const std::vector<ViewNode>* children = expandedChildren(*record.view);
            if (children != nullptr && top.nextChild < children->size()) {
                open.back().nextChild += 1;
                enter((*children)[top.nextChild], top.position, top.nextChild, record.depth + 1, open);
                continue;
            }
            open.pop_back();
            if (record.parent != noNodePosition) {
                nodes_[record.parent].subtreeNodeCount += record.subtreeNodeCount;
            }
        }
    }
    nodes_.shrink_to_fit();
}

void SnapshotNodeIndex::enter(const ViewNode& view, NodePosition parent, std::size_t siblingIndex, std::uint32_t depth,
                              std::vector<OpenNode>& open) {
    const auto position = narrow(nodes_.size());
    const auto [entry, inserted] = positions_.try_emplace(mapKeyFor(view.objectIdentifier), position);
    if (!inserted) {
        duplicatedObjectIdentifiers_.push_back(view.objectIdentifier);
        return;
    }
    const bool unexpanded = expandedChildren(view) == nullptr && !view.childObjectIdentifiers.empty();
    if (unexpanded) {
        unexpandedNodeCount_ += 1;
    }
    nodes_.push_back(IndexedNode{&view, parent, narrow(siblingIndex), depth, 1, unexpanded});
    open.push_back(OpenNode{position, 0});
}

std::string_view SnapshotNodeIndex::mapKeyFor(const std::string& objectIdentifier) {
    if (isAsciiText(objectIdentifier)) {
        return objectIdentifier;
    }
    std::string canonical = canonicalComposedForm(objectIdentifier);
    if (canonical == objectIdentifier) {
        return objectIdentifier;
    }
    return canonicalKeys_.emplace_back(std::move(canonical));
}

std::optional<NodePosition> SnapshotNodeIndex::positionOf(std::string_view objectIdentifier) const {
    const auto entry = isAsciiText(objectIdentifier) ? positions_.find(objectIdentifier)
                                                     : positions_.find(canonicalComposedForm(objectIdentifier));
    if (entry == positions_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::optional<SnapshotNode> SnapshotNodeIndex::node(std::string_view objectIdentifier) const {
    const auto position = positionOf(objectIdentifier);
    if (!position) {
        return std::nullopt;
    }
    return nodeAt(*position);
}

std::vector<std::string> SnapshotNodeIndex::objectIdentifiersInDocumentOrder() const {
    std::vector<std::string> identifiers;
    identifiers.reserve(nodes_.size());
    for (const IndexedNode& record : nodes_) {
        identifiers.push_back(record.view->objectIdentifier);
    }
    return identifiers;
}

std::vector<std::string> SnapshotNodeIndex::subtreeObjectIdentifiers(std::string_view rootedAt) const {
    std::vector<std::string> identifiers;
    if (const auto root = positionOf(rootedAt)) {
        for (const NodePosition position : subtreePositions(*root)) {
            identifiers.push_back(objectIdentifierAt(position));
        }
    }
    return identifiers;
}

std::vector<NodePosition> SnapshotNodeIndex::subtreePositions(NodePosition root) const {
    std::vector<NodePosition> result;
    std::vector<bool> emitted(nodes_.size(), false);
    std::vector<NodePosition> pending{root};
    while (!pending.empty()) {
        const NodePosition position = pending.back();
        pending.pop_back();
        if (emitted[position]) {
            continue;
        }
        emitted[position] = true;
        result.push_back(position);
        // Reverse order, so the first child is taken next. Identifiers without an
        // entry would be passed over when taken; leaving them out is the same.
        const std::vector<std::string>& children = nodes_[position].view->childObjectIdentifiers;
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (const auto childPosition = positionOf(*child)) {
                pending.push_back(*childPosition);
            }
        }
    }
    return result;
}

std::vector<NodePosition> SnapshotNodeIndex::chainFromRoot(NodePosition position) const {
    std::vector<NodePosition> chain;
    chain.reserve(nodes_[position].depth + std::size_t{1});
    for (NodePosition step = position; step != noNodePosition; step = nodes_[step].parent) {
        chain.push_back(step);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::string SnapshotNodeIndex::structuralPathAt(NodePosition position) const {
    const std::vector<NodePosition> chain = chainFromRoot(position);
    // Deep paths of long class names run to megabytes: made in one allocation.
    std::size_t length = 0;
    for (const NodePosition step : chain) {
        length += nodes_[step].view->className.size() + decimalLength(nodes_[step].siblingIndex) + 3;
    }
    std::string path;
    path.reserve(length);
    for (const NodePosition step : chain) {
        // Every path ends in "]", so only a root starts from the bare class name.
        if (!path.empty()) {
            path += '/';
        }
        path += nodes_[step].view->className;
        path += '[';
        path += std::to_string(nodes_[step].siblingIndex);
        path += ']';
    }
    return path;
}

std::string SnapshotNodeIndex::pathDescriptionAt(NodePosition position) const {
    const std::vector<NodePosition> chain = chainFromRoot(position);
    std::size_t length = 0;
    for (const NodePosition step : chain) {
        length += nodes_[step].view->className.size() + 3;
    }
    std::string description;
    description.reserve(length);
    for (const NodePosition step : chain) {
        // An empty description so far (a root, or ancestors with empty class
        // names) takes the class name alone.
        if (!description.empty()) {
            description += " > ";
        }
        description += nodes_[step].view->className;
    }
    return description;
}

SnapshotNode SnapshotNodeIndex::nodeAt(NodePosition position) const {
    const IndexedNode& record = nodes_[position];
    const ViewNode& view = *record.view;
    SnapshotNode node;
    node.objectIdentifier = view.objectIdentifier;
    node.className = view.className;
    node.frame = view.frame;
    node.isHidden = view.isHidden;
    node.alpha = view.alpha;
    node.representsKeyWindow = view.representsKeyWindow;
    if (record.parent != noNodePosition) {
        node.parentObjectIdentifier = objectIdentifierAt(record.parent);
    }
    node.siblingIndex = record.siblingIndex;
    node.depth = record.depth;
    node.structuralPath = structuralPathAt(position);
    node.pathDescription = pathDescriptionAt(position);
    node.subtreeNodeCount = record.subtreeNodeCount;
    node.childObjectIdentifiers = view.childObjectIdentifiers;
    node.hasUnexpandedChildren = record.hasUnexpandedChildren;
    return node;
}

bool operator==(const SnapshotNodeIndex& a, const SnapshotNodeIndex& b) {
    if (a.nodes_.size() != b.nodes_.size() || a.rootObjectIdentifiers_ != b.rootObjectIdentifiers_ ||
        a.duplicatedObjectIdentifiers_ != b.duplicatedObjectIdentifiers_ ||
        a.unexpandedNodeCount_ != b.unexpandedNodeCount_) {
        return false;
    }
    // Same document order and same records position by position means the same
    // parents and the same path texts, so whole nodes need not be built.
    for (std::size_t i = 0; i < a.nodes_.size(); ++i) {
        const auto& x = a.nodes_[i];
        const auto& y = b.nodes_[i];
        const ViewNode& u = *x.view;
        const ViewNode& v = *y.view;
        if (x.parent != y.parent || x.siblingIndex != y.siblingIndex || x.depth != y.depth ||
            x.subtreeNodeCount != y.subtreeNodeCount || x.hasUnexpandedChildren != y.hasUnexpandedChildren ||
            u.objectIdentifier != v.objectIdentifier || u.className != v.className || !(u.frame == v.frame) ||
            u.isHidden != v.isHidden || !(u.alpha == v.alpha) || u.representsKeyWindow != v.representsKeyWindow ||
            u.childObjectIdentifiers != v.childObjectIdentifiers) {
            return false;
        }
    }
    return true;
}

} // namespace ombrix
