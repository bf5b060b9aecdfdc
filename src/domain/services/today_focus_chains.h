#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/category_time_entry.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/focus/focus_chain.h"
#include "domain/models/routine.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/task.h"
#include "domain/models/time_entry.h"
#include "domain/services/task_index.h"

#include <optional>
#include <vector>

namespace orvel {

struct TodayFocusChainsInput {
    const std::vector<Category> &categories;
    const std::vector<CategoryTimeEntry> &categoryEntries;
    const std::vector<CreatorTimeEntry> &creatorEntries; // today's, the running one included
    const std::vector<RoutineTimeEntry> &routineEntries;
    const std::vector<Routine> &routines;
    const std::vector<TimeEntry> &taskEntries;
    const std::vector<Task> &tasks;
    std::optional<Instant> now{}; // the current local time when absent
    // The index of `tasks` when the caller keeps one across builds; made afresh otherwise.
    const TaskIndex *taskIndex = nullptr;
};

// Today's blocks of uninterrupted work: sessions on one target at most five minutes
// apart, clipped to today up to now, ordered by start.
std::vector<FocusChain> buildTodayFocusChains(const TodayFocusChainsInput &input);

} // namespace orvel
