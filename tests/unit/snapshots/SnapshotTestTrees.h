// Small hand-made view trees for the snapshot tests.
#pragma once

#include "core/models/InspectionModels.h"
#include "core/snapshots/HierarchySnapshot.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::testSupport {

using Texts = std::vector<std::string>;

/// A visible, opaque view whose child identifiers list its expanded children.
inline ViewNode view(std::string objectIdentifier, std::string className, std::vector<ViewNode> children = {}) {
    ViewNode node;
    node.objectIdentifier = std::move(objectIdentifier);
    node.className = std::move(className);
    node.frame = Rect{0, 0, 100, 50};
    node.alpha = 1;
    for (const ViewNode& child : children) {
        node.childObjectIdentifiers.push_back(child.objectIdentifier);
    }
    node.children = std::move(children);
    return node;
}

/// The same view with another frame.
inline ViewNode framed(ViewNode node, Rect frame) {
    node.frame = frame;
    return node;
}

/// A snapshot of target "T" made outside a store.
inline std::unique_ptr<HierarchySnapshot> snapshotOf(std::string identifier, std::vector<ViewNode> roots,
                                                     std::string targetIdentifier = "T") {
    return std::make_unique<HierarchySnapshot>(std::move(identifier), std::move(targetIdentifier), std::nullopt,
                                               std::chrono::system_clock::time_point{}, std::move(roots));
}

/// The tree of the worked example: W (a1) with V (a2, holding B a3) and L (a4).
inline std::vector<ViewNode> workedExampleBase() {
    return {view("a1", "W", {view("a2", "V", {view("a3", "B")}), view("a4", "L")})};
}

} // namespace ombrix::testSupport
