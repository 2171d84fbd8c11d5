// Runs a test's coroutine on an io_context until it finishes, failing the test
// instead of hanging when it does not finish in time.
#pragma once

#include "support/HangGuard.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <exception>
#include <gtest/gtest.h>

namespace ombrix::testSupport {

/// `function` returns an `awaitable<void>`. Its exceptions are rethrown here.
/// Other work left on the context (a connection's reader) does not keep this
/// waiting once the coroutine is done. The default limit outlasts the waits
/// inside the coroutine, so that one of those reports what it waited for.
template <typename Function>
void runCoroutine(boost::asio::io_context& context, Function function,
                  std::chrono::milliseconds limit = 2 * hangGuard) {
    bool finished = false;
    std::exception_ptr failure;
    boost::asio::co_spawn(context, std::move(function), [&](std::exception_ptr error) {
        failure = error;
        finished = true;
    });
    context.restart();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!finished) {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining <= std::chrono::steady_clock::duration::zero() ||
            context.run_one_for(std::chrono::duration_cast<std::chrono::milliseconds>(remaining)) == 0) {
            break;
        }
    }
    if (!finished) FAIL() << "the coroutine did not finish within " << limit.count() << " ms";
    if (failure) std::rethrow_exception(failure);
}

/// Runs whatever is ready or becomes ready on `context` for `duration`.
inline void runFor(boost::asio::io_context& context, std::chrono::milliseconds duration) {
    context.restart();
    context.run_for(duration);
}

} // namespace ombrix::testSupport
