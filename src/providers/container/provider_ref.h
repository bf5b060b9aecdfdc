#pragma once

#include "providers/container/provider_container_core.h"
#include "core/errors/errors.h"

#include <QString>
#include <memory>
#include <type_traits>

namespace orvel {

template <class T>
class StateProvider;

// A provider's reference into its container. Inside the provider's body it watches and
// reads other providers and registers disposal callbacks; kept afterwards (a command's
// view invalidator keeps one) it still reads and invalidates, as long as the container
// lives; once the container is gone, invalidating does nothing and reading throws.
class ProviderRef {
public:
    ProviderRef(std::weak_ptr<detail::ContainerCore> core, std::weak_ptr<detail::ProviderNode> node)
        : _core(std::move(core)), _node(std::move(node))
    {
    }

    // The value of `provider`; this provider rebuilds whenever that value is rebuilt,
    // discarded or changes in place. Only inside the body.
    template <class P>
    auto watch(const P &provider)
    {
        auto &element = static_cast<typename P::Element &>(_lockCore()->watch(_building(), provider.id(), true));
        return std::decay_t<decltype(element.value())>(element.value());
    }

    // The future of a future provider, for the body's work to await: the work starts once
    // it has settled. This provider rebuilds when that one is rebuilt or discarded, not
    // when it settles. Only inside the body.
    template <class P>
    auto watchFuture(const P &provider)
    {
        const auto core = _lockCore();
        detail::ProviderNode &self = _building();
        auto &element = static_cast<typename P::Element &>(core->watch(self, provider.id(), false));
        core->await(self, element.futureState());
        return element.future();
    }

    // The object behind a controller or notifier provider; this provider rebuilds when that
    // object is built anew or discarded, not on each of its changes. Only inside the body.
    template <class P>
    auto watchController(const P &provider)
    {
        auto &element = static_cast<typename P::Element &>(_lockCore()->watch(_building(), provider.id(), false));
        return element.controller();
    }

    // The current value, without a dependency.
    template <class P>
    auto read(const P &provider) const
    {
        auto &element = static_cast<typename P::Element &>(_lockCore()->read(provider.id()));
        return std::decay_t<decltype(element.value())>(element.value());
    }

    // The object behind a controller or notifier provider.
    template <class P>
    auto controller(const P &provider) const
    {
        auto &element = static_cast<typename P::Element &>(_lockCore()->read(provider.id()));
        return element.controller();
    }

    // Replaces the value of a state provider; watchers rebuild when it differs.
    template <class P>
    void setState(const P &provider, typename P::Value value) const
    {
        const auto core = _lockCore();
        auto &element = static_cast<typename P::Element &>(core->read(provider.id()));
        if (element.set(std::move(value)))
            core->changed(provider.id());
    }

    // Discards, in order, the value of each provider given, of every member of a family, or of
    // one member; a declared-ahead provider is only recorded.
    template <class... P>
    void invalidate(const P &...providers) const
    {
        if (const auto core = _core.lock())
            (_invalidateIn(*core, providers), ...);
    }

    // Replaces the settled value of a future provider (or family member) with what `patch`
    // makes of it, as if its body had given that value: its watchers rebuild over the new
    // value, and the body does not run. `patch` takes the current value and returns an
    // std::optional of it; where there is no value to patch (loading, failed) or `patch` gives
    // none, the value is invalidated instead.
    template <class P, class Patch>
    void patch(const P &provider, Patch &&patch) const
    {
        if (const auto core = _core.lock())
            core->patch(provider.id(), [&](ProviderElement &element) {
                return static_cast<typename P::Element &>(element).patch(patch);
            });
    }

    // As `patch`, for a value and a watcher of it that takes the same change (a list and a view
    // made from it): the watcher gets its patched value instead of its body running again. One
    // that cannot be patched is invalidated, and the watcher with the value it watches.
    template <class P, class PatchP, class W, class PatchW>
    void patch(const P &provider, PatchP &&patch, const W &watcher, PatchW &&watcherPatch) const
    {
        if (const auto core = _core.lock())
            core->patch({{provider.id(),
                          [&](ProviderElement &element) {
                              return static_cast<typename P::Element &>(element).patch(patch);
                          }},
                         {watcher.id(), [&](ProviderElement &element) {
                              return static_cast<typename W::Element &>(element).patch(watcherPatch);
                          }}});
    }

    // Raises an integer state provider by one (building it first when needed).
    template <class T>
        requires std::is_integral_v<T>
    void bump(const StateProvider<T> &provider) const
    {
        if (const auto core = _core.lock())
            core->bump(provider);
    }

    // The container's worker pool, for a value that hands work off the UI thread; it lives as
    // long as the container.
    WorkerPool &workers() const { return _lockCore()->workers(); }

    // Runs when this provider's value is discarded or rebuilt; several run in the order
    // they were registered. Only inside the body.
    void onDispose(std::function<void()> callback) { _lockCore()->onDispose(_building(), std::move(callback)); }

private:
    template <class P>
    static void _invalidateIn(detail::ContainerCore &core, const P &provider)
    {
        if constexpr (std::is_base_of_v<ProviderBase, P>)
            core.invalidateAll(provider);
        else
            core.invalidate(provider.id());
    }

    std::shared_ptr<detail::ContainerCore> _lockCore() const
    {
        auto core = _core.lock();
        if (!core)
            throw StateError(QStringLiteral("The provider container is disposed."));
        return core;
    }
    detail::ProviderNode &_building() const
    {
        const auto node = _node.lock();
        const auto core = _core.lock();
        if (!node || !core || !core->isBuilding(*node))
            throw StateError(QStringLiteral("Providers can be watched only while a provider builds."));
        return *node;
    }

    std::weak_ptr<detail::ContainerCore> _core;
    std::weak_ptr<detail::ProviderNode> _node;
};

} // namespace orvel
