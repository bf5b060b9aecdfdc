#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/focus/work_time_summary.h"

#include <vector>

namespace orvel {

// The summary as if the running session had just been saved: its seconds on the rows
// it counts for (a category and all its ancestors, or its platforms), one session per
// row, and the totals. Unchanged while no session of a whole second runs, and for a
// creator session without a workspace.
WorkTimeSummary workTimeSummaryWithLiveTimer(const WorkTimeSummary &summary, const std::vector<Category> &categories,
                                             const FocusTimerSnapshot &state, const CreatorWorkspace *workspace);

} // namespace orvel
