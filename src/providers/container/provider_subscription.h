#pragma once

#include <QtGlobal>
#include <memory>

namespace orvel {

namespace detail {
class ContainerCore;
}

// A listener on one provider that a view holds: while it is open the value stays (an
// auto-disposed one is not discarded) and each new value reaches the listener on the
// container's thread. Closes when destroyed; a container that ends first closes it, so it
// never acts on a container that is gone.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<detail::ContainerCore> core, quint64 id) : _core(std::move(core)), _id(id) {}
    ~ProviderSubscription() { close(); }
    ProviderSubscription(ProviderSubscription &&other) noexcept;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;

    void close();

private:
    std::weak_ptr<detail::ContainerCore> _core;
    quint64 _id = 0;
};

} // namespace orvel
