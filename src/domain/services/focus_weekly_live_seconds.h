#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/focus_weekly_goal.h"
#include "domain/services/category_index.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvel {

struct FocusWeeklyLiveSecondsOptions {
    std::optional<Instant> rangeStart{};
    std::optional<Instant> limitRangeStart{};
    std::optional<Instant> now{}; // the current local time when absent
};

// The running session's seconds that count for a weekly goal: (target scope, limit
// scope). The target counts from the latest of the week start and `rangeStart`, the
// limit also from `limitRangeStart`. A goal without a limit scope but with a limit
// measures the limit over the target scope.
std::pair<qint64, qint64> focusWeeklyLiveSecondsForPlan(const FocusWeeklyGoal &goal, const FocusTimerSnapshot &state,
                                                        const std::vector<Category> &categories,
                                                        bool includeCreatorTime,
                                                        const FocusWeeklyLiveSecondsOptions &options = {});

} // namespace orvel
