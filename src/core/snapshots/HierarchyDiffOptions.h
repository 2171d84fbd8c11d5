// What one diff request asks for: the classes of change to report, the
// tolerances below which numbers count as unchanged, a size limit per result
// list and an optional subtree to confine the comparison to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// The names of the classes of change a diff can report.
namespace HierarchyDiffField {
/// Views added, removed or rebuilt; a surviving view's new parent or position.
inline constexpr std::string_view structure = "structure";
/// A view's frame, beyond the frame tolerance.
inline constexpr std::string_view frames = "frames";
/// A view's hidden flag, and its alpha beyond the alpha tolerance.
inline constexpr std::string_view visibility = "visibility";
/// Every class, in the order the validation messages list them.
inline constexpr std::array<std::string_view, 3> all{structure, frames, visibility};
} // namespace HierarchyDiffField

/// One diff request, built with all five fields in order (no defaults);
/// `validated()` checks them.
struct HierarchyDiffOptions {
    /// An inclusive range of limits.
    struct LimitRange {
        std::int64_t lowest;
        std::int64_t highest;
        [[nodiscard]] constexpr bool contains(std::int64_t value) const { return value >= lowest && value <= highest; }
    };
    static constexpr std::int64_t defaultLimitPerCategory = 100;
    static constexpr LimitRange limitRange{1, 1000};

    /// Only this view's subtree is compared; absent: the whole trees.
    std::optional<std::string> scopeObjectIdentifier;
    /// Names of `HierarchyDiffField`, exactly as asked (repeats and order kept).
    std::vector<std::string> fields;
    /// Points a frame coordinate must move by, strictly more, to count.
    double frameTolerance;
    /// How much alpha must change, strictly more, to count.
    double alphaTolerance;
    /// The most entries kept in each of the four result lists.
    std::int64_t limitPerCategory;

    /// A copy of these options when they are valid; otherwise throws the
    /// `SnapshotError` of the first failing check (fields, limit, tolerances).
    [[nodiscard]] HierarchyDiffOptions validated() const;

    /// Whether `fields` names this class (once or more).
    [[nodiscard]] bool includes(std::string_view field) const;
};

} // namespace ombrix
