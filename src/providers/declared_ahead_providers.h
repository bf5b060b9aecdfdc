#pragma once

#include "providers/container/declared_ahead_provider.h"

#include <array>

// The providers that the invalidation lists name before their subsystem exists. When a
// subsystem brings one, its entry leaves this table and the lists name the real provider.
namespace orvel::declared_ahead {

inline constexpr std::array<const DeclaredAheadProvider *, 0> table{};

} // namespace orvel::declared_ahead
