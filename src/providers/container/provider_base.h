#pragma once

#include "providers/container/provider_key.h"

#include <memory>
#include <optional>
#include <string_view>

namespace orvel {

class ProviderElement;

// Whether a value stays while the container lives or is discarded as soon as nothing
// watches it (the next watcher builds it again).
enum class ProviderLifetime { keepAlive, autoDispose };

// How a provider's value comes about and what its watchers see.
enum class ProviderKind { plain, future, state, controller, notifier, stream };

class ProviderBase;

namespace detail {

// One value in a container: a provider, or one member of a family.
struct ProviderId {
    const ProviderBase *provider = nullptr;
    std::optional<ProviderKey> key{};

    bool operator==(const ProviderId &other) const = default;
};

} // namespace detail

// A provider names how one value is built; the values live in a container. Providers are
// constants of the program (`static const` objects) and must outlive every container.
class ProviderBase {
public:
    // Every provider of the program is known by its name (see provider_registry.h).
    ProviderBase(std::string_view name, ProviderKind kind, ProviderLifetime lifetime);
    virtual ~ProviderBase();
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    std::string_view name() const { return _name; }
    ProviderKind kind() const { return _kind; }
    bool autoDispose() const { return _lifetime == ProviderLifetime::autoDispose; }

    // A new holder for the value of this provider, or of the family member with `key`.
    virtual std::unique_ptr<ProviderElement> createElement(const ProviderKey *key) const = 0;

    detail::ProviderId id() const { return {this, std::nullopt}; }

private:
    std::string_view _name;
    ProviderKind _kind;
    ProviderLifetime _lifetime;
};

} // namespace orvel
