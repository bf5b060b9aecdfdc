/*
 * Keeps one process-wide name index of providers behind a mutex. Entries come and go with the
 * providers' lifetimes and hold plain pointers, not ownership. Duplicate names are accepted on
 * entry and reported only when looked up.
 */
#include "providers/container/provider_registry.h"

#include "providers/container/provider_base.h"
#include "core/errors/errors.h"

#include <QString>
#include <algorithm>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct Registry {
    std::mutex mutex;
    // The keys are views, so a provider's name must stay alive and unchanged while it is
    // registered.
    std::multimap<std::string_view, const ProviderBase *> providers;
};

// Built by the first provider, so it outlives every provider of the program.
Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

const ProviderBase *ProviderRegistry::find(std::string_view name)
{
    Registry &providers = registry();
    const std::lock_guard lock(providers.mutex);
    const auto [first, last] = providers.providers.equal_range(name);
    if (first == last)
        return nullptr;
    // A second entry in the range means a shared name: with one match the next position is `last`,
    // with two it is not.
    if (std::next(first) != last)
        throw StateError(u"Two providers are named "_s + QString::fromLatin1(name.data(), qsizetype(name.size())) + u"."_s);
    return first->second;
}

std::vector<const ProviderBase *> ProviderRegistry::all()
{
    Registry &providers = registry();
    const std::lock_guard lock(providers.mutex);
    std::vector<const ProviderBase *> result;
    for (const auto &[name, provider] : providers.providers)
        result.push_back(provider);
    return result;
}

void ProviderRegistry::add(const ProviderBase &provider)
{
    Registry &providers = registry();
    const std::lock_guard lock(providers.mutex);
    providers.providers.emplace(provider.name(), &provider);
}

void ProviderRegistry::remove(const ProviderBase &provider)
{
    Registry &providers = registry();
    const std::lock_guard lock(providers.mutex);
    const auto [first, last] = providers.providers.equal_range(provider.name());
    // Matches by address, since another provider may share the name; one that is not registered
    // leaves the map as it is.
    const auto found = std::find_if(first, last, [&](const auto &entry) { return entry.second == &provider; });
    if (found != last)
        providers.providers.erase(found);
}

} // namespace orvel
