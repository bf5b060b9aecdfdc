#pragma once

#include "providers/container/async_value.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvel {

// The settling of one build of a future provider, seen by the bodies that await it. Settled
// once, on the container's thread; work off the thread only reads a settled future.
class ProviderFutureBase {
public:
    virtual ~ProviderFutureBase() = default;

    bool isSettled() const { return _settled; }
    // Runs `callback` once the future has settled (at once when it has).
    void whenSettled(std::function<void()> callback)
    {
        if (_settled)
            callback();
        else
            _callbacks.push_back(std::move(callback));
    }

protected:
    void _markSettled()
    {
        _settled = true;
        const auto callbacks = std::exchange(_callbacks, {});
        for (const auto &callback : callbacks)
            callback();
    }

private:
    bool _settled = false;
    std::vector<std::function<void()>> _callbacks;
};

template <class T>
class ProviderFutureState final : public ProviderFutureBase {
public:
    void settle(const AsyncValue<T> &outcome)
    {
        if (isSettled())
            return;
        _outcome = outcome;
        _markSettled();
    }
    const AsyncValue<T> &outcome() const { return _outcome; }

private:
    AsyncValue<T> _outcome;
};

// A future provider's result as another body awaits it: the body's work runs only once it
// has settled, so `get` never waits.
template <class T>
class ProviderFuture {
public:
    explicit ProviderFuture(std::shared_ptr<const ProviderFutureState<T>> state) : _state(std::move(state)) {}

    // The value, or the error the awaited provider ended with.
    const T &get() const { return *share(); }
    // The value object itself, shared with the awaited provider rather than copied.
    const std::shared_ptr<const T> &share() const
    {
        if (!_state->isSettled())
            throw StateError(QStringLiteral("An awaited provider has not settled yet."));
        return _state->outcome().shared();
    }

private:
    std::shared_ptr<const ProviderFutureState<T>> _state;
};

} // namespace orvel
