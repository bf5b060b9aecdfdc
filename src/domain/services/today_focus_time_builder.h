#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/category_time_entry.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/today_focus_time.h"
#include "domain/models/routine.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/task.h"
#include "domain/models/time_entry.h"
#include "domain/services/task_index.h"

#include <optional>
#include <vector>

namespace orvel {

struct TodayFocusTimeInput {
    const std::vector<Task> &tasks;
    const std::vector<Routine> &routines;
    const std::vector<Category> &categories; // every category, deleted ones included
    const std::vector<TimeEntry> &taskEntries;
    const std::vector<RoutineTimeEntry> &routineEntries;
    const std::vector<CategoryTimeEntry> &categoryEntries;
    const CreatorWorkspace *creatorWorkspace = nullptr; // null while the creator feature is off
    std::optional<Instant> now{};                         // the current local time when absent
    // The index of `tasks` when the caller keeps one across builds; made afresh otherwise.
    const TaskIndex *taskIndex = nullptr;
};

// Today's work as rows in display order: the category tree with each category's
// subtree seconds and, beneath it, the tasks (along the task tree) and routines whose
// time counts there; then deleted categories, work without a category, and one row per
// creator platform and content. Only the part of a record on today's date counts.
std::vector<TodayFocusTime> buildTodayFocusTimeEntries(const TodayFocusTimeInput &input);

} // namespace orvel
