/*
 * Checks a diff request before use and answers which field classes it names. validated runs its
 * checks in a fixed order: fields present, every field known, limit in range, then tolerances. It
 * throws the first failure as a SnapshotError whose message lists the valid names, so a caller can
 * correct the request. includes is a linear search over the requested names.
 */
#include "core/snapshots/HierarchyDiffOptions.h"

#include "core/snapshots/SnapshotError.h"

#include <algorithm>

namespace ombrix {

namespace {

// Joins the names in the order of HierarchyDiffField::all, giving "structure, frames, visibility".
std::string validFieldNames() {
    std::string names;
    for (const std::string_view name : HierarchyDiffField::all) {
        if (!names.empty()) {
            names += ", ";
        }
        names += name;
    }
    return names;
}

// An exact, case-sensitive match with no trimming, so "Frames" is unknown.
bool isKnownField(const std::string& name) {
    return std::find(HierarchyDiffField::all.begin(), HierarchyDiffField::all.end(), name) !=
           HierarchyDiffField::all.end();
}

// NaN and negative numbers fail; zero, negative zero and infinity pass.
bool isUsableTolerance(double tolerance) { return tolerance >= 0; }

} // namespace

HierarchyDiffOptions HierarchyDiffOptions::validated() const {
    if (fields.empty()) {
        throw SnapshotError("diff.invalidField",
                            "No diff fields requested. Omit the parameter to compare everything, or name at least "
                            "one of: " +
                                validFieldNames() + ".");
    }
    // Only the first unknown name in request order is reported, and repeats of known names pass.
    const auto unknown = std::find_if_not(fields.begin(), fields.end(), isKnownField);
    if (unknown != fields.end()) {
        throw SnapshotError("diff.invalidField",
                            "Unknown diff field '" + *unknown + "'. Valid values: " + validFieldNames() + ".");
    }
    // The range is inclusive, so 1 and 1000 pass while 0 and 1001 throw.
    if (!limitRange.contains(limitPerCategory)) {
        throw SnapshotError("diff.invalidLimit",
                            "limitPerCategory must be between " + std::to_string(limitRange.lowest) + " and " +
                                std::to_string(limitRange.highest) + "; got " + std::to_string(limitPerCategory) + ".");
    }
    if (!isUsableTolerance(frameTolerance) || !isUsableTolerance(alphaTolerance)) {
        throw SnapshotError("diff.invalidTolerance", "Tolerances must be zero or positive.");
    }
    // The copy keeps the fields as asked, with repeats and order unchanged.
    return *this;
}

bool HierarchyDiffOptions::includes(std::string_view field) const {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

} // namespace ombrix
