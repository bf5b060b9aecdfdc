#pragma once

#include "providers/container/element_provider.h"
#include "providers/container/provider.h"

#include <type_traits>

namespace orvel {
namespace detail {

template <class T>
class StateElement final : public PlainElement<T> {
public:
    using PlainElement<T>::PlainElement;

    bool bump() override
    {
        if constexpr (std::is_integral_v<T>) {
            if (!this->_value)
                return false; // the body failed
            this->_value.emplace(*this->_value + 1);
            return true;
        } else {
            return false;
        }
    }

    // False when the value is already `next`.
    bool set(T next)
    {
        if (*this->_value == next)
            return false;
        this->_value.emplace(std::move(next));
        return true;
    }
};

} // namespace detail

// One replaceable value; the body gives the first one. Watchers rebuild when it changes.
template <class T>
class StateProvider final : public detail::ElementProvider<detail::StateElement<T>, ProviderKind::state> {
public:
    using Value = T;
    using detail::ElementProvider<detail::StateElement<T>, ProviderKind::state>::ElementProvider;
};

} // namespace orvel
