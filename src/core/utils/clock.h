#pragma once

#include "core/utils/instant.h"

#include <functional>

namespace orvel {

// The current time as a rule sees it; tests pass a fixed one instead of sleeping.
using Clock = std::function<Instant()>;

inline Instant systemClock() { return Instant::now(); }

} // namespace orvel
