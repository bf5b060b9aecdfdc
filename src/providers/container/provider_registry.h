#pragma once

#include <string_view>
#include <vector>

namespace orvel {

class ProviderBase;

// Every provider of the program, by name. The invalidation lists name providers this way,
// so a list can hold a provider of a later release: the entry acts once the provider exists.
// Safe to use from any thread.
class ProviderRegistry {
public:
    // The provider of that name, or null when the program has none; a name given to two
    // providers is a broken invariant and throws.
    static const ProviderBase *find(std::string_view name);
    static std::vector<const ProviderBase *> all();

    // Called by every provider as it is built and destroyed.
    static void add(const ProviderBase &provider);
    static void remove(const ProviderBase &provider);
};

} // namespace orvel
