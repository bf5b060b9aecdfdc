#pragma once

#include "providers/container/declared_ahead_provider.h"

#include <array>

// The providers that the invalidation lists name before their subsystem exists. When a
// subsystem brings one, its entry leaves this table and the lists name the real provider.
namespace orvel::declared_ahead {

// Notes.
inline constexpr DeclaredAheadProvider notesDataRevisionProvider{"notesDataRevisionProvider"};
inline constexpr DeclaredAheadProvider notesBindingProvider{"notesBindingProvider"};

inline constexpr std::array table{
    &notesDataRevisionProvider,
    &notesBindingProvider,
};

} // namespace orvel::declared_ahead
