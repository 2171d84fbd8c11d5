#include "core/routing/ResourceUpdateCoalescer.h"

#include "core/bridge/ContinuousTimer.h"

#include <boost/system/error_code.hpp>
#include <cstdint>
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
    /// Calls the delivery; nothing it throws gets past.
    void deliver(const std::string& uri) const noexcept;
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
        // Held for the whole delivery, which may destroy the coalescer.
        if (const auto state = weakState.lock()) state->windowEnded(uri, serial);
    });
}

void ResourceUpdateCoalescer::State::windowEnded(const std::string& uri, std::uint64_t serial) {
    const auto entry = pending_.find(uri);
    if (entry == pending_.end() || entry->second.serial != serial) return;
    // Removed before delivering: a note made by the delivery starts afresh.
    pending_.erase(entry);
    deliver(uri);
}

void ResourceUpdateCoalescer::State::deliver(const std::string& uri) const noexcept {
    try {
        if (deliver_) deliver_(uri);
    } catch (...) {
        // A failed delivery is nobody's to report, and must not end the loop.
    }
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

ResourceUpdateCoalescer::ResourceUpdateCoalescer(asio::any_io_executor executor, Delivery deliver,
                                                 ContinuousClock::duration window)
    : state_(std::make_shared<State>(std::move(executor), std::move(deliver), window)) {}

ResourceUpdateCoalescer::~ResourceUpdateCoalescer() = default;

void ResourceUpdateCoalescer::note(std::string uri) { State::note(state_, std::move(uri)); }

void ResourceUpdateCoalescer::flush() {
    // Kept whole even if a delivery destroys the coalescer.
    const std::shared_ptr<State> state = state_;
    for (const std::string& uri : state->takeAllPending()) state->deliver(uri);
}

std::size_t ResourceUpdateCoalescer::pendingCount() const { return state_->pendingCount(); }

} // namespace ombrix
