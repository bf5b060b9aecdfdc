#pragma once

#include "providers/container/watched_value.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <map>
#include <optional>
#include <vector>

namespace orvel {

// Every provider value the today page reads, as it last saw them. The creator workspace is
// watched only while the creator workspace is on; otherwise it stays loading and is never read.
struct TodayPageSources {
    WatchedValue<std::vector<Task>> tasks;
    WatchedValue<std::vector<Routine>> routines;
    WatchedValue<std::optional<Task>> focusTask;
    WatchedValue<std::vector<Category>> categories;
    WatchedValue<std::map<qint64, qint64>> completionCounts;
    WatchedValue<std::map<qint64, qint64>> routineSeconds;
    WatchedValue<FocusTimeSnapshot> snapshot;
    WatchedValue<CreatorWorkspace> creator;
    bool creatorEnabled = false;

    bool anyReloading() const
    {
        return tasks.isRefreshing() || routines.isRefreshing() || focusTask.isRefreshing()
               || categories.isRefreshing() || completionCounts.isRefreshing() || routineSeconds.isRefreshing()
               || snapshot.isRefreshing() || creator.isRefreshing();
    }
};

} // namespace orvel
