// Round trips through the host client to the test host over a real socket, and
// the throughput of one very large response line through the framing.
#include "core/bridge/HostClient.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>

namespace ombrix {
namespace {

namespace asio = boost::asio;
using testSupport::HostReply;
using testSupport::TestHost;

// Member order matters: `host` is built before `client`, so its socket path exists when the
// client's configuration reads it.
struct Setup {
    asio::io_context context;
    TestHost host{TestHost::Options{.recordFrames = false}};
    HostClient client{context.get_executor(), HostClient::Configuration{host.socketPath(), 30.0}, Logger("bench")};
    std::uint64_t nextIdentifier = 0;

    MCPBridgeRequest nextRequest(std::string method) {
        // Pre-increment makes identifiers start at "REQUEST-1" and never repeat within one Setup.
        return MCPBridgeRequest("REQUEST-" + std::to_string(++nextIdentifier), std::move(method), std::nullopt);
    }

    // Runs `body` until it finishes; the connection's reader would keep run() going.
    template <typename Body> void run(Body body) {
        bool finished = false;
        std::exception_ptr failure;
        // The completion handler records any exception from `body` and marks it finished; both
        // locals outlive the loop below, which waits for it.
        asio::co_spawn(context, std::move(body), [&](std::exception_ptr error) {
            failure = error;
            finished = true;
        });
        // Stops on whichever comes first: the body finishing, or run_one returning 0 because the
        // context ran out of work.
        while (!finished && context.run_one() > 0) {}
        if (failure) std::rethrow_exception(failure);
    }
};

void smallRoundTripsOneAtATime(benchmark::State& state) {
    Setup setup;
    setup.run([&]() -> asio::awaitable<void> {
        // The whole timed loop runs inside one coroutine, so each send is awaited before the next
        // starts: strictly one request in flight.
        for (auto _ : state) benchmark::DoNotOptimize(co_await setup.client.send(setup.nextRequest("ping")));
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(smallRoundTripsOneAtATime)->UseRealTime();

void smallRoundTripsHundredInFlight(benchmark::State& state) {
    constexpr int inFlight = 100;
    Setup setup;
    setup.run([&]() -> asio::awaitable<void> {
        asio::steady_timer allAnswered(setup.context);
        for (auto _ : state) {
            int outstanding = inFlight;
            // Setting the expiry to max gives a wait that only cancel() ends, and it also resets
            // the previous iteration's cancellation.
            allAnswered.expires_at(asio::steady_timer::time_point::max());
            for (int index = 0; index < inFlight; ++index) {
                asio::co_spawn(
                    setup.context,
                    [&, request = setup.nextRequest("ping")]() mutable -> asio::awaitable<void> {
                        // Every spawned coroutine shares `outstanding` and `allAnswered` by
                        // reference and runs on the thread driving run_one.
                        co_await setup.client.send(std::move(request));
                        if (--outstanding == 0) allAnswered.cancel();
                    },
                    asio::detached);
            }
            boost::system::error_code woken;
            // redirect_error stores the operation_aborted from cancel() in `woken` instead of
            // throwing, so being woken ends the wait normally.
            co_await allAnswered.async_wait(asio::redirect_error(asio::use_awaitable, woken));
        }
    });
    state.SetItemsProcessed(state.iterations() * inFlight);
}
BENCHMARK(smallRoundTripsHundredInFlight)->UseRealTime();

void twentyMegabyteResponseLine(benchmark::State& state) {
    Setup setup;
    // Encoded once; each answer only splices in its identifier.
    const std::string marker = "IDENTIFIER";
    const std::string line = TestHost::responseLine(
        marker, JsonValue::object({{"data", JsonValue::string(std::string(20 * 1024 * 1024, 'Q'))}}));
    // Each reply is head + identifier + tail: for "REQUEST-3" it is line.size() - 10 + 9 bytes,
    // one byte shorter than `line`.
    const std::size_t split = line.find(marker);
    const std::string head = line.substr(0, split);
    const std::string tail = line.substr(split + marker.size());
    setup.host.onMethod("screenshot.read", HostReply::raw([&](const std::string& identifier) {
                            return std::vector<std::string>{head + identifier + tail};
                        }));
    setup.run([&]() -> asio::awaitable<void> {
        for (auto _ : state) benchmark::DoNotOptimize(co_await setup.client.send(setup.nextRequest("screenshot.read")));
    });
    // Bytes are counted from `line`, so they differ from each actual reply by the identifier's
    // length minus 10.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(twentyMegabyteResponseLine)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ombrix

BENCHMARK_MAIN();
