#pragma once

#include "providers/container/provider_base.h"
#include "providers/container/provider_ref.h"
#include "core/errors/errors.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {

// One member of a family: the family and the member's key.
template <class E>
struct ProviderMember {
    using Element = E;

    const ProviderBase *family;
    ProviderKey key;

    detail::ProviderId id() const { return {family, key}; }
};

// A provider that takes a key: each distinct key (compared by value) has its own value,
// built and discarded on its own. `Kind` is the provider kind of each member
// (`Provider<T>` or `FutureProvider<T>`).
template <class Kind, class Key>
class ProviderFamily final : public ProviderBase {
public:
    using Element = typename Kind::Element;
    using Body = std::function<typename Kind::Result(ProviderRef &, const Key &)>;

    ProviderFamily(std::string_view name, Body body, ProviderLifetime lifetime = ProviderLifetime::autoDispose)
        : ProviderBase(name, Kind::providerKind, lifetime), _body(std::move(body))
    {
    }

    ProviderMember<Element> operator()(Key key) const { return {this, ProviderKey::of(std::move(key))}; }

    std::unique_ptr<ProviderElement> createElement(const ProviderKey *key) const override
    {
        if (!key || !key->get<Key>())
            throw StateError(QStringLiteral("A family is read through one of its members."));
        return std::make_unique<Element>([body = _body, key = *key->get<Key>()](ProviderRef &ref) {
            return body(ref, key);
        });
    }

private:
    Body _body;
};

} // namespace orvel
