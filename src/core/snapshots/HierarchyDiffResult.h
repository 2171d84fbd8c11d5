// What a diff answers: added and removed subtrees (by their tops), rebuilt
// views, surviving views with changed fields, and counts. Plain described
// records, so the generic record coder writes them as the tool's result.
#pragma once

#include "core/json/JsonValue.h"
#include "core/models/InspectionModels.h"

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// The top of an added (head) or removed (base) subtree, as its snapshot holds it.
struct SnapshotNodeSummary {
    std::string objectIdentifier;
    std::string className;
    std::string pathDescription;
    std::string structuralPath;
    Rect frame;
    bool isHidden = false;
    double alpha = 0;
    /// Counted from the tree's roots, also in a scoped diff.
    std::int64_t depth = 0;
    /// Absent for a root (and then not written).
    std::optional<std::string> parentObjectIdentifier;
    /// How much came or went with this view.
    std::int64_t subtreeNodeCount = 0;

    friend bool operator==(const SnapshotNodeSummary&, const SnapshotNodeSummary&) = default;
};
BOOST_DESCRIBE_STRUCT(SnapshotNodeSummary, (),
                      (objectIdentifier, className, pathDescription, structuralPath, frame, isHidden, alpha, depth,
                       parentObjectIdentifier, subtreeNodeCount))

/// One field of one view that differs; both readings are always written, null included.
struct SnapshotFieldChange {
    /// "frame", "isHidden", "alpha", "parentObjectIdentifier" or "siblingIndex".
    std::string field;
    JsonValue before;
    JsonValue after;

    friend bool operator==(const SnapshotFieldChange&, const SnapshotFieldChange&) = default;
};
BOOST_DESCRIBE_STRUCT(SnapshotFieldChange, (), (field, before, after))

/// A view present in both snapshots with at least one change.
struct ChangedSnapshotNode {
    std::string objectIdentifier;
    /// As in the head snapshot.
    std::string className;
    std::string pathDescription;
    std::vector<SnapshotFieldChange> changes;

    friend bool operator==(const ChangedSnapshotNode&, const ChangedSnapshotNode&) = default;
};
BOOST_DESCRIBE_STRUCT(ChangedSnapshotNode, (), (objectIdentifier, className, pathDescription, changes))

/// A vanished view and the new object that took its structural place.
struct ReplacedSnapshotNode {
    std::string structuralPath;
    /// The new view's.
    std::string className;
    std::string pathDescription;
    std::string baseObjectIdentifier;
    std::string headObjectIdentifier;
    /// The new view's subtree count in the head snapshot.
    std::int64_t subtreeNodeCount = 0;
    /// From the vanished view to the new one; may be empty.
    std::vector<SnapshotFieldChange> changes;

    friend bool operator==(const ReplacedSnapshotNode&, const ReplacedSnapshotNode&) = default;
};
BOOST_DESCRIBE_STRUCT(ReplacedSnapshotNode, (),
                      (structuralPath, className, pathDescription, baseObjectIdentifier, headObjectIdentifier,
                       subtreeNodeCount, changes))

/// The answer to one diff. Each list holds at most the limit; its total counts
/// everything found, and its flag says whether entries were cut off.
struct HierarchyDiffResult {
    std::string baseSnapshotIdentifier;
    std::string headSnapshotIdentifier;
    std::string targetIdentifier;
    /// Absent (and not written) when the whole trees were compared.
    std::optional<std::string> scopeObjectIdentifier;
    /// The requested field classes, repeats and order kept.
    std::vector<std::string> comparedFields;
    std::int64_t baseNodeCount = 0;
    std::int64_t headNodeCount = 0;
    std::int64_t survivingNodeCount = 0;
    std::int64_t unchangedNodeCount = 0;
    std::vector<SnapshotNodeSummary> added;
    std::int64_t addedTotalCount = 0;
    bool addedTruncated = false;
    std::vector<SnapshotNodeSummary> removed;
    std::int64_t removedTotalCount = 0;
    bool removedTruncated = false;
    std::vector<ReplacedSnapshotNode> replaced;
    std::int64_t replacedTotalCount = 0;
    bool replacedTruncated = false;
    std::vector<ChangedSnapshotNode> changed;
    std::int64_t changedTotalCount = 0;
    bool changedTruncated = false;
    bool hasAnyChange = false;
    /// Identifiers met more than once in either tree, sorted, repeats kept.
    std::vector<std::string> malformedObjectIdentifiers;

    friend bool operator==(const HierarchyDiffResult&, const HierarchyDiffResult&) = default;
};
BOOST_DESCRIBE_STRUCT(HierarchyDiffResult, (),
                      (baseSnapshotIdentifier, headSnapshotIdentifier, targetIdentifier, scopeObjectIdentifier,
                       comparedFields, baseNodeCount, headNodeCount, survivingNodeCount, unchangedNodeCount, added,
                       addedTotalCount, addedTruncated, removed, removedTotalCount, removedTruncated, replaced,
                       replacedTotalCount, replacedTruncated, changed, changedTotalCount, changedTruncated,
                       hasAnyChange, malformedObjectIdentifiers))

} // namespace ombrix
