/*
 * Checks HierarchyDiffOptions::validated: the published field names and limit bounds, which check
 * fails first, and that valid options come back unchanged. Each row builds the options
 * positionally as scope, field names, frame tolerance, alpha tolerance and limit per category. The
 * rejection rows show the checks run in a fixed order: field names first, then the limit, then
 * both tolerances. Each failure is reported as a SnapshotError with a code and a message.
 */
#include "core/snapshots/HierarchyDiffOptions.h"
#include "core/snapshots/SnapshotError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {
namespace {

// NaN must be rejected as a tolerance, while infinity is accepted as a tolerance that no
// difference can exceed.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The three accepted names, in the order of HierarchyDiffField::all, which is also the order the
// error messages spell them in.
const std::vector<std::string> everyField{"structure", "frames", "visibility"};

// Pins the default limit of 100 and the inclusive range 1 to 1000 that the limit messages quote.
TEST(HierarchyDiffOptions, ListsTheFieldClassesInMessageOrder) {
    EXPECT_EQ(std::vector<std::string>(HierarchyDiffField::all.begin(), HierarchyDiffField::all.end()), everyField);
    EXPECT_EQ(HierarchyDiffOptions::defaultLimitPerCategory, 100);
    EXPECT_EQ(HierarchyDiffOptions::limitRange.lowest, 1);
    EXPECT_EQ(HierarchyDiffOptions::limitRange.highest, 1000);
}

// Rows that break several rules expect only the earliest check's error. The first row has an empty
// field list, limit 0 and a NaN alpha tolerance, yet it gets the field message. The "limit 0" row
// also has a frame tolerance of -1, yet it gets the limit message. Field names are matched
// exactly, with case and spaces kept, and only the first unknown name is quoted.
TEST(HierarchyDiffOptions, RejectsTheFirstFailingCheckWithItsMessage) {
    const std::string unknownTail = "'. Valid values: structure, frames, visibility.";
    const struct {
        const char* name;
        HierarchyDiffOptions options;
        const char* code;
        std::string message;
    } cases[] = {
        {"no fields, also bad limit and tolerance",
         {std::nullopt, {}, -1, nan, 0},
         "diff.invalidField",
         "No diff fields requested. Omit the parameter to compare everything, or name at least one of: structure, "
         "frames, visibility."},
        {"first unknown name only",
         {std::nullopt, {"frames", "bogus", "other"}, 0.5, 0.001, 100},
         "diff.invalidField",
         "Unknown diff field 'bogus" + unknownTail},
        {"case matters",
         {std::nullopt, {"Frames"}, 0.5, 0.001, 100},
         "diff.invalidField",
         "Unknown diff field 'Frames" + unknownTail},
        {"name kept unchanged",
         {std::nullopt, {" frames"}, 0.5, 0.001, 0},
         "diff.invalidField",
         "Unknown diff field ' frames" + unknownTail},
        {"limit 0, before tolerances",
         {std::nullopt, everyField, -1, 0.001, 0},
         "diff.invalidLimit",
         "limitPerCategory must be between 1 and 1000; got 0."},
        {"limit 1001",
         {std::nullopt, everyField, 0.5, 0.001, 1001},
         "diff.invalidLimit",
         "limitPerCategory must be between 1 and 1000; got 1001."},
        {"negative limit",
         {std::nullopt, everyField, 0.5, 0.001, -5},
         "diff.invalidLimit",
         "limitPerCategory must be between 1 and 1000; got -5."},
        {"negative frame tolerance",
         {std::nullopt, everyField, -0.001, 0.001, 100},
         "diff.invalidTolerance",
         "Tolerances must be zero or positive."},
        {"NaN frame tolerance",
         {std::nullopt, everyField, nan, 0.001, 100},
         "diff.invalidTolerance",
         "Tolerances must be zero or positive."},
        {"negative alpha tolerance",
         {std::nullopt, everyField, 0.5, -1e-9, 100},
         "diff.invalidTolerance",
         "Tolerances must be zero or positive."},
        {"NaN alpha tolerance",
         {std::nullopt, everyField, 0.5, nan, 100},
         "diff.invalidTolerance",
         "Tolerances must be zero or positive."},
    };
    // Only SnapshotError is caught, so any other exception escapes and fails the test. A row that
    // validates without throwing is recorded as a failure and the loop goes on.
    for (const auto& row : cases) {
        try {
            (void)row.options.validated();
            ADD_FAILURE() << row.name << ": accepted";
        } catch (const SnapshotError& error) {
            EXPECT_EQ(error.code(), row.code) << row.name;
            EXPECT_EQ(error.message(), row.message) << row.name;
        }
    }
}

// The limits 1 and 1000 are inclusive bounds. Zero, negative zero and infinite tolerances pass,
// and repeated field names and a scope are kept as given rather than being merged or dropped.
TEST(HierarchyDiffOptions, AcceptsBoundsAndReturnsTheOptionsUnchanged) {
    const struct {
        const char* name;
        HierarchyDiffOptions options;
    } cases[] = {
        {"limit 1", {std::nullopt, {"frames"}, 0.5, 0.001, 1}},
        {"limit 1000", {std::nullopt, {"frames"}, 0.5, 0.001, 1000}},
        {"zero tolerances", {std::nullopt, {"visibility"}, 0, 0, 100}},
        {"negative zero", {std::nullopt, {"visibility"}, -0.0, -0.0, 100}},
        {"infinite tolerances", {std::nullopt, {"structure"}, infinity, infinity, 100}},
        {"repeats and scope kept", {"0xabc", {"frames", "frames", "structure"}, 0.5, 0.001, 7}},
    };
    for (const auto& row : cases) {
        const HierarchyDiffOptions valid = row.options.validated();
        EXPECT_EQ(valid.scopeObjectIdentifier, row.options.scopeObjectIdentifier) << row.name;
        EXPECT_EQ(valid.fields, row.options.fields) << row.name;
        // -0.0 == 0.0 is true, so only the sign bit shows whether validated() kept negative zero
        // instead of turning it into +0.0.
        EXPECT_EQ(std::signbit(valid.frameTolerance), std::signbit(row.options.frameTolerance)) << row.name;
        EXPECT_EQ(valid.frameTolerance, row.options.frameTolerance) << row.name;
        EXPECT_EQ(valid.alphaTolerance, row.options.alphaTolerance) << row.name;
        EXPECT_EQ(valid.limitPerCategory, row.options.limitPerCategory) << row.name;
    }
}

} // namespace
} // namespace ombrix
