#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/focus/today_overview.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <map>
#include <vector>

namespace orvel {

struct TodayOverviewInput {
    const Task *currentFocus = nullptr;
    const std::vector<CreatorContentIdea> &ideas; // empty while the creator feature is off
    Instant now{};
    const std::map<qint64, qint64> &todayCompletionCounts; // by routine id
    const std::map<qint64, qint64> &todayDurationSeconds;  // by routine id
    const std::vector<Routine> &routines;
    const std::vector<Task> &tasks;
};

// The today page's lists: open tasks (not routine tasks), today's and overdue tasks,
// routines still due today, overdue and upcoming content ideas, and the current focus
// task while it is open.
TodayOverview buildTodayOverview(const TodayOverviewInput &input);

} // namespace orvel
