#pragma once

#include "providers/container/element_provider.h"
#include "providers/container/provider_binding.h"
#include "providers/container/provider_element.h"
#include "providers/container/provider_ref.h"

#include <functional>
#include <optional>

namespace orvel {
namespace detail {

// Holds the value its body returned; a state element replaces it afterwards.
template <class T>
class PlainElement : public ProviderElement {
public:
    using Body = std::function<T(ProviderRef &)>;

    explicit PlainElement(Body body) : _body(std::move(body)) {}

    void build(ProviderRef &ref, ProviderElementHost &) override { _value.emplace(_body(ref)); }
    void discard() override { _value.reset(); }
    const T &value() const { return *_value; }

protected:
    std::optional<T> _value;

private:
    Body _body;
};

} // namespace detail

// A value built once, on first use; rebuilt after an invalidation or when something it
// watches changes. With `autoDispose`, discarded as soon as nothing watches it.
template <class T>
class Provider final : public detail::ElementProvider<detail::PlainElement<T>, ProviderKind::plain> {
public:
    using Value = T;
    using Result = T;
    using Element = detail::PlainElement<T>;
    using detail::ElementProvider<Element, ProviderKind::plain>::ElementProvider;

    // For a container that takes this value from outside.
    ProviderBinding bind(T value) const
    {
        return ProviderBinding(*this, [value] { return std::make_unique<Element>([value](ProviderRef &) { return value; }); });
    }
};

} // namespace orvel
