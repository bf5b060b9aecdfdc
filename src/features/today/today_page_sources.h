#pragma once

#include "providers/container/async_value.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

// What the today page keeps of one future provider: the last value it gave, which a reload or a
// failed reload leaves on screen, and the error of its last failure until a value follows it.
template <class T>
class TodayWatched {
public:
    void take(const AsyncValue<T> &next)
    {
        _reloading = next.isLoading() && (_value.hasValue() || _error);
        if (next.hasValue()) {
            _value = next;
            _error = nullptr;
        } else if (next.hasError()) {
            _error = next.error();
        }
    }
    // A value or an error was there and the next one is on its way.
    bool reloading() const { return _reloading; }
    // Neither a value nor an error yet: the first load runs.
    bool stillLoading() const { return !_value.hasValue() && !_error; }
    const T *value() const { return _value.hasValue() ? &_value.value() : nullptr; }
    const T &valueOr(const T &fallback) const { return _value.hasValue() ? _value.value() : fallback; }
    const std::exception_ptr &error() const { return _error; }

private:
    AsyncValue<T> _value;
    std::exception_ptr _error;
    bool _reloading = false;
};

// Every provider value the today page reads, as it last saw them. The creator workspace is
// watched only while the creator workspace is on; otherwise it stays loading and is never read.
struct TodayPageSources {
    TodayWatched<std::vector<Task>> tasks;
    TodayWatched<std::vector<Routine>> routines;
    TodayWatched<std::optional<Task>> focusTask;
    TodayWatched<std::vector<Category>> categories;
    TodayWatched<std::map<qint64, qint64>> completionCounts;
    TodayWatched<std::map<qint64, qint64>> routineSeconds;
    TodayWatched<FocusTimeSnapshot> snapshot;
    TodayWatched<CreatorWorkspace> creator;
    bool creatorEnabled = false;

    bool anyReloading() const
    {
        return tasks.reloading() || routines.reloading() || focusTask.reloading() || categories.reloading()
               || completionCounts.reloading() || routineSeconds.reloading() || snapshot.reloading()
               || creator.reloading();
    }
};

} // namespace orvel
