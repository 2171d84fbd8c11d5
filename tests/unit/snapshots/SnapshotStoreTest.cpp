/*
 * Exercises the snapshot store and the records built from its snapshots: error texts and equality,
 * capacity clamping, eviction of the oldest entry, numbering, filtering by target, lookup and
 * drop. Snapshots are numbered snapshot-1, snapshot-2 and so on in store order, and a number is
 * not reused after eviction or dropAll. allSnapshots lists the survivors oldest first. Handed-out
 * snapshots are checked to stay usable after they leave the store. The UTC timestamp text is
 * checked under several TZ settings, and the test restores TZ afterwards.
 */
#include "core/snapshots/SnapshotStore.h"
#include "core/snapshots/SnapshotError.h"
#include "core/snapshots/SnapshotStoreRecords.h"
#include "core/snapshots/UtcTimestamp.h"

#include "SnapshotTestTrees.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace ombrix {
namespace {

using testSupport::Texts;
using testSupport::view;

// Keeps the order of allSnapshots, so comparisons with Texts check order as well as membership.
std::vector<std::string> identifiersOf(const std::vector<std::shared_ptr<const HierarchySnapshot>>& snapshots) {
    std::vector<std::string> identifiers;
    for (const auto& snapshot : snapshots) {
        identifiers.push_back(snapshot->identifier());
    }
    return identifiers;
}

// Stores one unlabelled, single-root snapshot at the epoch; each call takes the store's next
// number.
SnapshotStore::StoreOutcome storeOne(SnapshotStore& store, const std::string& target = "T") {
    return store.store(target, std::nullopt, {view("r", "W")}, std::chrono::system_clock::time_point{});
}

TEST(SnapshotError, DescribesItselfAsCodeColonMessage) {
    // what() joins code and message with ": ". Equality needs both code and message to match, as
    // the two negative cases show.
    const SnapshotError error("diff.invalidLimit", "too many");
    EXPECT_STREQ(error.what(), "diff.invalidLimit: too many");
    EXPECT_EQ(error.code(), "diff.invalidLimit");
    EXPECT_EQ(error.message(), "too many");
    EXPECT_TRUE(error == SnapshotError("diff.invalidLimit", "too many"));
    EXPECT_FALSE(error == SnapshotError("diff.invalidLimit", "too few"));
    EXPECT_FALSE(error == SnapshotError("diff.invalidField", "too many"));
}

TEST(SnapshotError, NotFoundNamesTheKnownSnapshotsOrSaysThereAreNone) {
    const std::string tail = " Snapshots live only in this MCP server process and the oldest is evicted once the "
                             "store is full, so an identifier from earlier in a long session may already be gone.";
    // Known identifiers are listed comma-separated in the order given, and the fixed tail follows
    // either way. With none known, another sentence replaces the list. The requested identifier is
    // quoted as written, even when it holds an apostrophe.
    const SnapshotError some = SnapshotError::notFound("snapshot-9", {"snapshot-3", "snapshot-4"});
    EXPECT_EQ(some.code(), "snapshot.notFound");
    EXPECT_EQ(some.message(), "No snapshot named 'snapshot-9'. Known snapshots: snapshot-3, snapshot-4." + tail);
    const SnapshotError none = SnapshotError::notFound("x'y", {});
    EXPECT_EQ(none.message(), "No snapshot named 'x'y'. No snapshots have been captured in this session." + tail);
}

TEST(SnapshotStore, ClampsCapacityToAtLeastOne) {
    const struct {
        std::int64_t requested;
        std::int64_t kept;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {SnapshotStore::defaultCapacity, 10}};
    for (const auto& row : cases) {
        SnapshotStore store(row.requested);
        EXPECT_EQ(store.capacity(), row.kept) << row.requested;
        for (int i = 0; i < 12; ++i) {
            storeOne(store);
        }
        EXPECT_EQ(std::ssize(store.allSnapshots()), row.kept) << row.requested;
    }
    EXPECT_EQ(SnapshotStore().capacity(), 10);
}

TEST(SnapshotStore, CapacityOneEvictsThePreviousSnapshotEachTime) {
    // A request of 0 clamps to 1, so every store after the first evicts the one before it.
    SnapshotStore store(0);
    EXPECT_TRUE(storeOne(store).evictedIdentifiers.empty());
    const auto second = storeOne(store);
    EXPECT_EQ(second.snapshot->identifier(), "snapshot-2");
    EXPECT_EQ(second.evictedIdentifiers, (Texts{"snapshot-1"}));
    EXPECT_EQ(identifiersOf(store.allSnapshots()), (Texts{"snapshot-2"}));
}

TEST(SnapshotStore, EvictsTheOldestAndNeverReusesANumber) {
    SnapshotStore store(10);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(storeOne(store).evictedIdentifiers.empty());
    }
    // The eleventh store into a capacity-10 store evicts snapshot-1, leaving snapshot-2 through
    // snapshot-11, oldest first.
    EXPECT_EQ(storeOne(store).evictedIdentifiers, (Texts{"snapshot-1"}));
    EXPECT_EQ(identifiersOf(store.allSnapshots()).front(), "snapshot-2");
    EXPECT_EQ(identifiersOf(store.allSnapshots()).back(), "snapshot-11");
    EXPECT_EQ(storeOne(store).evictedIdentifiers, (Texts{"snapshot-2"}));

    // dropAll returns the 10 dropped identifiers but does not reset the counter: after snapshot-12
    // the next is snapshot-13.
    EXPECT_EQ(store.dropAll().size(), 10U);
    EXPECT_TRUE(store.allSnapshots().empty());
    EXPECT_EQ(storeOne(store).snapshot->identifier(), "snapshot-13");
    EXPECT_EQ(identifiersOf(store.allSnapshots()), (Texts{"snapshot-13"}));
    // drop reports false for an identifier the store no longer holds.
    EXPECT_FALSE(store.drop("snapshot-1")) << "evicted earlier";
}

TEST(SnapshotStore, FiltersByExactTarget) {
    SnapshotStore store;
    storeOne(store, "A");
    storeOne(store, "B");
    storeOne(store, "A");
    storeOne(store, "");
    // "a" and "" are targets of their own. Matching is exact and case-sensitive, and the empty
    // string selects only snapshot-4.
    storeOne(store, "a");

    EXPECT_EQ(identifiersOf(store.allSnapshots("A")), (Texts{"snapshot-1", "snapshot-3"}));
    EXPECT_EQ(identifiersOf(store.allSnapshots("")), (Texts{"snapshot-4"}));
    EXPECT_TRUE(identifiersOf(store.allSnapshots("C")).empty());
    EXPECT_EQ(store.allSnapshots().size(), 5U);

    // dropAll with a target returns only that target's identifiers, oldest first, and leaves the
    // rest in order. A second call returns nothing.
    EXPECT_EQ(store.dropAll("A"), (Texts{"snapshot-1", "snapshot-3"}));
    EXPECT_EQ(identifiersOf(store.allSnapshots()), (Texts{"snapshot-2", "snapshot-4", "snapshot-5"}));
    EXPECT_TRUE(store.dropAll("A").empty());
    EXPECT_EQ(store.allSnapshots().size(), 3U);
}

TEST(SnapshotStore, LooksUpAndDropsByIdentifier) {
    SnapshotStore store;
    // A lookup miss throws rather than returning null, and the error lists the identifiers still
    // held, here none.
    try {
        (void)store.snapshot("snapshot-1");
        ADD_FAILURE() << "an empty store found a snapshot";
    } catch (const SnapshotError& error) {
        EXPECT_EQ(error, SnapshotError::notFound("snapshot-1", {}));
    }
    for (int i = 0; i < 4; ++i) {
        storeOne(store);
    }
    store.drop("snapshot-1");
    store.drop("snapshot-2");
    EXPECT_EQ(store.snapshot("snapshot-4")->identifier(), "snapshot-4");
    try {
        (void)store.snapshot("snapshot-1");
        ADD_FAILURE() << "a dropped snapshot was found";
    } catch (const SnapshotError& error) {
        // After snapshot-1 and snapshot-2 are dropped, the error names exactly snapshot-3 and
        // snapshot-4, in that order.
        EXPECT_EQ(error, SnapshotError::notFound("snapshot-1", {"snapshot-3", "snapshot-4"}));
    }
    // drop returns true only the first time; a repeat or an unknown name gives false.
    EXPECT_TRUE(store.drop("snapshot-3"));
    EXPECT_FALSE(store.drop("snapshot-3"));
    EXPECT_FALSE(store.drop("nothing"));
    EXPECT_EQ(identifiersOf(store.allSnapshots()), (Texts{"snapshot-4"}));
}

TEST(SnapshotStore, HandedOutSnapshotsOutliveDropAndEviction) {
    // The returned shared_ptr keeps the snapshot, its label and its index usable after eviction
    // and dropAll.
    SnapshotStore store(1);
    const auto first = store.store("T", "before", {view("r", "W", {view("c", "V")})}, {}).snapshot;
    storeOne(store); // evicts the first
    store.dropAll();
    EXPECT_EQ(first->identifier(), "snapshot-1");
    EXPECT_EQ(first->label(), "before");
    EXPECT_EQ(first->nodeCount(), 2);
    EXPECT_EQ(first->index().node("c")->parentObjectIdentifier, "r");
}

TEST(SnapshotStoreRecords, DescriptorCopiesTheSnapshotAndItsIndex) {
    SnapshotStore store;
    // 999 ms past 09:26:53 is still written as 09:26:53: fractions of a second are dropped, not
    // rounded.
    const auto timestamp = std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{9} +
                           std::chrono::minutes{26} + std::chrono::seconds{53} + std::chrono::milliseconds{999};
    // Two roots named r and two children named c give a nodeCount of 2, while
    // rootObjectIdentifiers keeps both r entries as given.
    const auto outcome =
        store.store("T", std::nullopt, {view("r", "W", {view("c", "V"), view("c", "V")}), view("r", "W")},
                    std::chrono::time_point_cast<std::chrono::system_clock::duration>(timestamp));
    const SnapshotDescriptor descriptor = SnapshotDescriptor::describing(*outcome.snapshot);
    EXPECT_EQ(descriptor, (SnapshotDescriptor{"snapshot-1", "T", std::nullopt, "2025-03-14T09:26:53Z", 2, {"r", "r"}}));

    // A label of "" stays an empty string instead of becoming no label.
    const auto labelled = store.store("T", "", {}, {}).snapshot;
    EXPECT_EQ(SnapshotDescriptor::describing(*labelled).label, "");
}

TEST(SnapshotStoreRecords, CaptureResultCarriesEvictionsAndIndexFindings) {
    SnapshotStore store(1);
    storeOne(store);
    ViewNode unexpanded = view("u", "V");
    // The node names a child "x" but carries no children, which counts as one unexpanded node.
    unexpanded.childObjectIdentifiers = {"x"};
    // Capacity 1 makes this store evict snapshot-1. "r" appears as the root and again inside it,
    // so it is reported once as duplicated.
    const auto outcome = store.store("T", "L", {view("r", "W", {unexpanded, view("r", "W")})}, {});
    // The refreshed flag is passed through unchanged.
    const auto result = SnapshotCaptureResult::capturing(*outcome.snapshot, true, outcome.evictedIdentifiers);

    EXPECT_EQ(result.snapshot.snapshotIdentifier, "snapshot-2");
    EXPECT_EQ(result.snapshot.label, "L");
    EXPECT_TRUE(result.refreshed);
    EXPECT_EQ(result.evictedSnapshotIdentifiers, (Texts{"snapshot-1"}));
    EXPECT_EQ(result.unexpandedNodeCount, 1);
    EXPECT_EQ(result.duplicatedObjectIdentifiers, (Texts{"r"}));
}

// The half-hour offsets of Kolkata and St John's would shift the minutes if local time leaked in.
// 500 ms before the epoch gives 23:59:59 of the previous day, so negative instants move to the
// earlier second. 1900 checks a date long before the epoch.
TEST(UtcTimestamp, WritesWholeSecondsInUtcWhateverTheTimeZone) {
    using namespace std::chrono;
    const struct {
        system_clock::time_point instant;
        const char* text;
    } cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00Z"},
        {sys_days{year{2025} / 3 / 14} + 9h + 26min + 53s + 500ms, "2025-03-14T09:26:53Z"},
        {sys_days{year{2024} / 2 / 29} + 23h + 59min + 59s + 999999us, "2024-02-29T23:59:59Z"},
        {system_clock::time_point{} - 500ms, "1969-12-31T23:59:59Z"},
        {sys_days{year{1900} / 1 / 1} + 1s, "1900-01-01T00:00:01Z"},
    };
    const char* const previous = std::getenv("TZ");
    // Copied, because the pointer from getenv may not survive the setenv calls below.
    const std::string saved = previous != nullptr ? previous : "";
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/St_Johns"}) {
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ before each formatting pass.
        tzset();
        for (const auto& row : cases) {
            EXPECT_EQ(utcTimestampText(row.instant), row.text) << zone;
        }
    }
    // Restores the earlier TZ, or unsets it if there was none, so later tests in the process see
    // the original zone.
    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

} // namespace
} // namespace ombrix
