#pragma once

#include "providers/container/provider_container_core.h"
#include "core/errors/errors.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>

namespace orvel {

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

    // Discards the value of a provider, of every member of a family, or of one member.
    template <class P>
    void invalidate(const P &provider) const
    {
        const auto core = _core.lock();
        if (!core)
            return;
        if constexpr (std::is_base_of_v<ProviderBase, P>)
            core->invalidateAll(provider);
        else
            core->invalidate(provider.id());
    }

    // By name, in order, so a list can name a provider of a later release: a name that no
    // provider of the program has yet is only recorded, a provider without a value here is
    // left alone.
    void invalidate(std::initializer_list<std::string_view> providers) const
    {
        if (const auto core = _core.lock()) {
            for (const std::string_view provider : providers)
                core->invalidateNamed(provider, std::nullopt);
        }
    }
    template <class K>
    void invalidateMember(std::string_view family, K key) const
    {
        if (const auto core = _core.lock())
            core->invalidateNamed(family, ProviderKey::of(std::move(key)));
    }
    // Raises an integer state provider by one, by name (building it first when needed).
    void bump(std::string_view provider) const
    {
        if (const auto core = _core.lock())
            core->bumpNamed(provider);
    }

    // Runs when this provider's value is discarded or rebuilt; several run in the order
    // they were registered. Only inside the body.
    void onDispose(std::function<void()> callback) { _lockCore()->onDispose(_building(), std::move(callback)); }

private:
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
