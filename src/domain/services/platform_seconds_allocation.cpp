/*
 * Divides whole seconds among platforms after dropping repeats of a platform.
 */
#include "domain/services/platform_seconds_allocation.h"

#include <algorithm>

namespace orvel {

std::vector<CreatorPlatformAttribution> allocateDistinctPlatformSeconds(
    const std::vector<CreatorPlatformAttribution> &attributions, qint64 seconds)
{
    if (seconds <= 0)
        return {};
    // Pointers into the input keep its order, which decides who gets the spare seconds.
    std::vector<const CreatorPlatformAttribution *> distinct;
    for (const CreatorPlatformAttribution &attribution : attributions) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const CreatorPlatformAttribution *taken) {
            return taken->platformId() == attribution.platformId();
        });
        if (!seen)
            distinct.push_back(&attribution);
    }
    const qint64 n = qint64(distinct.size());
    std::vector<CreatorPlatformAttribution> shares;
    shares.reserve(distinct.size());
    for (qint64 i = 0; i < n; ++i) {
        const CreatorPlatformAttribution &taken = *distinct[std::size_t(i)];
        // 10 seconds over three platforms gives 4, 3 and 3. With no platform the loop body never
        // runs, so `n` is not a zero divisor.
        shares.emplace_back(taken.platformId(), taken.name(), taken.priority(), seconds / n + (i < seconds % n ? 1 : 0));
    }
    return shares;
}

} // namespace orvel
