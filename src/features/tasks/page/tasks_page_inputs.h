#pragma once

#include "providers/container/async_value.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/services/overtime_signal.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace orvel {

// The last value a future provider gave the tasks page: a reload (loading) or a failure after
// a value keeps that value on screen; a failure before any value is kept as the error.
template <class T>
class TasksPageLatest {
public:
    void take(const AsyncValue<T> &next)
    {
        if (next.hasValue() || (next.hasError() && !_latest.hasValue()))
            _latest = next;
    }
    const AsyncValue<T> &latest() const { return _latest; }
    // Null while loading or failed.
    const T *value() const { return _latest.hasValue() ? &_latest.value() : nullptr; }
    // The value, or an empty one while loading or failed.
    T valueOrEmpty() const { return _latest.hasValue() ? _latest.value() : T{}; }
    // The value itself, not a copy (null while loading or failed): the same object until the
    // provider gives a new one.
    std::shared_ptr<const T> shared() const
    {
        if (!_latest.hasValue())
            return nullptr;
        const auto owner = std::make_shared<const AsyncValue<T>>(_latest);
        return std::shared_ptr<const T>(owner, &owner->value());
    }

private:
    AsyncValue<T> _latest;
};

// The recorded seconds by task with the running task timer's whole seconds added to its task.
std::map<qint64, qint64> tasksPageTimeTotals(const std::map<qint64, qint64> &recorded, const FocusTimerSnapshot &timer);

// The categories whose time, the running timer counted, warrants a warning.
std::map<qint64, OvertimeSignal> tasksPageCategorySignals(const std::vector<Category> &categories,
                                                          const FocusTimeSnapshot &snapshot,
                                                          const FocusTimerSnapshot &timer);

std::map<qint64, QString> tasksPageCategoryNames(const std::vector<Category> &categories);
std::map<qint64, QString> tasksPagePlatformNames(const std::vector<CreatorPlatform> &platforms);

} // namespace orvel
