/*
 * Builds the filter for one page of the timer history from the page's state, counting time ranges
 * back from the local midnight of the given moment.
 */
#include "features/timer/timer_history_query.h"

namespace orvel {
namespace {

constexpr qint64 kDaySeconds = 86'400;

// How many seconds before today's midnight a range starts.
qint64 rangeLead(TimerRange range)
{
    // Today counts as a day of its own, so seven days reach back six: on the 10th the range starts
    // at midnight of the 4th.
    switch (range) {
    case TimerRange::sevenDays:
        return 6 * kDaySeconds;
    case TimerRange::thirtyDays:
        return 29 * kDaySeconds;
    case TimerRange::all:
    case TimerRange::today:
        break;
    }
    return 0;
}

} // namespace

TimerHistoryFilter timerHistoryFilter(const TimerHistoryQueryState &state, const Instant &now)
{
    // `pages` must hold at least one entry for back(); the state starts and resets with a single
    // empty cursor.
    TimerHistoryFilter filter{.query = state.search,
                              .recordType = state.recordType,
                              .trash = state.trash,
                              .limit = TimerHistoryQueryState::kPageSize + 1,
                              .cursor = state.pages.back()};
    if (state.range != TimerRange::all) {
        const Instant local = now.toLocal();
        const Instant midnight = Instant::local(local.year(), local.month(), local.day());
        filter.rangeStart = midnight.addSeconds(-rangeLead(state.range));
        filter.rangeEnd = midnight.addSeconds(kDaySeconds);
    }
    return filter;
}

} // namespace orvel
