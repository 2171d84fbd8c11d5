// The snapshot tools: capture (the only one that reaches the host), list, drop
// and diff, all on the server's snapshot store.
#include "server/OmbrixServer.h"

#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/HierarchyDiffOptions.h"

#include <chrono>

namespace ombrix {
namespace {

// The server's diff defaults; the alpha tolerance has no tool parameter.
constexpr double defaultFrameTolerance = 0.5;
constexpr double alphaTolerance = 0.001;

std::vector<std::string> allFieldNames() {
    return {HierarchyDiffField::all.begin(), HierarchyDiffField::all.end()};
}

} // namespace

boost::asio::awaitable<SnapshotCaptureResult> OmbrixServer::captureSnapshot(const McpRequestContext& context,
                                                                            std::string targetIdentifier,
                                                                            std::optional<std::string> label,
                                                                            bool refreshFirst) {
    if (refreshFirst) {
        // Only its success matters: it makes the host re-read the app's tree.
        co_await refreshHierarchy(context, targetIdentifier);
    }
    std::vector<ViewNode> roots = co_await getHierarchy(context, targetIdentifier, std::nullopt, std::nullopt, false);
    // Taken once the tree is in hand: the snapshot shows the app as of this moment.
    const auto capturedAt = std::chrono::system_clock::now();
    SnapshotStore::StoreOutcome outcome =
        snapshotStore_.store(std::move(targetIdentifier), std::move(label), std::move(roots), capturedAt);
    co_return SnapshotCaptureResult::capturing(*outcome.snapshot, refreshFirst, std::move(outcome.evictedIdentifiers));
}

std::vector<SnapshotDescriptor> OmbrixServer::listSnapshots(const std::optional<std::string>& targetIdentifier) const {
    std::vector<SnapshotDescriptor> descriptors;
    for (const auto& snapshot : snapshotStore_.allSnapshots(targetIdentifier)) {
        descriptors.push_back(SnapshotDescriptor::describing(*snapshot));
    }
    return descriptors;
}

SnapshotDropResult OmbrixServer::dropSnapshot(const std::optional<std::string>& snapshotIdentifier,
                                              const std::optional<std::string>& targetIdentifier) {
    SnapshotDropResult result;
    if (snapshotIdentifier) {
        // Looked up first, so an unknown identifier fails with the held ones named.
        (void)snapshotStore_.snapshot(*snapshotIdentifier);
        if (snapshotStore_.drop(*snapshotIdentifier)) {
            result.droppedSnapshotIdentifiers.push_back(*snapshotIdentifier);
        }
    } else {
        result.droppedSnapshotIdentifiers = snapshotStore_.dropAll(targetIdentifier);
    }
    for (const auto& snapshot : snapshotStore_.allSnapshots()) {
        result.remainingSnapshotIdentifiers.push_back(snapshot->identifier());
    }
    return result;
}

HierarchyDiffResult OmbrixServer::diffSnapshots(const std::string& baseSnapshotIdentifier,
                                                const std::string& headSnapshotIdentifier,
                                                std::optional<std::string> scopeObjectIdentifier,
                                                std::optional<std::vector<std::string>> fields,
                                                std::optional<double> frameTolerance,
                                                std::optional<std::int64_t> limitPerCategory) const {
    // Both look-ups come before any check of the options: a missing snapshot
    // is the first thing to report.
    const auto base = snapshotStore_.snapshot(baseSnapshotIdentifier);
    const auto head = snapshotStore_.snapshot(headSnapshotIdentifier);
    const HierarchyDiffOptions options{
        .scopeObjectIdentifier = std::move(scopeObjectIdentifier),
        .fields = fields ? std::move(*fields) : allFieldNames(),
        .frameTolerance = frameTolerance.value_or(defaultFrameTolerance),
        .alphaTolerance = alphaTolerance,
        .limitPerCategory = limitPerCategory.value_or(HierarchyDiffOptions::defaultLimitPerCategory),
    };
    return HierarchyDiff::compare(*base, *head, options);
}

} // namespace ombrix
