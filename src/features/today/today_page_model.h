#pragma once

#include "core/utils/instant.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/focus/today_focus_group.h"
#include "domain/models/focus/today_focus_time.h"
#include "domain/models/focus/today_overview.h"
#include "domain/models/timer_target_type.h"
#include "domain/services/task_index.h"
#include "features/today/today_page_sources.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// Which cards still wait for their first value, and so show a progress bar.
struct TodayLoadingFlags {
    bool focus = false;
    bool routines = false;
    bool tasks = false; // today's and the overdue tasks
    bool ideas = false; // both idea cards
    bool tracked = false;

    bool operator==(const TodayLoadingFlags &other) const = default;
};

// What one build of the today page shows, computed afresh from the sources and `now`.
struct TodayPageModel {
    TodayOverview overview;
    // The first failed value's text, in the order tasks, routines, focus task, categories,
    // completion counts, routine seconds, snapshot, creator workspace.
    std::optional<QString> firstError;
    TodayLoadingFlags loading;
};

TodayPageModel buildTodayPageModel(const TodayPageSources &sources, const Instant &now);

// The focus picker's groups of the overview's open tasks, with the categories and, while the
// creator workspace is on, its platforms.
std::vector<TodayFocusGroup> buildTodayPageFocusGroups(const TodayOverview &overview, const TodayPageSources &sources);

// Today's tracked time with the displayed timer's session counted live; empty while the focus
// snapshot has no value. `tasks` indexes the sources' tasks (or the empty list before them).
std::vector<TodayFocusTime> buildTodayTrackedEntries(const TodayPageSources &sources, const TaskIndex &tasks,
                                                     const FocusTimerSnapshot &displayed, const Instant &now);

// The running timer's target id when the target is of `kind`, else nothing.
std::optional<qint64> todayRunningTargetId(const FocusTimerSnapshot &timer, TimerTargetType kind);

} // namespace orvel
