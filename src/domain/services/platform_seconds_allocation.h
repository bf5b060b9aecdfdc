#pragma once

#include "domain/models/creator_platform_attribution.h"

#include <vector>

namespace orvel {

// Splits `seconds` evenly over the first attribution of every distinct platform (all
// attributions without a platform count as one); the first (seconds mod n) get one
// second more, so the shares add up to `seconds`. Empty for no seconds or no platform.
std::vector<CreatorPlatformAttribution> allocateDistinctPlatformSeconds(
    const std::vector<CreatorPlatformAttribution> &attributions, qint64 seconds);

} // namespace orvel
