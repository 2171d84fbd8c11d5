// The index walks with a stack of its own; here it must agree, on many random
// trees full of repeats, unexpanded views and odd class names, with the plain
// recursive walk written straight from the definition.
#include "core/snapshots/SnapshotNodeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ombrix {
namespace {

// Recursive restatement of the index: a depth-first preorder walk in which the first view carrying
// an identifier wins, and every later view with that identifier is recorded as a duplicate and
// skipped together with everything below it.
struct ReferenceIndex {
    std::map<std::string, SnapshotNode> nodesByObjectIdentifier;
    std::vector<std::string> objectIdentifiersInDocumentOrder;
    std::vector<std::string> rootObjectIdentifiers;
    std::vector<std::string> duplicatedObjectIdentifiers;
    std::int64_t unexpandedNodeCount = 0;
    // Identifiers already walked; a failed insert here is what marks a repeat.
    std::set<std::string> seen;

    explicit ReferenceIndex(const std::vector<ViewNode>& roots) {
        for (std::size_t i = 0; i < roots.size(); ++i) {
            visit(roots[i], std::nullopt, static_cast<std::int64_t>(i), 0, "", "");
        }
        // Filled from every root after the walk, so a repeated root appears here as often as it
        // occurs in the input.
        for (const ViewNode& root : roots) {
            rootObjectIdentifiers.push_back(root.objectIdentifier);
        }
    }

    // Returns how many nodes were indexed in this view's subtree, or 0 for a repeat, so a parent
    // counts only children that were actually indexed; siblingIndex is the position among the
    // parent's expanded children and still counts skipped repeats.
    std::int64_t visit(const ViewNode& view, const std::optional<std::string>& parent, std::int64_t siblingIndex,
                       std::int64_t depth, const std::string& parentStructuralPath,
                       const std::string& parentPathDescription) {
        if (!seen.insert(view.objectIdentifier).second) {
            duplicatedObjectIdentifiers.push_back(view.objectIdentifier);
            return 0;
        }
        // An empty parent path means a root, which gets no leading slash; the sibling index is
        // appended even to an empty class name, so a root with class "" at index 0 gets "[0]" and
        // its child V at index 0 gets "[0]/V[0]".
        std::string structuralPath =
            parentStructuralPath.empty() ? view.className : parentStructuralPath + "/" + view.className;
        structuralPath += "[" + std::to_string(siblingIndex) + "]";
        // Unlike the structural path, a description whose parent description is empty starts
        // afresh, so an empty-named root contributes nothing to its children's descriptions.
        const std::string pathDescription =
            parentPathDescription.empty() ? view.className : parentPathDescription + " > " + view.className;
        const std::vector<ViewNode> none;
        const std::vector<ViewNode>& children = view.children ? *view.children : none;
        // Unexpanded means listed children but no expanded ones, whether the optional is absent or
        // holds an empty vector; a view that expands fewer children than it lists does not count.
        const bool unexpanded = children.empty() && !view.childObjectIdentifiers.empty();
        if (unexpanded) {
            unexpandedNodeCount += 1;
        }
        // Pushed before the children are walked, which gives preorder.
        objectIdentifiersInDocumentOrder.push_back(view.objectIdentifier);
        std::int64_t count = 1;
        for (std::size_t j = 0; j < children.size(); ++j) {
            count += visit(children[j], view.objectIdentifier, static_cast<std::int64_t>(j), depth + 1, structuralPath,
                           pathDescription);
        }
        // Stored only after the children return, because subtreeNodeCount needs their totals; the
        // identifier was claimed in seen beforehand, so this entry is never overwritten.
        nodesByObjectIdentifier[view.objectIdentifier] = SnapshotNode{view.objectIdentifier,
                                                                      view.className,
                                                                      view.frame,
                                                                      view.isHidden,
                                                                      view.alpha,
                                                                      view.representsKeyWindow,
                                                                      parent,
                                                                      siblingIndex,
                                                                      depth,
                                                                      structuralPath,
                                                                      pathDescription,
                                                                      count,
                                                                      view.childObjectIdentifiers,
                                                                      unexpanded};
        return count;
    }

    // Follows the childObjectIdentifiers lists rather than the expanded children, so it can reach
    // nodes outside the walked subtree; it skips identifiers that were never indexed and emits
    // each identifier once, and an unknown start yields an empty list.
    std::vector<std::string> subtreeObjectIdentifiers(const std::string& rootedAt) const {
        std::vector<std::string> result;
        if (!nodesByObjectIdentifier.contains(rootedAt)) {
            return result;
        }
        std::vector<std::string> stack{rootedAt};
        std::set<std::string> emitted;
        while (!stack.empty()) {
            const std::string top = stack.back();
            stack.pop_back();
            const auto entry = nodesByObjectIdentifier.find(top);
            if (entry == nodesByObjectIdentifier.end() || !emitted.insert(top).second) {
                continue;
            }
            result.push_back(top);
            const auto& children = entry->second.childObjectIdentifiers;
            // Pushed in reverse so the first listed child is popped next, giving preorder over the
            // lists.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        return result;
    }
};

// Random trees: identifiers drawn from a small pool (so repeats happen at every
// level), class names that are empty or look like path syntax, children
// sometimes unexpanded, child lists sometimes pointing anywhere.
class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : random_(seed) {}

    std::vector<ViewNode> roots() {
        // pick is inclusive, so identifiers come from a pool of 6 to 66 values, the budget of
        // non-root nodes runs from 1 to 121, and there are 0 to 4 roots.
        pool_ = 5 + pick(60);
        budget_ = 1 + pick(120);
        std::vector<ViewNode> roots;
        const std::size_t count = pick(4);
        for (std::size_t i = 0; i < count; ++i) {
            roots.push_back(node(0));
        }
        return roots;
    }

private:
    // Inclusive on both ends: pick(1) is a coin flip and pick(9) has ten outcomes.
    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random_); }

    std::string identifier() { return "0x" + std::to_string(pick(pool_)); }

    ViewNode node(int depth) {
        static const char* const classNames[] = {"UIView", "", "A/B[1]", "X > Y", "UILabel", "[0]"};
        ViewNode view;
        view.objectIdentifier = identifier();
        // pick(5) reaches each of the six names.
        view.className = classNames[pick(5)];
        view.frame = Rect{static_cast<double>(pick(9)), 0, 10, 10};
        view.isHidden = pick(1) == 1;
        view.alpha = 1;
        // Shape 0, one draw in ten, makes a leaf that lists two children but expands none; shape 1
        // appends a listed identifier with no expanded counterpart; shape 2 reverses the list so
        // it disagrees with the expansion order.
        const std::size_t shape = pick(9);
        if (shape == 0) {
            view.childObjectIdentifiers = {identifier(), identifier()}; // listed, not expanded
            if (pick(1) == 0) {
                view.children.emplace();
            }
            return view;
        }
        view.children.emplace();
        // Depth and the shared budget both bound the tree; each expanded child spends one unit of
        // budget.
        const std::size_t childCount = depth < 8 && budget_ > 0 ? pick(4) : 0;
        for (std::size_t i = 0; i < childCount && budget_ > 0; ++i) {
            --budget_;
            view.children->push_back(node(depth + 1));
            view.childObjectIdentifiers.push_back(view.children->back().objectIdentifier);
        }
        if (shape == 1) {
            view.childObjectIdentifiers.push_back(identifier()); // may name an ancestor or nobody
        }
        if (shape == 2) {
            std::reverse(view.childObjectIdentifiers.begin(), view.childObjectIdentifiers.end());
        }
        return view;
    }

    std::mt19937 random_;
    std::size_t pool_ = 0;
    std::size_t budget_ = 0;
};

// Over 400 fixed seeds, every query of the index must equal the reference, and the seed is
// attached to any failure.
TEST(SnapshotNodeIndexReference, AgreesWithTheRecursiveWalkOnRandomTrees) {
    std::size_t repeatsSeen = 0;
    std::size_t unexpandedSeen = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        RandomTrees trees(seed);
        const std::vector<ViewNode> roots = trees.roots();
        const ReferenceIndex expected(roots);
        const SnapshotNodeIndex index(roots);
        SCOPED_TRACE("seed " + std::to_string(seed));

        ASSERT_EQ(index.objectIdentifiersInDocumentOrder(), expected.objectIdentifiersInDocumentOrder);
        // The map holds one entry per distinct indexed identifier, which is what nodeCount must
        // match.
        ASSERT_EQ(index.nodeCount(), std::ssize(expected.nodesByObjectIdentifier));
        ASSERT_EQ(index.rootObjectIdentifiers(), expected.rootObjectIdentifiers);
        ASSERT_EQ(index.duplicatedObjectIdentifiers(), expected.duplicatedObjectIdentifiers);
        ASSERT_EQ(index.unexpandedNodeCount(), expected.unexpandedNodeCount);
        for (const auto& [identifier, node] : expected.nodesByObjectIdentifier) {
            ASSERT_EQ(index.node(identifier), node) << identifier;
            ASSERT_EQ(index.subtreeObjectIdentifiers(identifier), expected.subtreeObjectIdentifiers(identifier))
                << identifier;
        }
        // Totals across all seeds feed the coverage checks below.
        repeatsSeen += expected.duplicatedObjectIdentifiers.size();
        unexpandedSeen += static_cast<std::size_t>(expected.unexpandedNodeCount);
    }
    // The generator must actually produce the cases the walk order matters for.
    EXPECT_GT(repeatsSeen, 100U);
    EXPECT_GT(unexpandedSeen, 100U);
}

} // namespace
} // namespace ombrix
