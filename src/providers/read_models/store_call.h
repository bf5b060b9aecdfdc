#pragma once

#include "providers/container/future_work.h"
#include "providers/container/provider.h"
#include "providers/container/provider_ref.h"

#include <memory>
#include <type_traits>

namespace orvel {

// The body of a future provider that is one call on one store: the store is watched on the
// container's thread, the call runs off it.
template <class Store, class Call>
auto storeCall(const Provider<std::shared_ptr<Store>> &store, Call call)
{
    using Value = std::invoke_result_t<Call &, Store &>;
    return [&store, call](ProviderRef &ref) -> FutureWork<Value> {
        const std::shared_ptr<Store> instance = ref.watch(store);
        return [instance, call] { return call(*instance); };
    };
}

// The same for a family member: the call also gets the member's key.
template <class Key, class Store, class Call>
auto storeCallByKey(const Provider<std::shared_ptr<Store>> &store, Call call)
{
    using Value = std::invoke_result_t<Call &, Store &, const Key &>;
    return [&store, call](ProviderRef &ref, const Key &key) -> FutureWork<Value> {
        const std::shared_ptr<Store> instance = ref.watch(store);
        return [instance, call, key] { return call(*instance, key); };
    };
}

} // namespace orvel
