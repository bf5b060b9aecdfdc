#pragma once

#include "core/errors/errors.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace orvel {

namespace detail {

// What a worker and the thread of the call share: the call runs there at most once, and only
// while the worker still waits for it.
template <class Result>
struct ThreadCallState {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool finished = false;
    bool abandoned = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
};

// Tells the waiting worker when the posted call is thrown away unrun (its receiver went).
template <class Result>
struct ThreadCallDropGuard {
    std::shared_ptr<ThreadCallState<Result>> state;
    ~ThreadCallDropGuard()
    {
        const std::lock_guard lock(state->mutex);
        if (!state->started && !state->abandoned) {
            state->abandoned = true;
            state->changed.notify_all();
        }
    }
};

} // namespace detail

// Runs `work` on the thread of `context` and waits for it, carrying its value or its error back;
// runs it at once when called there. For the account steps that must check and publish UI-thread
// state while a worker holds the session lock: the UI thread itself never waits for that lock.
//
// The thread of `context` may itself be waiting for this worker (the pool drains when the
// program closes): once `giveUp` answers true before the call has started, or when the call is
// thrown away unrun, the worker stops waiting with a StateError and the call never runs.
template <class Work>
auto callOnThreadOf(QObject &context, Work &&work, const std::function<bool()> &giveUp = {})
    -> std::invoke_result_t<Work>
{
    using Result = std::invoke_result_t<Work>;
    if (QThread::currentThread() == context.thread())
        return work();
    const auto state = std::make_shared<detail::ThreadCallState<Result>>();
    // Only the posted call holds the guard, so it fires when that call is destroyed unrun.
    QMetaObject::invokeMethod(
        &context,
        [state, guard = std::make_shared<detail::ThreadCallDropGuard<Result>>(state), &work] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->abandoned)
                    return;
                state->started = true;
            }
            std::exception_ptr failure;
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    state->result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(state->mutex);
            state->failure = failure;
            state->finished = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    while (!state->finished) {
        if (!state->started && (state->abandoned || (giveUp && giveUp()))) {
            state->abandoned = true;
            throw StateError(QStringLiteral("The thread this step needs is no longer answering."));
        }
        state->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*state->result);
}

} // namespace orvel
