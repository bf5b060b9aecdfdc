#pragma once

#include <string_view>
#include <vector>

namespace orvel {

class ProviderBase;

// Every provider of the program, by name, for the checks over all of them (each read model
// reached by the refresh-everything list, no declared-ahead provider that already exists).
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
