#pragma once

#include "domain/models/value_hash.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <typeinfo>

namespace orvel {

// The key of one member of a provider family, of any key type, compared by value: keys of
// different types are never equal, keys of one type compare with its ==.
class ProviderKey {
public:
    template <class K>
    static ProviderKey of(K key)
    {
        return ProviderKey(std::make_shared<const Typed<K>>(std::move(key)));
    }

    // The key when it is of type K, else null.
    template <class K>
    const K *get() const
    {
        const auto *typed = dynamic_cast<const Typed<K> *>(_holder.get());
        return typed ? &typed->key : nullptr;
    }

    bool operator==(const ProviderKey &other) const { return _holder->equals(*other._holder); }
    std::size_t hash() const { return _holder->hash(); }

private:
    struct Holder {
        virtual ~Holder() = default;
        virtual bool equals(const Holder &other) const = 0;
        virtual std::size_t hash() const = 0;
    };

    template <class K>
    struct Typed final : Holder {
        explicit Typed(K value) : key(std::move(value)) {}
        bool equals(const Holder &other) const override
        {
            const auto *same = dynamic_cast<const Typed *>(&other);
            return same && same->key == key;
        }
        std::size_t hash() const override
        {
            if constexpr (requires { key.hash(); })
                return hashCombine(typeid(K).hash_code(), key.hash());
            else if constexpr (requires { hashOf(key); })
                return hashCombine(typeid(K).hash_code(), hashOf(key));
            else
                return hashCombine(typeid(K).hash_code(), std::hash<K>{}(key));
        }
        K key;
    };

    explicit ProviderKey(std::shared_ptr<const Holder> holder) : _holder(std::move(holder)) {}

    std::shared_ptr<const Holder> _holder;
};

} // namespace orvel
