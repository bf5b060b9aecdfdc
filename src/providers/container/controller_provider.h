#pragma once

#include "providers/container/element_provider.h"
#include "providers/container/provider_element.h"
#include "providers/container/provider_ref.h"

#include <functional>
#include <memory>

namespace orvel {
namespace detail {

// Holds a controller or notifier object and rebuilds the watchers on each of its
// notifications; `Read` gives what a watcher sees of it.
template <class C, class Read>
class ListenedElement final : public ProviderElement {
public:
    using Body = std::function<std::shared_ptr<C>(ProviderRef &)>;

    explicit ListenedElement(Body body) : _body(std::move(body)) {}

    void build(ProviderRef &ref, ProviderElementHost &host) override
    {
        _object = _body(ref);
        _listener = _object->addListener([&host] { host.valueChanged(); });
    }
    void discard() override
    {
        if (!_object)
            return; // the body failed
        _object->removeListener(_listener);
        _object->dispose();
        _object.reset();
    }

    decltype(auto) value() const { return Read{}(_object); }
    std::shared_ptr<C> controller() const { return _object; }

private:
    Body _body;
    std::shared_ptr<C> _object;
    int _listener = 0;
};

struct ControllerState {
    template <class C>
    const typename C::State &operator()(const std::shared_ptr<C> &controller) const
    {
        return controller->state();
    }
};

struct NotifierObject {
    template <class N>
    const std::shared_ptr<N> &operator()(const std::shared_ptr<N> &notifier) const
    {
        return notifier;
    }
};

} // namespace detail

// A controller object (a StateController) that publishes a state: watchers see the state
// and rebuild on each new one; code reaches the object through `controller`. The container
// disposes the object when it discards the value.
template <class C>
class ControllerProvider final
    : public detail::ElementProvider<detail::ListenedElement<C, detail::ControllerState>, ProviderKind::controller> {
public:
    using Value = typename C::State;
    using detail::ElementProvider<detail::ListenedElement<C, detail::ControllerState>, ProviderKind::controller>::ElementProvider;
};

// An object that notifies listeners (a ChangeNotifier): watchers get the object and rebuild
// on each notification. The container disposes the object when it discards the value.
template <class N>
class NotifierProvider final
    : public detail::ElementProvider<detail::ListenedElement<N, detail::NotifierObject>, ProviderKind::notifier> {
public:
    using Value = std::shared_ptr<N>;
    using detail::ElementProvider<detail::ListenedElement<N, detail::NotifierObject>, ProviderKind::notifier>::ElementProvider;
};

} // namespace orvel
