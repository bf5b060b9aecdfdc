#pragma once

#include "providers/container/declared_ahead_provider.h"

#include <array>

// The providers that the invalidation lists name before their subsystem exists. When a
// subsystem brings one, its entry leaves this table and the lists name the real provider.
namespace orvel::declared_ahead {

// Sync.
inline constexpr DeclaredAheadProvider syncAccountControllerProvider{"syncAccountControllerProvider"};

inline constexpr std::array table{
    &syncAccountControllerProvider,
};

} // namespace orvel::declared_ahead
