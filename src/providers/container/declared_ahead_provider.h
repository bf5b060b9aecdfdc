#pragma once

#include <string_view>

namespace orvel {

// A provider of a subsystem that is not built yet, known by its name until it exists, so the
// invalidation lists can carry it already. Invalidating or raising it only records the request.
// Every one stands in the table of providers/declared_ahead_providers.h.
class DeclaredAheadProvider {
public:
    constexpr explicit DeclaredAheadProvider(std::string_view name) : _name(name) {}

    constexpr std::string_view name() const { return _name; }

private:
    std::string_view _name;
};

} // namespace orvel
