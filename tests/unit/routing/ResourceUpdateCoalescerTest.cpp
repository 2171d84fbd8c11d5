#include "core/routing/ResourceUpdateCoalescer.h"
#include "core/bridge/ContinuousTimer.h"
#include "support/RunCoroutine.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ombrix {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Instant = ContinuousClock::time_point;

asio::awaitable<void> pause(std::chrono::milliseconds duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    co_await timer.async_wait(asio::use_awaitable);
}

/// Resumes once `condition` holds, checking every few milliseconds.
asio::awaitable<void> eventually(const std::function<bool()>& condition) {
    while (!condition()) co_await pause(2ms);
}

struct Delivery {
    std::string uri;
    Instant at;
};

// Nothing here counts on the loop keeping pace: a note that must come before a
// window ends is made by a timer on the windows' own clock that is due
// earlier, and the loop takes such timers in the order they are due.
// Assertions check order and "not before the window", never how late.
class ResourceUpdateCoalescerTest : public ::testing::Test {
protected:
    asio::io_context context;
    std::shared_ptr<std::vector<Delivery>> deliveries = std::make_shared<std::vector<Delivery>>();

    /// A callback that records each delivery when it is called.
    ResourceUpdateCoalescer::Delivery recorder() {
        return [deliveries = deliveries](const std::string& uri) {
            deliveries->push_back({uri, ContinuousClock::now()});
        };
    }

    std::unique_ptr<ResourceUpdateCoalescer> makeCoalescer(std::chrono::milliseconds window,
                                                           ResourceUpdateCoalescer::Delivery deliver) {
        return std::make_unique<ResourceUpdateCoalescer>(context.get_executor(), std::move(deliver), window);
    }

    template <typename Body> void run(Body body) { testSupport::runCoroutine(context, std::move(body)); }

    [[nodiscard]] std::size_t deliveredCount(const std::string& uri) const {
        std::size_t count = 0;
        for (const Delivery& delivery : *deliveries)
            if (delivery.uri == uri) ++count;
        return count;
    }
};

TEST_F(ResourceUpdateCoalescerTest, BurstOfNotesForOneURIGivesOneDeliveryAWindowAfterTheLast) {
    constexpr auto window = 150ms;
    const auto coalescer = makeCoalescer(window, recorder());
    Instant lastNote;
    // The later notes, each due before the window it restarts can end.
    const Instant start = ContinuousClock::now();
    std::vector<std::unique_ptr<ContinuousTimer>> laterNotes;
    for (int round = 1; round <= 3; ++round) {
        laterNotes.push_back(std::make_unique<ContinuousTimer>(context, start + round * 20ms));
        laterNotes.back()->async_wait([&](const boost::system::error_code&) {
            lastNote = ContinuousClock::now();
            coalescer->note("ombrix://targets");
            EXPECT_EQ(coalescer->pendingCount(), 1u);
        });
    }
    coalescer->note("ombrix://targets");
    coalescer->note("ombrix://targets");
    coalescer->note("ombrix://targets");
    run([&]() -> asio::awaitable<void> {
        co_await eventually([&] { return !deliveries->empty(); });
        EXPECT_EQ(coalescer->pendingCount(), 0u);
        co_await pause(window + 50ms); // room for a wrongly repeated delivery
    });
    ASSERT_EQ(deliveries->size(), 1u);
    EXPECT_EQ(deliveries->front().uri, "ombrix://targets");
    EXPECT_GE(deliveries->front().at - lastNote, window);
}

TEST_F(ResourceUpdateCoalescerTest, EachURIHasItsOwnWindow) {
    constexpr auto window = 100ms;
    const auto coalescer = makeCoalescer(window, recorder());
    const std::string first = "ombrix://targets";
    const std::string second = "ombrix://targets/demo/hierarchy";
    Instant firstNote;
    Instant lastSecondNote;
    run([&]() -> asio::awaitable<void> {
        firstNote = ContinuousClock::now();
        coalescer->note(first);
        // Keep the second URI busy until the first has gone out: a window
        // shared between URIs would never let the first through.
        while (deliveredCount(first) == 0) {
            lastSecondNote = ContinuousClock::now();
            coalescer->note(second);
            co_await pause(20ms);
        }
        co_await eventually([&] { return deliveredCount(second) > 0 && coalescer->pendingCount() == 0; });
    });
    ASSERT_EQ(deliveredCount(first), 1u);
    EXPECT_EQ(deliveries->front().uri, first);
    EXPECT_GE(deliveries->front().at - firstNote, window);
    EXPECT_EQ(deliveries->back().uri, second);
    EXPECT_GE(deliveries->back().at - lastSecondNote, window);
}

TEST_F(ResourceUpdateCoalescerTest, NoteMadeByADeliveryStartsAFreshWindow) {
    constexpr auto window = 60ms;
    std::unique_ptr<ResourceUpdateCoalescer> coalescer;
    std::optional<std::size_t> pendingDuringDelivery;
    // The first delivery notes the same URI again, as a delivery that sets
    // off another event would.
    coalescer = makeCoalescer(window, [this, &coalescer, &pendingDuringDelivery](const std::string& uri) {
        deliveries->push_back({uri, ContinuousClock::now()});
        if (deliveries->size() == 1) {
            coalescer->note(uri);
            pendingDuringDelivery = coalescer->pendingCount();
        }
    });
    run([&]() -> asio::awaitable<void> {
        coalescer->note("ombrix://targets");
        co_await eventually([&] { return deliveries->size() == 2; });
        co_await pause(window + 50ms); // room for a wrongly repeated delivery
    });
    EXPECT_EQ(pendingDuringDelivery, 1u);
    ASSERT_EQ(deliveries->size(), 2u);
    EXPECT_GE(deliveries->back().at - deliveries->front().at, window);
}

// A window that has just ended can have its completion queued already when a
// new note arrives in the same turn of the loop; that stale completion must
// not deliver early.
TEST_F(ResourceUpdateCoalescerTest, NoteRightAsTheWindowEndsRestartsTheWindow) {
    constexpr auto window = 50ms;
    const auto coalescer = makeCoalescer(window, recorder());
    Instant secondNote;
    // Armed before the first note, so it is due before that note's window
    // ends however long the thread is held between the two. Both completions
    // are queued together once the loop wakes from the block below, this one
    // first.
    ContinuousTimer renote(context, window - 10ms);
    renote.async_wait([&](const boost::system::error_code&) {
        secondNote = ContinuousClock::now();
        coalescer->note("ombrix://targets");
    });
    coalescer->note("ombrix://targets");
    asio::post(context, [window] { std::this_thread::sleep_for(window + 30ms); });
    run([&]() -> asio::awaitable<void> {
        co_await eventually([&] { return !deliveries->empty(); });
        co_await pause(window + 50ms);
    });
    ASSERT_EQ(deliveries->size(), 1u);
    EXPECT_GE(deliveries->front().at - secondNote, window);
}

TEST_F(ResourceUpdateCoalescerTest, DestructionDropsPendingWindowsAndLetsTheLoopFinish) {
    auto coalescer = makeCoalescer(30ms, recorder());
    coalescer->note("ombrix://targets");
    coalescer->note("ombrix://targets/demo/hierarchy");
    coalescer.reset();
    const auto start = std::chrono::steady_clock::now();
    context.run_for(testSupport::hangGuard);
    EXPECT_TRUE(context.stopped()) << "run() did not run out of work";
    EXPECT_LT(std::chrono::steady_clock::now() - start, testSupport::hangGuard);
    EXPECT_TRUE(deliveries->empty());
}

// The owner may let the coalescer go in reaction to a delivery; neither that
// delivery nor the window still pending may touch it afterwards.
TEST_F(ResourceUpdateCoalescerTest, ADeliveryMayDestroyTheCoalescer) {
    std::unique_ptr<ResourceUpdateCoalescer> coalescer;
    auto received = std::make_shared<std::vector<std::string>>();
    coalescer = makeCoalescer(20ms, [&coalescer, received](const std::string& uri) {
        coalescer.reset();
        // Reads the callback's own captures and argument after the coalescer is gone.
        received->push_back(uri);
    });
    // Both windows end together: the second one's completion may already be
    // queued when the first delivery destroys the coalescer.
    coalescer->note("ombrix://targets");
    coalescer->note("ombrix://targets/demo/hierarchy");
    run([&]() -> asio::awaitable<void> {
        co_await eventually([&] { return !received->empty(); });
        co_await pause(50ms);
    });
    EXPECT_EQ(coalescer, nullptr);
    EXPECT_EQ(received->size(), 1u);
}

TEST_F(ResourceUpdateCoalescerTest, FailingDeliveriesAreSwallowed) {
    const auto coalescer = makeCoalescer(20ms, [deliveries = deliveries](const std::string& uri) {
        if (uri == "fails") throw std::runtime_error("delivery failed");
        deliveries->push_back({uri, ContinuousClock::now()});
    });
    const auto empty = makeCoalescer(20ms, nullptr);
    run([&]() -> asio::awaitable<void> {
        coalescer->note("fails");
        coalescer->note("ombrix://targets");
        empty->note("ombrix://targets");
        co_await eventually([&] { return !deliveries->empty(); });
        co_await pause(50ms);
        // Later windows still deliver.
        coalescer->note("fails");
        coalescer->note("ombrix://targets");
        co_await eventually([&] { return deliveries->size() == 2; });
    });
    EXPECT_EQ(deliveredCount("ombrix://targets"), 2u);
    EXPECT_EQ(deliveries->size(), 2u);
}

TEST_F(ResourceUpdateCoalescerTest, FlushDeliversEverythingPendingAtOnce) {
    constexpr auto window = 100ms;
    const auto coalescer = makeCoalescer(window, [deliveries = deliveries](const std::string& uri) {
        if (uri == "ombrix://targets/a/hierarchy") throw std::runtime_error("delivery failed");
        deliveries->push_back({uri, ContinuousClock::now()});
    });
    coalescer->note("ombrix://targets/b/hierarchy");
    coalescer->note("ombrix://targets");
    coalescer->note("ombrix://targets/a/hierarchy");
    coalescer->note("ombrix://targets");
    coalescer->flush();
    EXPECT_EQ(coalescer->pendingCount(), 0u);
    std::vector<std::string> uris;
    for (const Delivery& delivery : *deliveries) uris.push_back(delivery.uri);
    EXPECT_EQ(uris, (std::vector<std::string>{"ombrix://targets", "ombrix://targets/b/hierarchy"}));
    testSupport::runFor(context, window + 50ms); // the cancelled windows must stay silent
    EXPECT_EQ(deliveries->size(), 2u);
}

} // namespace
} // namespace ombrix
