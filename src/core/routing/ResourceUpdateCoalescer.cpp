#include "core/routing/ResourceUpdateCoalescer.h"

#include "core/bridge/ContinuousTimer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace ombrix {

namespace asio = boost::asio;

class ResourceUpdateCoalescer::State final {
public:
    State(asio::any_io_executor executor, Delivery deliver, ContinuousClock::duration window)
        : executor_(std::move(executor)), deliver_(std::move(deliver)), window_(window) {}

    // Destroying the timers cancels their waits; the completions then find the
    // state gone and touch nothing.
    ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    static void note(const std::shared_ptr<State>& self, std::string uri);
    /// Cancels every window and returns its URIs, leaving nothing pending.
    std::vector<std::string> takeAllPending();
    [[nodiscard]] const Delivery& delivery() const { return deliver_; }
    [[nodiscard]] std::size_t pendingCount() const { return pending_.size(); }

private:
    // One URI whose window is running.
    struct PendingDelivery {
        std::unique_ptr<ContinuousTimer> timer;
        // Tells the current window from an earlier one of the same URI: a
        // cancelled wait whose completion was already queued arrives with
        // success, and must not deliver.
        std::uint64_t serial = 0;
    };

    void windowEnded(const std::string& uri, std::uint64_t serial);
    void startDelivery(std::string uri) const;

    asio::any_io_executor executor_;
    Delivery deliver_;
    ContinuousClock::duration window_;
    std::map<std::string, PendingDelivery> pending_;
    std::uint64_t nextSerial_ = 0;
};

void ResourceUpdateCoalescer::State::note(const std::shared_ptr<State>& self, std::string uri) {
    auto [entry, inserted] = self->pending_.try_emplace(uri);
    PendingDelivery& pending = entry->second;
    if (inserted) pending.timer = std::make_unique<ContinuousTimer>(self->executor_);
    // Re-arming the timer cancels the wait of the window it replaces.
    pending.timer->expires_after(self->window_);
    pending.serial = ++self->nextSerial_;
    pending.timer->async_wait([weakState = std::weak_ptr<State>(self), uri = std::move(uri),
                               serial = pending.serial](const boost::system::error_code& error) {
        if (error) return;
        if (const auto state = weakState.lock()) state->windowEnded(uri, serial);
    });
}

void ResourceUpdateCoalescer::State::windowEnded(const std::string& uri, std::uint64_t serial) {
    const auto entry = pending_.find(uri);
    if (entry == pending_.end() || entry->second.serial != serial) return;
    pending_.erase(entry);
    startDelivery(uri);
}

void ResourceUpdateCoalescer::State::startDelivery(std::string uri) const {
    // The task owns a copy of the callback, so it does not depend on the
    // coalescer outliving it. Failures of a delivery are nobody's to report.
    asio::co_spawn(
        executor_,
        [deliver = deliver_, uri = std::move(uri)]() -> asio::awaitable<void> { co_await deliver(uri); },
        [](const std::exception_ptr&) {});
}

std::vector<std::string> ResourceUpdateCoalescer::State::takeAllPending() {
    std::vector<std::string> uris;
    uris.reserve(pending_.size());
    for (auto& [uri, pending] : pending_) {
        pending.timer->cancel();
        uris.push_back(uri);
    }
    pending_.clear();
    return uris;
}

namespace {

// Holds only its own copies, so it may outlive the coalescer.
asio::awaitable<void> deliverOneAfterAnother(ResourceUpdateCoalescer::Delivery deliver,
                                             std::vector<std::string> uris) {
    for (const std::string& uri : uris) {
        try {
            co_await deliver(uri);
        } catch (...) {
            // A failed delivery does not stop the others.
        }
    }
}

} // namespace

ResourceUpdateCoalescer::ResourceUpdateCoalescer(asio::any_io_executor executor, Delivery deliver,
                                                 ContinuousClock::duration window)
    : state_(std::make_shared<State>(std::move(executor), std::move(deliver), window)) {}

ResourceUpdateCoalescer::~ResourceUpdateCoalescer() = default;

void ResourceUpdateCoalescer::note(std::string uri) { State::note(state_, std::move(uri)); }

asio::awaitable<void> ResourceUpdateCoalescer::flush() {
    // The table is taken now, not when the caller first resumes the task.
    return deliverOneAfterAnother(state_->delivery(), state_->takeAllPending());
}

std::size_t ResourceUpdateCoalescer::pendingCount() const { return state_->pendingCount(); }

} // namespace ombrix
