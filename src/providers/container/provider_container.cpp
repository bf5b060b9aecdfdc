/*
 * Makes the shared core and disposes it on destruction, even while others still hold it.
 */
#include "providers/container/provider_container.h"

namespace orvel {

ProviderContainer::ProviderContainer(const std::vector<ProviderBinding> &bindings)
    : _core(std::make_shared<detail::ContainerCore>(bindings))
{
}

ProviderContainer::~ProviderContainer() { _core->dispose(); }

} // namespace orvel
