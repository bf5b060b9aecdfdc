/*
 * Moves and closes a listener handle; id 0 marks a handle that holds none.
 */
#include "providers/container/provider_subscription.h"

#include "providers/container/provider_container_core.h"

#include <utility>

namespace orvel {

ProviderSubscription::ProviderSubscription(ProviderSubscription &&other) noexcept
    : _core(std::move(other._core)), _id(std::exchange(other._id, 0))
{
}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept
{
    if (this != &other) {
        // Closes the listener held so far first; once its id is overwritten, nothing here could
        // unsubscribe it.
        close();
        _core = std::move(other._core);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (const auto core = _core.lock(); core && _id != 0)
        core->unsubscribe(_id);
    _core.reset();
    _id = 0;
}

} // namespace orvel
