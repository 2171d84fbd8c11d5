// Which fields of one view differ between two snapshots, by the requested
// classes of change and tolerances. The diff asks first only whether anything
// differs (for every surviving view) and builds the change records with their
// JSON readings only for the entries it returns.
#pragma once

#include "core/json/JsonValue.h"
#include "core/models/InspectionModels.h"
#include "core/snapshots/HierarchyDiffOptions.h"
#include "core/snapshots/HierarchyDiffResult.h"
#include "core/snapshots/SnapshotNodeIndex.h"

#include <cstdint>
#include <vector>

namespace ombrix {

/// A frame as the JSON object {"x","y","width","height"}, each a double.
[[nodiscard]] JsonValue frameJsonValue(const Rect& frame);

/// Compares one view's base reading with its head reading (or a vanished view
/// with the new one that took its place).
class FieldComparison {
public:
    /// Takes the classes and tolerances of validated options.
    explicit FieldComparison(const HierarchyDiffOptions& options);

    /// Bits of the fields that differ, in report order; 0 when nothing does.
    [[nodiscard]] std::uint8_t changedFields(const SnapshotNodeIndex& base, NodePosition basePosition,
                                             const SnapshotNodeIndex& head, NodePosition headPosition) const;

    /// The changes in the order frame, isHidden, alpha, parentObjectIdentifier,
    /// siblingIndex; at most one entry each.
    [[nodiscard]] std::vector<SnapshotFieldChange> fieldChanges(const SnapshotNodeIndex& base,
                                                                NodePosition basePosition,
                                                                const SnapshotNodeIndex& head,
                                                                NodePosition headPosition) const;

private:
    bool comparesStructure_;
    bool comparesFrames_;
    bool comparesVisibility_;
    double frameTolerance_;
    double alphaTolerance_;
};

} // namespace ombrix
