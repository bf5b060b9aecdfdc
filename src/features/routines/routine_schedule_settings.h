#pragma once

#include "domain/models/routine_completion_mode.h"

#include <QString>
#include <set>
#include <vector>

namespace orvel {

// What the schedule dialog gives back: the chosen weekdays (ascending, maybe none), the
// platform ids it was handed (ascending), the mode and a target within the mode's bounds.
struct RoutineScheduleSettings {
    std::vector<int> scheduledWeekdays{};
    std::vector<qint64> platformIds{};
    RoutineCompletionMode completionMode = RoutineCompletionMode::repetitions;
    qint64 completionTarget = 1;
    bool operator==(const RoutineScheduleSettings &) const = default;
};

// The texts of the dialog's three number fields. Both modes' fields live side by side, so a
// switch of mode keeps what was typed in the other.
struct RoutineScheduleFields {
    QString repetitions;
    QString hours;
    QString minutes;
    bool operator==(const RoutineScheduleFields &) const = default;
};

// The fields as the dialog opens: the target in its own mode's fields, "1" repetitions or
// 0 hours 30 minutes in the other's.
RoutineScheduleFields routineScheduleInitialFields(RoutineCompletionMode mode, qint64 target);

// "Kaydet": only the chosen mode's fields count, a text that is no whole number counts as
// missing (1 repetition, 0 hours or minutes), and the target is held within the mode's bounds.
RoutineScheduleSettings routineScheduleSettingsFrom(const std::set<int> &weekdays, std::vector<qint64> platformIds,
                                                    RoutineCompletionMode mode, const RoutineScheduleFields &fields);

} // namespace orvel
