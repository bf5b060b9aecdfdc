/*
 * Enters a provider in the program-wide registry when it is constructed and removes it when it is
 * destroyed.
 */
#include "providers/container/provider_base.h"

#include "providers/container/provider_registry.h"

namespace orvel {

ProviderBase::ProviderBase(std::string_view name, ProviderKind kind, ProviderLifetime lifetime)
    : _name(name), _kind(kind), _lifetime(lifetime)
{
    ProviderRegistry::add(*this);
}

ProviderBase::~ProviderBase() { ProviderRegistry::remove(*this); }

} // namespace orvel
