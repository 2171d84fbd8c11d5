// A burst of host events while an agent keeps calling tools: the server binary
// over pipes, the test host pushing 10,000 events for 100 targets (each target's
// hierarchy resource and the targets resource subscribed) while the benchmark
// thread calls get_hierarchy (answered by the host) and list_snapshots
// (answered in process) in turn. Reported: how long the server took to take
// the burst in, the notifications it wrote, the latency of both calls during
// the burst against calls before it, and the server's memory before and after.
#include "support/McpStdioClient.h"
#include "support/ProcessMemory.h"
#include "support/ServerBinary.h"
#include "support/TestHost.h"

#include "core/json/JsonReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrix::JsonObject;
using ombrix::JsonValue;
using ombrix::parseJson;
using ombrix::testSupport::HostReply;
using ombrix::testSupport::McpStdioClient;
using ombrix::testSupport::readProcessMemory;
using ombrix::testSupport::requestLine;
using ombrix::testSupport::serverBinary;
using ombrix::testSupport::TestHost;
using Clock = std::chrono::steady_clock;

constexpr int targetCount = 100;
constexpr int eventsPerTarget = 99;
// One attach or detach per round besides the reloads: 100 in all.
constexpr int rounds = eventsPerTarget + 1;
const std::string sentinelTarget = "SENTINEL";

std::string targetIdentifier(int index) { return "T-" + std::to_string(index); }
std::string hierarchyUri(const std::string& identifier) { return "ombrix://targets/" + identifier + "/hierarchy"; }

/// The burst, as the host's writes: one write per round, each holding one
/// reload for every target and one attach or detach (10,000 events in all),
/// then a reload of the sentinel target, whose update tells the burst is over.
/// `oneWrite` puts everything in a single write instead.
std::vector<std::string> burstWrites(bool oneWrite) {
    std::vector<std::string> writes;
    for (int round = 0; round < rounds; ++round) {
        std::string lines;
        const int reloads = round < eventsPerTarget ? targetCount : targetCount - 1;
        for (int target = 0; target < reloads; ++target) {
            lines += TestHost::eventLine(
                "hierarchy.reloaded", JsonObject({{"initiator", JsonValue::string("host")},
                                                  {"targetIdentifier", JsonValue::string(targetIdentifier(target))}}));
        }
        lines += TestHost::eventLine(round % 2 == 0 ? "targets.attached" : "targets.detached", std::nullopt);
        writes.push_back(std::move(lines));
    }
    writes.push_back(TestHost::eventLine("hierarchy.reloaded",
                                         JsonObject({{"targetIdentifier", JsonValue::string(sentinelTarget)}})));
    if (oneWrite) {
        std::string all;
        for (const std::string& write : writes) all += write;
        return {all};
    }
    return writes;
}

/// The client side: requests and their replies, with every notification
/// line read on the way counted.
class Agent {
public:
    explicit Agent(const TestHost& host)
        : client_(serverBinary(), {}, {{"OMBRIX_MCP_SOCKET_PATH", host.socketPath()}}) {
        client_.initialize();
    }

    /// Sends a request and reads up to its reply; false when none came.
    bool request(std::string_view method, std::string_view params) {
        const int identifier = ++nextIdentifier_;
        client_.writeLine(requestLine(identifier, method, params));
        const std::string idMember = R"("id":)" + std::to_string(identifier) + ",";
        for (;;) {
            const std::optional<std::string> line = client_.readLine(10s);
            if (!line) return false;
            if (line->find(idMember) != std::string::npos) return true;
            note(*line);
        }
    }

    /// Reads notifications until none has come for `quiet`.
    void drain(std::chrono::milliseconds quiet) {
        while (const std::optional<std::string> line = client_.readLine(quiet)) note(*line);
    }

    [[nodiscard]] bool sawSentinel() const { return sawSentinel_; }
    [[nodiscard]] pid_t pid() const { return client_.pid(); }

    int listChanged = 0;
    int updated = 0;
    std::set<std::string> updatedUris;
    Clock::time_point sentinelArrival;

private:
    void note(const std::string& line) {
        const JsonValue message = parseJson(line);
        const std::string& method = message.asObject().find("method")->asString();
        if (method == "notifications/resources/list_changed") {
            ++listChanged;
        } else if (method == "notifications/resources/updated") {
            ++updated;
            const std::string& uri = message.asObject().find("params")->asObject().find("uri")->asString();
            updatedUris.insert(uri);
            if (uri == hierarchyUri(sentinelTarget)) {
                sawSentinel_ = true;
                sentinelArrival = Clock::now();
            }
        }
    }

    McpStdioClient client_;
    int nextIdentifier_ = 0;
    bool sawSentinel_ = false;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

/// Milliseconds per call, of the calls that reach the host and of those answered in process.
struct Latencies {
    std::vector<double> hostCalls;
    std::vector<double> localCalls;
};

/// Calls get_hierarchy and list_snapshots in turn, `count` of each or until `stop` holds.
template <typename Stop> Latencies timedToolCalls(Agent& agent, int count, Stop stop) {
    const std::string hostCall = R"({"name":"get_hierarchy","arguments":{"targetIdentifier":"T-0","depth":1}})";
    const std::string localCall = R"({"name":"list_snapshots"})";
    Latencies latencies;
    auto timed = [&agent](const std::string& arguments, std::vector<double>& into) {
        const auto start = Clock::now();
        if (!agent.request("tools/call", arguments)) return false;
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return true;
    };
    for (int call = 0; call < count && !stop(); ++call) {
        if (!timed(hostCall, latencies.hostCalls) || !timed(localCall, latencies.localCalls)) break;
    }
    return latencies;
}

void BM_ToolCallsDuringEventBurst(benchmark::State& state) {
    const bool oneWrite = state.range(0) == 1;
    const std::vector<std::string> writes = burstWrites(oneWrite);
    for (auto _ : state) {
        TestHost host(TestHost::Options{.recordFrames = false});
        host.onMethod(
            "hierarchy.read",
            HostReply::result(parseJson(
                R"({"roots":[{"objectIdentifier":"0x1","className":"UIWindow","frame":{"x":0,"y":0,"width":390,"height":844},
                "isHidden":false,"alpha":1,"representsKeyWindow":true,"childObjectIdentifiers":["0x2"]}]})")));
        Agent agent(host);
        agent.request("resources/subscribe", R"({"uri":"ombrix://targets"})");
        for (int target = 0; target < targetCount; ++target) {
            agent.request("resources/subscribe", R"({"uri":")" + hierarchyUri(targetIdentifier(target)) + R"("})");
        }
        agent.request("resources/subscribe", R"({"uri":")" + hierarchyUri(sentinelTarget) + R"("})");

        // Before the burst: the session is captured, the host connected, and
        // the calls' latency without events measured.
        const Latencies quiet = timedToolCalls(agent, 200, [] { return false; });
        const auto memoryBefore = readProcessMemory(agent.pid());

        // Each round a write of its own, 10 ms apart, so that the host's
        // replies to the tool calls are not queued behind the whole burst.
        const auto burstStart = Clock::now();
        std::thread hostWriter([&host, &writes] {
            for (const std::string& write : writes) {
                host.write({write});
                std::this_thread::sleep_for(10ms);
            }
        });
        const Latencies burst = timedToolCalls(agent, 1'000'000, [&] { return agent.sawSentinel(); });
        hostWriter.join();
        if (!agent.sawSentinel()) {
            state.SkipWithError("the burst's last update never came");
            break;
        }
        agent.drain(300ms);
        // The sentinel's update leaves the server one window after its event was noted.
        const double burstMilliseconds =
            std::chrono::duration<double, std::milli>(agent.sentinelArrival - burstStart).count() - 50.0;
        state.SetIterationTime(burstMilliseconds / 1000.0);

        state.counters["events"] = targetCount * eventsPerTarget + rounds + 1;
        state.counters["listChanged"] = agent.listChanged;
        state.counters["updated"] = agent.updated;
        state.counters["updatedUris"] = static_cast<double>(agent.updatedUris.size());
        state.counters["callsDuringBurst"] = static_cast<double>(burst.hostCalls.size() + burst.localCalls.size());
        state.counters["quietHostCallP50ms"] = percentile(quiet.hostCalls, 0.5);
        state.counters["burstHostCallP50ms"] = percentile(burst.hostCalls, 0.5);
        state.counters["burstHostCallP99ms"] = percentile(burst.hostCalls, 0.99);
        state.counters["burstHostCallMaxms"] = percentile(burst.hostCalls, 1.0);
        state.counters["quietLocalCallP50ms"] = percentile(quiet.localCalls, 0.5);
        state.counters["burstLocalCallP50ms"] = percentile(burst.localCalls, 0.5);
        state.counters["burstLocalCallMaxms"] = percentile(burst.localCalls, 1.0);
        // The server's memory only where the system tells it (Linux).
        if (const auto memoryAfter = readProcessMemory(agent.pid()); memoryBefore && memoryAfter) {
            state.counters["rssBeforeMB"] = static_cast<double>(memoryBefore->residentKilobytes) / 1024.0;
            state.counters["rssAfterMB"] = static_cast<double>(memoryAfter->residentKilobytes) / 1024.0;
            state.counters["peakRssMB"] = static_cast<double>(memoryAfter->peakKilobytes) / 1024.0;
        }
    }
}
// 0: 101 writes 10 ms apart (about a second); 1: the whole burst in one write.
BENCHMARK(BM_ToolCallsDuringEventBurst)
    ->ArgName("oneWrite")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
