/*
 * Hashes a paging position over the same three fields its equality compares, so equal cursors hash
 * alike.
 */
#include "domain/models/timer_history_cursor.h"

#include "domain/models/value_hash.h"

namespace orvel {

std::size_t TimerHistoryCursor::hash() const
{
    return hashCombine(hashCombine(hashOf(_orderingText), hashOf(_id)), hashOf(_recordTypeValue));
}

std::size_t hashOf(const TimerHistoryCursor &cursor) { return cursor.hash(); }

} // namespace orvel
