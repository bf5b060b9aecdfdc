/*
 * Folds all seven filter fields into one hash, one after another, so that it agrees with the
 * defaulted equality.
 */
#include "domain/models/timer_history_filter.h"

#include "domain/models/value_hash.h"

namespace orvel {

std::size_t TimerHistoryFilter::hash() const
{
    std::size_t seed = hashOf(query);
    for (std::size_t part : {hashOf(recordType), hashOf(rangeStart), hashOf(rangeEnd),
                             hashOf(trash), hashOf(limit), hashOf(cursor)})
        seed = hashCombine(seed, part);
    return seed;
}

} // namespace orvel
