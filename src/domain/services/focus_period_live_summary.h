#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_period_summary.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/focus/focus_timer_snapshot.h"

#include <optional>

namespace orvel {

// The stored period figures with the running session's seconds and days added. A
// creator session counts only while creator time is included. `now` defaults to the
// current local time, read once.
FocusPeriodSummary focusPeriodSummaryWithLiveTimer(const FocusTimeSnapshot &snapshot, const FocusTimerSnapshot &state,
                                                   bool includeCreatorTime,
                                                   std::optional<Instant> now = std::nullopt);

// The whole live seconds that fall after `rangeStart`, never more than the elapsed time.
namespace detail {
qint64 liveSecondsInRange(const FocusTimerSnapshot &state, const Instant &rangeStart, const Instant &now);
} // namespace detail

} // namespace orvel
