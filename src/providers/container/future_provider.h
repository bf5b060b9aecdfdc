#pragma once

#include "providers/container/async_value.h"
#include "providers/container/element_provider.h"
#include "providers/container/future_work.h"
#include "providers/container/provider_element.h"
#include "providers/container/provider_future.h"
#include "providers/container/provider_ref.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvel {
namespace detail {

template <class T>
class FutureElement final : public ProviderElement {
public:
    using Body = std::function<FutureWork<T>(ProviderRef &)>;

    explicit FutureElement(Body body) : _body(std::move(body)) {}

    void build(ProviderRef &ref, ProviderElementHost &host) override
    {
        _future = std::make_shared<ProviderFutureState<T>>();
        _state = AsyncValue<T>();
        std::optional<FutureWork<T>> work;
        try {
            work.emplace(_body(ref));
        } catch (...) {
            _settle(AsyncValue<T>::failure(std::current_exception()));
            return;
        }
        if (work->isImmediate()) {
            _settle(AsyncValue<T>::data(work->takeValue()));
            return;
        }
        // The closure that comes back runs on the container's thread, and only while this
        // build is current, so it may touch this element.
        host.runWhenAwaitedSettled([job = work->takeJob(), this]() -> std::function<void()> {
            AsyncValue<T> outcome;
            try {
                outcome = AsyncValue<T>::data(job());
            } catch (...) {
                outcome = AsyncValue<T>::failure(std::current_exception());
            }
            return [this, outcome] { _settle(outcome); };
        });
    }

    void discard() override
    {
        // Whoever still awaits this build learns that it will not come.
        if (_future && !_future->isSettled())
            _future->settle(AsyncValue<T>::failure(std::make_exception_ptr(
                StateError(QStringLiteral("The provider was discarded before its value arrived.")))));
        _future.reset();
        _state = AsyncValue<T>();
    }

    // Settles this build anew with what `patch` makes of its value; false (and nothing
    // changed) while it is loading or failed, or when `patch` gives no value.
    template <class Patch>
    bool patch(Patch &patch)
    {
        if (!_state.hasValue())
            return false;
        std::optional<T> patched = patch(_state.value());
        if (!patched)
            return false;
        _future = std::make_shared<ProviderFutureState<T>>();
        _settle(AsyncValue<T>::data(std::move(*patched)));
        return true;
    }

    const AsyncValue<T> &value() const { return _state; }
    std::shared_ptr<ProviderFutureBase> futureState() const { return _future; }
    ProviderFuture<T> future() const { return ProviderFuture<T>(_future); }

private:
    void _settle(const AsyncValue<T> &outcome)
    {
        _state = outcome;
        _future->settle(outcome);
    }

    Body _body;
    AsyncValue<T> _state;
    std::shared_ptr<ProviderFutureState<T>> _future;
};

} // namespace detail

// A value that a body produces asynchronously: watchers see loading, data or error. The
// body runs on the container's thread and watches what it needs; the work it returns runs
// off that thread, and its result is delivered back on it.
template <class T>
class FutureProvider final : public detail::ElementProvider<detail::FutureElement<T>, ProviderKind::future> {
public:
    using Value = AsyncValue<T>;
    using Result = FutureWork<T>;
    using detail::ElementProvider<detail::FutureElement<T>, ProviderKind::future>::ElementProvider;
};

} // namespace orvel
