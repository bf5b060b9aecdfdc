#pragma once

#include "providers/container/async_value.h"
#include "providers/container/provider_container.h"
#include "providers/container/provider_subscription.h"

#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>

namespace orvel {

// What a screen keeps of one future provider it watches: the last value it gave, which stays on
// screen while a refresh runs and beside the error of a refresh that failed; the error of the
// last failed build until a value follows it; and whether a build is running. Watching closes
// when the object is destroyed or watches something else.
template <class T>
class WatchedValue {
public:
    WatchedValue() : _state(std::make_unique<State>()) {}
    // The listener holds the kept state, not this handle, so a handle may move.
    WatchedValue(WatchedValue &&) noexcept = default;
    WatchedValue &operator=(WatchedValue &&) noexcept = default;

    // Watches `provider` from now on, in place of what was watched before, and takes its current
    // state; `changed` runs after each state that follows. The last value stays until the new
    // provider has one.
    template <class P>
    void watch(const ProviderContainer &container, const P &provider, std::function<void()> changed)
    {
        State *const state = _state.get();
        state->subscription = container.listen(provider, [state, changed = std::move(changed)](const AsyncValue<T> &next) {
            state->take(next);
            changed();
        });
        state->take(container.read(provider));
    }

    // What the provider is in now; watching calls this for every state.
    void take(const AsyncValue<T> &next) { _state->take(next); }

    // No value and no error yet: the first build runs.
    bool isLoading() const { return !_state->value.hasValue() && !_state->error; }
    // A build runs while the last value or error stays.
    bool isRefreshing() const { return _state->refreshing; }

    bool hasValue() const { return _state->value.hasValue(); }
    // Null before the first value.
    const T *value() const { return hasValue() ? &_state->value.value() : nullptr; }
    // The value, or `fallback` (returned as it is, so it must outlive the use) before the first.
    const T &valueOr(const T &fallback) const { return hasValue() ? _state->value.value() : fallback; }
    // The value itself, not a copy (null before the first): the same object until a new value.
    std::shared_ptr<const T> shared() const { return hasValue() ? _state->value.shared() : nullptr; }
    // The last value as the provider gave it, or loading before the first.
    const AsyncValue<T> &lastValue() const { return _state->value; }

    // The error of the last build when it failed, kept through a refresh until a value follows.
    const std::exception_ptr &error() const { return _state->error; }
    // Rises with every value taken, so a view can tell a new value from a change of status.
    quint64 generation() const { return _state->generation; }

private:
    struct State {
        void take(const AsyncValue<T> &next)
        {
            refreshing = next.isLoading() && (value.hasValue() || error);
            if (next.hasValue()) {
                value = next;
                error = nullptr;
                ++generation;
            } else if (next.hasError()) {
                error = next.error();
            }
        }

        AsyncValue<T> value; // a value, or loading before the first
        std::exception_ptr error;
        bool refreshing = false;
        quint64 generation = 0;
        // Last, so it closes before the rest of the state goes.
        ProviderSubscription subscription;
    };

    std::unique_ptr<State> _state;
};

} // namespace orvel
