/*
 * Compares one base view with one head view field by field. changedFields sets one bit for each
 * differing field. It checks frames and visibility only when those classes are requested, and
 * checks parent and sibling index only for structure. fieldChanges recomputes the same bits and
 * turns each set bit into a record with before and after JSON values, in bit order. Frames and
 * alpha are compared against strict tolerances; every other field is compared exactly.
 */
#include "core/snapshots/FieldComparison.h"

#include <cmath>
#include <optional>
#include <string>

namespace ombrix {

namespace {

// One bit per field, rising in the order fieldChanges emits its records; all five bits fit in the
// uint8_t that changedFields returns.
enum ChangedField : std::uint8_t {
    frameChanged = 1U << 0U,
    isHiddenChanged = 1U << 1U,
    alphaChanged = 1U << 2U,
    parentChanged = 1U << 3U,
    siblingIndexChanged = 1U << 4U,
};

// Strictly more than the tolerance; a difference that is not a number
// (a NaN reading, or infinity minus infinity) never counts.
bool exceeds(double before, double after, double tolerance) { return std::fabs(before - after) > tolerance; }

bool framesDiffer(const Rect& before, const Rect& after, double tolerance) {
    // One coordinate beyond the tolerance marks the whole frame changed; for example, with
    // tolerance 0.5, x of 10.0 against 10.6 differs, while 10.0 against 10.5 does not.
    return exceeds(before.x, after.x, tolerance) || exceeds(before.y, after.y, tolerance) ||
           exceeds(before.width, after.width, tolerance) || exceeds(before.height, after.height, tolerance);
}

std::optional<std::string> parentIdentifier(const SnapshotNodeIndex& index, NodePosition position) {
    const NodePosition parent = index.parentPositionAt(position);
    // A root has no parent, and that is reported as JSON null.
    if (parent == noNodePosition) {
        return std::nullopt;
    }
    return index.objectIdentifierAt(parent);
}

bool parentsDiffer(const SnapshotNodeIndex& base, NodePosition basePosition, const SnapshotNodeIndex& head,
                   NodePosition headPosition) {
    const NodePosition baseParent = base.parentPositionAt(basePosition);
    const NodePosition headParent = head.parentPositionAt(headPosition);
    if (baseParent == noNodePosition || headParent == noNodePosition) {
        // If either side is a root, the parents differ unless both sides are roots.
        return baseParent != headParent;
    }
    // Parents are compared by identifier, not by position, because the two positions index
    // different snapshots; canonically equivalent spellings count as the same parent.
    return !canonicallyEquivalent(base.objectIdentifierAt(baseParent), head.objectIdentifierAt(headParent));
}

JsonValue optionalTextValue(const std::optional<std::string>& text) {
    return text ? JsonValue::string(*text) : JsonValue::null();
}

} // namespace

JsonValue frameJsonValue(const Rect& frame) {
    return JsonValue::object(std::vector<JsonObject::Member>{
        {"x", JsonValue::number(frame.x)},
        {"y", JsonValue::number(frame.y)},
        {"width", JsonValue::number(frame.width)},
        {"height", JsonValue::number(frame.height)},
    });
}

FieldComparison::FieldComparison(const HierarchyDiffOptions& options)
    : comparesStructure_(options.includes(HierarchyDiffField::structure)),
      comparesFrames_(options.includes(HierarchyDiffField::frames)),
      comparesVisibility_(options.includes(HierarchyDiffField::visibility)), frameTolerance_(options.frameTolerance),
      alphaTolerance_(options.alphaTolerance) {}

std::uint8_t FieldComparison::changedFields(const SnapshotNodeIndex& base, NodePosition basePosition,
                                            const SnapshotNodeIndex& head, NodePosition headPosition) const {
    const ViewNode& before = base.viewNodeAt(basePosition);
    const ViewNode& after = head.viewNodeAt(headPosition);
    // Built in an unsigned int and narrowed on return; the highest bit used is 16, so the
    // narrowing loses nothing.
    unsigned changed = 0;
    if (comparesFrames_ && framesDiffer(before.frame, after.frame, frameTolerance_)) {
        changed |= frameChanged;
    }
    if (comparesVisibility_) {
        if (before.isHidden != after.isHidden) {
            changed |= isHiddenChanged;
        }
        // Alpha has its own tolerance, separate from the frame tolerance, and uses the same strict
        // comparison.
        if (exceeds(before.alpha, after.alpha, alphaTolerance_)) {
            changed |= alphaChanged;
        }
    }
    if (comparesStructure_) {
        if (parentsDiffer(base, basePosition, head, headPosition)) {
            changed |= parentChanged;
        }
        // Compared exactly, so a view that keeps its parent but moves among its siblings sets this
        // bit without the parent bit.
        if (base.siblingIndexAt(basePosition) != head.siblingIndexAt(headPosition)) {
            changed |= siblingIndexChanged;
        }
    }
    return static_cast<std::uint8_t>(changed);
}

std::vector<SnapshotFieldChange> FieldComparison::fieldChanges(const SnapshotNodeIndex& base, NodePosition basePosition,
                                                               const SnapshotNodeIndex& head,
                                                               NodePosition headPosition) const {
    // The bits are recomputed here rather than passed in, so the records always match what
    // changedFields reported for the same pair.
    const unsigned changed = changedFields(base, basePosition, head, headPosition);
    const ViewNode& before = base.viewNodeAt(basePosition);
    const ViewNode& after = head.viewNodeAt(headPosition);
    std::vector<SnapshotFieldChange> changes;
    if ((changed & frameChanged) != 0) {
        changes.push_back({"frame", frameJsonValue(before.frame), frameJsonValue(after.frame)});
    }
    if ((changed & isHiddenChanged) != 0) {
        changes.push_back({"isHidden", JsonValue::boolean(before.isHidden), JsonValue::boolean(after.isHidden)});
    }
    if ((changed & alphaChanged) != 0) {
        changes.push_back({"alpha", JsonValue::number(before.alpha), JsonValue::number(after.alpha)});
    }
    if ((changed & parentChanged) != 0) {
        // Both sides report their parent identifier, or null for a root, even when only one of the
        // two sides is a root.
        changes.push_back({"parentObjectIdentifier", optionalTextValue(parentIdentifier(base, basePosition)),
                           optionalTextValue(parentIdentifier(head, headPosition))});
    }
    if ((changed & siblingIndexChanged) != 0) {
        changes.push_back({"siblingIndex", JsonValue::integer(base.siblingIndexAt(basePosition)),
                           JsonValue::integer(head.siblingIndexAt(headPosition))});
    }
    return changes;
}

} // namespace ombrix
