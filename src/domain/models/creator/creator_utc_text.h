#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// The UTC ISO-8601 text the creator JSON forms write for an instant.
inline QString creatorUtcText(const Instant &instant) { return instant.toUtc().toIsoString(); }

} // namespace orvel
