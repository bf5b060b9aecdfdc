#pragma once

#include "providers/container/invalidation_record.h"
#include "providers/container/provider_binding.h"
#include "providers/container/provider_container_core.h"
#include "providers/container/provider_ref.h"
#include "providers/container/provider_subscription.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvel {

// The home of every provider's value: built lazily on first read or watch, kept or
// discarded by the rules of its kind, rebuilt after an invalidation. Used on the thread that
// created it; future and stream values are delivered on that thread by its event loop.
// Destroying the container discards every value (running the disposal callbacks) and
// closes every subscription.
class ProviderContainer {
public:
    explicit ProviderContainer(const std::vector<ProviderBinding> &bindings = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // The threads of the program's work off the UI thread; future bodies run on them too.
    WorkerPool &workers() const { return _core->workers(); }

    // A reference that reads and invalidates but does not watch: the one a view holds.
    ProviderRef ref() const { return ProviderRef(_core, {}); }

    template <class P>
    auto read(const P &provider) const
    {
        return ref().read(provider);
    }
    template <class P>
    auto controller(const P &provider) const
    {
        return ref().controller(provider);
    }
    template <class P>
    void setState(const P &provider, typename P::Value value) const
    {
        ref().setState(provider, std::move(value));
    }
    template <class P>
    void invalidate(const P &provider) const
    {
        ref().invalidate(provider);
    }

    // `listener` gets each new value (of the provider's Value type) after it changed, on
    // this thread. Building starts at once.
    template <class P, class Listener>
    [[nodiscard]] ProviderSubscription listen(const P &provider, Listener listener) const
    {
        // Providers are constants of the program and are kept by address; family members
        // are small values and are kept by copy.
        const auto target = [&] {
            if constexpr (std::is_base_of_v<ProviderBase, P>)
                return &provider;
            else
                return provider;
        }();
        const std::weak_ptr<detail::ContainerCore> core = _core;
        const quint64 id = _core->subscribe(provider.id(), [core, target, listener = std::move(listener)] {
            const ProviderRef reader(core, {});
            using Value = decltype(reader.read(provider));
            std::optional<Value> value;
            try {
                if constexpr (std::is_base_of_v<ProviderBase, P>)
                    value.emplace(reader.read(*target));
                else
                    value.emplace(reader.read(target));
            } catch (...) {
                return; // a plain value whose body failed: the listener hears of its next rebuild
            }
            listener(*value);
        });
        return ProviderSubscription(_core, id);
    }

    void setInvalidationRecorder(InvalidationRecorder recorder) { _core->setRecorder(std::move(recorder)); }

private:
    std::shared_ptr<detail::ContainerCore> _core;
};

} // namespace orvel
