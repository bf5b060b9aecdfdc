#pragma once

#include "domain/models/category_time_entry.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/time_entry.h"

#include <map>
#include <vector>

namespace orvel {

// Stored views with the running session counted as if it had just been saved. Each
// returns its input unchanged unless a session of at least one whole second runs on
// a target the view holds.

// Direct seconds by category, with the session's seconds on its category at start
// (task, category, and routine sessions without platforms).
std::map<qint64, qint64> categoryDirectTimeWithLiveTimer(const std::map<qint64, qint64> &secondsByCategory,
                                                         const FocusTimerSnapshot &state);

std::vector<TimeEntry> taskEntriesWithLiveTimer(const std::vector<TimeEntry> &entries, const FocusTimerSnapshot &state);
std::vector<RoutineTimeEntry> routineEntriesWithLiveTimer(const std::vector<RoutineTimeEntry> &entries,
                                                          const FocusTimerSnapshot &state);
std::vector<CategoryTimeEntry> categoryEntriesWithLiveTimer(const std::vector<CategoryTimeEntry> &entries,
                                                            const FocusTimerSnapshot &state);

// A platform session becomes one more platform time record of today; a content idea
// or block session is attached as the workspace's running creator time entry.
CreatorWorkspace creatorWorkspaceWithLiveTimer(const CreatorWorkspace &workspace, const FocusTimerSnapshot &state);

} // namespace orvel
