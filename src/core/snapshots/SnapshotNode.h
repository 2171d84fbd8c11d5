// One indexed view of a snapshot, flattened out of the tree. The index keeps a
// compact record per view and builds these values only when asked for one.
#pragma once

#include "core/models/InspectionModels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// A view placed in its tree: the `ViewNode`'s own fields (without `nodeKind`
/// and expanded children) plus where it sits and how much lies below it.
struct SnapshotNode {
    std::string objectIdentifier;
    std::string className;
    Rect frame;
    bool isHidden = false;
    double alpha = 0;
    bool representsKeyWindow = false;
    /// The view whose expanded children hold this one; absent for a root.
    std::optional<std::string> parentObjectIdentifier;
    /// Position among the parent's expanded children (repeats counted), or among the roots.
    std::int64_t siblingIndex = 0;
    std::int64_t depth = 0;
    /// Class names with sibling positions from the root down, e.g. "W[0]/V[0]/B[0]".
    std::string structuralPath;
    /// Class names from the root down joined by " > ", e.g. "W > V > B".
    std::string pathDescription;
    /// This view plus every view indexed below it.
    std::int64_t subtreeNodeCount = 0;
    /// The host's child list, unchanged (may name children never expanded or indexed).
    std::vector<std::string> childObjectIdentifiers;
    /// The host listed children but expanded none of them.
    bool hasUnexpandedChildren = false;

    friend bool operator==(const SnapshotNode&, const SnapshotNode&) = default;
};

} // namespace ombrix
