#include "core/bridge/HostConnection.h"
#include "core/io/LineSplitter.h"

#include "support/RunCoroutine.h"
#include "support/TestHost.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace ombrix {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testSupport::TestHost;

// Notes what the connection reports; handling a line fails as it does when a
// frame is too big to be held.
class FailingListener final : public HostConnectionListener {
public:
    std::vector<std::string> reports;

    void connectionOpened() override {}
    void connectFailed(int) override { reports.emplace_back("connectFailed"); }
    void lineReceived(std::string_view) override { throw std::bad_alloc(); }
    void peerClosed() override { reports.emplace_back("peerClosed"); }
    void readFailed(int) override { reports.emplace_back("readFailed"); }
    void lineTooLong(std::size_t) override { reports.emplace_back("lineTooLong"); }
    void readingStopped(std::string_view description) override {
        reports.emplace_back("readingStopped: " + std::string(description));
    }
    void writeFailed(const std::string&, int) override { reports.emplace_back("writeFailed"); }
    [[nodiscard]] bool isWaiting(const std::string&) const override { return true; }
};

// The reader runs detached: a failure inside it must reach the owner, who
// closes the connection, instead of ending the reader in silence.
TEST(HostConnection, AFailureWhileHandlingALineEndsReadingAndIsReported) {
    asio::io_context context;
    TestHost host;
    FailingListener listener;
    const std::shared_ptr<HostConnection> connection =
        HostConnection::open(context.get_executor(), host.socketPath(), defaultMaximumLineLength, listener);
    connection->enqueueFrame("A", R"({"kind":"request","id":"A","method":"ping"})"
                                  "\n");
    testSupport::runCoroutine(context, [&]() -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        const auto deadline = std::chrono::steady_clock::now() + testSupport::hangGuard;
        while (listener.reports.empty() && std::chrono::steady_clock::now() < deadline) {
            timer.expires_after(1ms);
            co_await timer.async_wait(asio::use_awaitable);
        }
    });
    EXPECT_EQ(listener.reports, std::vector<std::string>{"readingStopped: std::bad_alloc"});
    connection->close();
    EXPECT_TRUE(host.waitForClosedConnections(1));
}

} // namespace
} // namespace ombrix
