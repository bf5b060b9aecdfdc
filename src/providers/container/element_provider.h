#pragma once

#include "providers/container/provider_base.h"
#include "providers/container/provider_element.h"

#include <memory>
#include <string_view>
#include <utility>

namespace orvel::detail {

// What every keyless provider kind shares: it keeps its body and gives each container a
// holder of kind `E` (an element whose constructor takes the body) for its value.
template <class E, ProviderKind K>
class ElementProvider : public ProviderBase {
public:
    using Element = E;
    using Body = typename Element::Body;
    static constexpr ProviderKind providerKind = K;

    ElementProvider(std::string_view name, Body body, ProviderLifetime lifetime = ProviderLifetime::keepAlive)
        : ProviderBase(name, providerKind, lifetime), _body(std::move(body))
    {
    }

    std::unique_ptr<ProviderElement> createElement(const ProviderKey *) const override
    {
        return std::make_unique<Element>(_body);
    }

private:
    Body _body;
};

} // namespace orvel::detail
