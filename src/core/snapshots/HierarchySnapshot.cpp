/*
 * Builds a snapshot by moving the tree in and indexing it once, and takes the tree apart without
 * recursion when destroyed.
 */
#include "core/snapshots/HierarchySnapshot.h"

#include <utility>

namespace ombrix {

// Members initialize in declaration order, so roots_ already holds the moved tree when index_ is
// built from it.
HierarchySnapshot::HierarchySnapshot(std::string identifier, std::string targetIdentifier,
                                     std::optional<std::string> label, std::chrono::system_clock::time_point capturedAt,
                                     std::vector<ViewNode> roots)
    : identifier_(std::move(identifier)), targetIdentifier_(std::move(targetIdentifier)), label_(std::move(label)),
      capturedAt_(capturedAt), roots_(std::move(roots)), index_(roots_) {}

// Empties roots_ before the members' own destructors run, so the vector finds nothing left to
// recurse through.
HierarchySnapshot::~HierarchySnapshot() { releaseViewTree(roots_); }

void releaseViewTree(std::vector<ViewNode>& roots) {
    std::vector<std::vector<ViewNode>> pending;
    pending.push_back(std::move(roots));
    roots.clear();
    while (!pending.empty()) {
        // Each view loses its children to pending before level dies, so pending grows on the heap
        // instead of the call stack.
        std::vector<ViewNode> level = std::move(pending.back());
        pending.pop_back();
        for (ViewNode& view : level) {
            if (view.children) {
                pending.push_back(std::move(*view.children));
                view.children.reset();
            }
        }
        // `level` now holds only childless views, destroyed without recursion.
    }
}

} // namespace ombrix
