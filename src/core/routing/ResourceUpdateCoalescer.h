// Debounces resource-update notifications: a burst of host events about one
// resource (several reloads of a target, an attach followed by a detach)
// becomes a single delivery of its URI once the burst has been quiet for a
// short window. Lives on the io_context's one thread, like everything else.
#pragma once

#include "core/bridge/ContinuousClock.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ombrix {

class ResourceUpdateCoalescer {
public:
    /// Called with one URI per delivery, on the loop's thread, as the URI's
    /// window ends. Whatever it throws is dropped, so a failed delivery
    /// never reaches the loop. It may note URIs again (a fresh window) or
    /// destroy the coalescer.
    using Delivery = std::function<void(const std::string& uri)>;

    static constexpr std::chrono::milliseconds defaultWindow{50};

    /// `window` is how long a URI must go without a new note before it is
    /// delivered, measured on the continuous clock. Starts with nothing pending.
    ResourceUpdateCoalescer(boost::asio::any_io_executor executor, Delivery deliver,
                            ContinuousClock::duration window = defaultWindow);
    /// Cancels every pending window without delivering it, so the io_context
    /// can run out of work.
    ~ResourceUpdateCoalescer();

    ResourceUpdateCoalescer(const ResourceUpdateCoalescer&) = delete;
    ResourceUpdateCoalescer& operator=(const ResourceUpdateCoalescer&) = delete;

    /// (Re)starts the URI's window: a pending window for the same URI is
    /// dropped, so the URI is delivered once, a full window after its last
    /// note. URIs are told apart by exact text. A note made by a delivery of
    /// the same URI starts a fresh window.
    /// Call on the io_context's thread only.
    void note(std::string uri);

    /// Delivers everything pending at the call, one URI after the other (in
    /// URI order), leaving nothing pending.
    void flush();

    /// How many URIs are waiting for their window to end.
    [[nodiscard]] std::size_t pendingCount() const;

private:
    class State;
    // Shared so that a timer's completion can tell, through a weak reference,
    // that the coalescer is gone, and keep it whole while it delivers.
    std::shared_ptr<State> state_;
};

} // namespace ombrix
