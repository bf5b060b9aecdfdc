#pragma once

#include "services/close/ui_delay.h"

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace orvel {

template <class T>
class UiFuture;

namespace detail {

template <class T>
using UiStored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct UiFutureState {
    bool done = false;
    std::optional<UiStored<T>> value;
    std::exception_ptr error;
    std::vector<std::function<void()>> continuations;

    // The first outcome wins; later ones are dropped.
    bool settle(std::optional<UiStored<T>> result, std::exception_ptr failure)
    {
        if (done)
            return false;
        done = true;
        value = std::move(result);
        error = std::move(failure);
        auto waiting = std::move(continuations);
        for (auto &next : waiting)
            next();
        return true;
    }
};

template <class T>
struct UiPromiseBase {
    std::shared_ptr<UiFutureState<T>> state = std::make_shared<UiFutureState<T>>();

    UiFuture<T> get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->settle(std::nullopt, std::current_exception()); }
};

template <class T>
struct UiPromiseType : UiPromiseBase<T> {
    void return_value(T value) { this->state->settle(std::move(value), nullptr); }
};

template <>
struct UiPromiseType<void> : UiPromiseBase<void> {
    void return_void() { this->state->settle(std::monostate{}, nullptr); }
};

} // namespace detail

// A value that a piece of UI-thread work delivers later, or the error it failed with. It is
// both the result of a coroutine (which starts at once and runs until its first wait) and
// something a coroutine can co_await. Everything about it happens on the UI thread: a
// completion runs the waiting continuations inline.
template <class T>
class UiFuture {
public:
    using promise_type = detail::UiPromiseType<T>;

    explicit UiFuture(std::shared_ptr<detail::UiFutureState<T>> state) : _state(std::move(state)) {}

    template <class U = T>
        requires(!std::is_void_v<U>)
    static UiFuture ready(U value)
    {
        auto state = std::make_shared<detail::UiFutureState<T>>();
        state->settle(std::move(value), nullptr);
        return UiFuture(std::move(state));
    }
    static UiFuture ready()
        requires std::is_void_v<T>
    {
        auto state = std::make_shared<detail::UiFutureState<T>>();
        state->settle(std::monostate{}, nullptr);
        return UiFuture(std::move(state));
    }
    static UiFuture failed(std::exception_ptr error)
    {
        auto state = std::make_shared<detail::UiFutureState<T>>();
        state->settle(std::nullopt, std::move(error));
        return UiFuture(std::move(state));
    }

    bool isDone() const { return _state->done; }
    bool hasError() const { return _state->done && _state->error; }
    // The value; rethrows the error. Only once done.
    detail::UiStored<T> get() const
    {
        if (_state->error)
            std::rethrow_exception(_state->error);
        return *_state->value;
    }
    // Runs `next` once the future is done: at once when it already is.
    void whenDone(std::function<void()> next) const
    {
        if (_state->done)
            next();
        else
            _state->continuations.push_back(std::move(next));
    }

    bool await_ready() const noexcept { return _state->done; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        _state->continuations.push_back([waiting] { waiting.resume(); });
    }
    T await_resume() const
    {
        if constexpr (std::is_void_v<T>) {
            if (_state->error)
                std::rethrow_exception(_state->error);
        } else {
            return get();
        }
    }

private:
    std::shared_ptr<detail::UiFutureState<T>> _state;
};

template <class T>
UiFuture<T> detail::UiPromiseBase<T>::get_return_object()
{
    return UiFuture<T>(state);
}

// The completing side of a UiFuture. Only its first completion counts.
template <class T>
class UiPromise {
public:
    UiFuture<T> future() const { return UiFuture<T>(_state); }
    bool isCompleted() const { return _state->done; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool complete(U value) const
    {
        return _state->settle(std::move(value), nullptr);
    }
    bool complete() const
        requires std::is_void_v<T>
    {
        return _state->settle(std::monostate{}, nullptr);
    }
    bool fail(std::exception_ptr error) const { return _state->settle(std::nullopt, std::move(error)); }
    // Takes the outcome of `source` once it is done.
    void follow(const UiFuture<T> &source) const
    {
        source.whenDone([state = _state, source] {
            if (source.hasError()) {
                try {
                    source.get();
                } catch (...) {
                    state->settle(std::nullopt, std::current_exception());
                }
            } else {
                state->settle(source.get(), nullptr);
            }
        });
    }

private:
    std::shared_ptr<detail::UiFutureState<T>> _state = std::make_shared<detail::UiFutureState<T>>();
};

// The future of `work`, with a throw turned into a failed future.
template <class T, class Work>
UiFuture<T> uiFutureOf(Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return UiFuture<T>::failed(std::current_exception());
    }
}

// `source`, or, when it has not answered within `limit`, the error that `expired` makes. The
// late answer of `source` is then dropped.
template <class T>
UiFuture<T> withTimeLimit(const UiFuture<T> &source, std::chrono::milliseconds limit, const UiDelay &delay,
                          std::function<std::exception_ptr()> expired)
{
    if (source.isDone())
        return source;
    UiPromise<T> bounded;
    bounded.follow(source);
    delay(limit, [bounded, expired = std::move(expired)] {
        if (!bounded.isCompleted())
            bounded.fail(expired());
    });
    return bounded.future();
}

} // namespace orvel
