// Snapshots and the diff engine, which the stdin target cannot reach without a
// host. The input is two or three lines: a base and a head view tree (as the
// host's "hierarchy.read" result) and, optionally, the diff options. Checked:
//   - indexing and comparing never fail but with `SnapshotError`;
//   - each result list holds min(total, limit) entries, flagged truncated
//     exactly when the total exceeds the limit; the counts agree;
//   - added views are only in the head, removed ones only in the base,
//     changed ones in both (unscoped);
//   - a tree compared with a second snapshot of itself shows no change;
//   - swapping the sides keeps the surviving views, and without repeated
//     identifiers also the changed ones;
//   - the result is written and read back as the same JSON.
#include "FuzzSupport.h"

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/HierarchyDiffOptions.h"
#include "core/snapshots/HierarchySnapshot.h"
#include "core/snapshots/SnapshotError.h"

#include <boost/describe/class.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ombrix;
using fuzzing::fail;

// The options line; what it leaves out takes the tool's defaults.
struct DiffRequest {
    // When set, the diff is limited to this view's subtree. When absent, the whole tree is
    // compared and `checkSides` applies its checks.
    std::optional<std::string> scopeObjectIdentifier;
    // When absent, every field in `HierarchyDiffField::all` is compared. A list given in the
    // input, even an empty one, is passed on as it is.
    std::optional<std::vector<std::string>> fields;
    // Absent tolerances become 0.5 for frames and 0.001 for alpha in `optionsFrom`.
    std::optional<double> frameTolerance;
    std::optional<double> alphaTolerance;
    // This field is signed, so whatever limit the input holds is passed on unchanged.
    std::optional<std::int64_t> limitPerCategory;
};
// The description lets `decodeRecordFromJson<DiffRequest>` read the options line by member name.
BOOST_DESCRIBE_STRUCT(DiffRequest, (),
                      (scopeObjectIdentifier, fields, frameTolerance, alphaTolerance, limitPerCategory))

HierarchyDiffOptions optionsFrom(const DiffRequest& request) {
    // Each absent member takes its default. This means "{}", the options text used when the input
    // has no third line, gives the tool's default options.
    return HierarchyDiffOptions{request.scopeObjectIdentifier,
                                request.fields.value_or(std::vector<std::string>(HierarchyDiffField::all.begin(),
                                                                                 HierarchyDiffField::all.end())),
                                request.frameTolerance.value_or(0.5), request.alphaTolerance.value_or(0.001),
                                request.limitPerCategory.value_or(HierarchyDiffOptions::defaultLimitPerCategory)};
}

// All snapshots share the target "target", no third value and the clock's epoch. They differ only
// in identifier and roots.
std::unique_ptr<HierarchySnapshot> snapshotOf(std::string identifier, std::vector<ViewNode> roots) {
    return std::make_unique<HierarchySnapshot>(std::move(identifier), "target", std::nullopt,
                                               std::chrono::system_clock::time_point{}, std::move(roots));
}

// Any exception other than `SnapshotError` escapes and aborts the run. That is how the target
// checks that comparing fails only with this error.
std::optional<HierarchyDiffResult> compareOrNothing(const HierarchySnapshot& base, const HierarchySnapshot& head,
                                                    const HierarchyDiffOptions& options) {
    try {
        return HierarchyDiff::compare(base, head, options);
    } catch (const SnapshotError&) {
        return std::nullopt;
    }
}

// For example, with a limit of 5, a total of 7 needs 5 entries and truncation, while a total of 5
// or 3 needs 5 or 3 entries and no truncation.
template <class Entry>
void checkList(const std::vector<Entry>& list, std::int64_t total, bool truncated, std::int64_t limit,
               const char* name) {
    if (static_cast<std::int64_t>(list.size()) != std::min(total, limit) || truncated != (total > limit)) {
        fail(std::string("the ") + name + " list, its total and its truncation disagree with the limit");
    }
}

void checkCounts(const HierarchyDiffResult& result, const HierarchyDiffOptions& options) {
    const std::int64_t limit = options.limitPerCategory;
    checkList(result.added, result.addedTotalCount, result.addedTruncated, limit, "added");
    checkList(result.removed, result.removedTotalCount, result.removedTruncated, limit, "removed");
    checkList(result.replaced, result.replacedTotalCount, result.replacedTruncated, limit, "replaced");
    checkList(result.changed, result.changedTotalCount, result.changedTruncated, limit, "changed");
    // Changes are judged from the totals, not the list sizes, so entries cut off by the limit
    // still count.
    const bool anyChange =
        result.addedTotalCount + result.removedTotalCount + result.replacedTotalCount + result.changedTotalCount > 0;
    if (result.hasAnyChange != anyChange) {
        fail("hasAnyChange disagrees with the totals");
    }
    // Surviving views split into changed and unchanged ones. For example, 10 surviving views with
    // 3 changed leave 7 unchanged. No more views can survive than the smaller tree holds.
    if (result.unchangedNodeCount != result.survivingNodeCount - result.changedTotalCount ||
        result.unchangedNodeCount < 0 ||
        result.survivingNodeCount > std::min(result.baseNodeCount, result.headNodeCount)) {
        fail("the node counts of a diff disagree");
    }
    // Only the listed entries are checked; changed views beyond the limit are not seen here.
    for (const ChangedSnapshotNode& node : result.changed) {
        if (node.changes.empty() || node.changes.size() > 5) {
            fail("a changed view lists no change, or more than five");
        }
    }
}

// Without a scope, "added" means only in the head and "removed" only in the
// base (with one, a view that left the scope's subtree also counts as removed).
void checkSides(const HierarchyDiffResult& result, const HierarchySnapshot& base, const HierarchySnapshot& head) {
    if (result.scopeObjectIdentifier) {
        return;
    }
    // A view belongs to one side only when that snapshot's index finds its identifier and the
    // other snapshot's index does not.
    const auto onlyIn = [](const HierarchySnapshot& side, const HierarchySnapshot& other, const std::string& id) {
        return side.index().node(id).has_value() && !other.index().node(id).has_value();
    };
    for (const SnapshotNodeSummary& added : result.added) {
        if (!onlyIn(head, base, added.objectIdentifier)) fail("an added view is not new: " + added.objectIdentifier);
    }
    for (const SnapshotNodeSummary& removed : result.removed) {
        if (!onlyIn(base, head, removed.objectIdentifier))
            fail("a removed view did not vanish: " + removed.objectIdentifier);
    }
    for (const ReplacedSnapshotNode& replaced : result.replaced) {
        if (!onlyIn(base, head, replaced.baseObjectIdentifier) || !onlyIn(head, base, replaced.headObjectIdentifier)) {
            fail("a replacement pairs views that are not a vanished and a new one");
        }
    }
    for (const ChangedSnapshotNode& changed : result.changed) {
        if (!base.index().node(changed.objectIdentifier) || !head.index().node(changed.objectIdentifier)) {
            fail("a changed view is not in both snapshots: " + changed.objectIdentifier);
        }
    }
}

// `sameJson` compares the JSON after one round, so a -0 that reads back as 0 is not a difference.
void checkWritten(const HierarchyDiffResult& result) {
    const std::string first = recordToJsonText(result, toolResultTextStyle);
    HierarchyDiffResult reread;
    try {
        reread = decodeRecordFromJson<HierarchyDiffResult>(first);
    } catch (const DecodingError& error) {
        fail(std::string("a written diff result does not read back: ") + error.what() + "\n" + first);
    }
    if (!fuzzing::sameJson(parseJson(first), parseJson(recordToJsonText(reread, toolResultTextStyle)))) {
        fail("a diff result reads back as another: " + first);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::textOf(data, size);
    // Without a line feed the input has only a base line, so it is skipped.
    const std::size_t firstEnd = input.find('\n');
    if (firstEnd == std::string_view::npos) {
        return 0;
    }
    // When there is no second line feed, `find` returns npos and `min` clamps it to the input
    // size. For "A\nB", `firstEnd` is 1 and `secondEnd` is 3, so the head line is "B" and the
    // options become "{}".
    const std::size_t secondEnd = std::min(input.find('\n', firstEnd + 1), input.size());
    const std::string_view baseLine = input.substr(0, firstEnd);
    const std::string_view headLine = input.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    // The options take the rest of the input, including any further line feeds.
    const std::string_view optionsLine = secondEnd < input.size() ? input.substr(secondEnd + 1) : "{}";

    HierarchyReadResult base;
    HierarchyReadResult head;
    DiffRequest request;
    // If any of the three lines fails to decode, the run ends quietly; only readable inputs are
    // compared.
    try {
        base = decodeRecordFromJson<HierarchyReadResult>(baseLine);
        head = decodeRecordFromJson<HierarchyReadResult>(headLine);
        request = decodeRecordFromJson<DiffRequest>(optionsLine);
    } catch (const DecodingError&) {
        return 0;
    }
    const HierarchyDiffOptions options = optionsFrom(request);

    // `base.roots` is copied here because the next snapshot but one takes it by move. Swapping
    // these two lines would leave that snapshot's roots moved-from.
    const auto baseSnapshot = snapshotOf("snapshot-1", base.roots);
    const auto headSnapshot = snapshotOf("snapshot-2", std::move(head.roots));
    // This is a separate snapshot of the same tree, so the self-comparison goes through two
    // distinct indexes.
    const auto baseAgain = snapshotOf("snapshot-3", std::move(base.roots));

    // A failing forward diff is acceptable for an odd input. Once it succeeds, the copy and
    // swapped comparisons built from the same trees must succeed too.
    const std::optional<HierarchyDiffResult> forward = compareOrNothing(*baseSnapshot, *headSnapshot, options);
    if (!forward) {
        return 0;
    }
    checkCounts(*forward, options);
    checkSides(*forward, *baseSnapshot, *headSnapshot);
    checkWritten(*forward);

    const std::optional<HierarchyDiffResult> same = compareOrNothing(*baseSnapshot, *baseAgain, options);
    if (!same) {
        fail("a valid diff fails when the head is a copy of the base");
    }
    checkCounts(*same, options);
    if (same->hasAnyChange) {
        fail("a tree compared with a copy of itself shows changes");
    }

    // Swapping the sides turns additions into removals, so only the counts that should not depend
    // on direction are compared.
    const std::optional<HierarchyDiffResult> backward = compareOrNothing(*headSnapshot, *baseSnapshot, options);
    if (!backward) {
        fail("a valid diff fails with its sides swapped");
    }
    checkCounts(*backward, options);
    if (backward->survivingNodeCount != forward->survivingNodeCount) {
        fail("swapping the sides changes the surviving views");
    }
    // Malformed identifiers can make the changed count depend on which tree is the base. The
    // changed counts must agree only when the forward diff reports none.
    if (forward->malformedObjectIdentifiers.empty() && backward->changedTotalCount != forward->changedTotalCount) {
        fail("swapping the sides changes the number of changed views");
    }
    return 0;
}
