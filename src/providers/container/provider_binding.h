#pragma once

#include "providers/container/provider_base.h"
#include "providers/container/provider_element.h"

#include <functional>
#include <memory>

namespace orvel {

// A provider whose value a container takes from outside instead of from the provider's body.
class ProviderBinding {
public:
    using ElementFactory = std::function<std::unique_ptr<ProviderElement>()>;

    ProviderBinding(const ProviderBase &provider, ElementFactory element)
        : _provider(&provider), _element(std::move(element))
    {
    }

    const ProviderBase &provider() const { return *_provider; }
    std::unique_ptr<ProviderElement> createElement() const { return _element(); }

private:
    const ProviderBase *_provider;
    ElementFactory _element;
};

} // namespace orvel
