#pragma once

#include "domain/models/routine_time_entry.h"
#include "domain/models/task.h"
#include "ui/widgets/orvel_icons.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace orvel {

// The small pieces of a routine card.

// A compact outlined chip: an icon and one line of text cut with an ellipsis.
QWidget *routineChip(OrvelIcon icon, const QString &text, const QString &key);

// `_StatPill`: the icon in the accent colour, the value and its label on a tinted pill.
QWidget *routineStatPill(OrvelIcon icon, const QString &value, const QString &label, const QString &key);

struct RoutineTaskRowActions {
    std::function<void(const Task &)> toggle;
    std::function<void(const Task &)> edit;
    std::function<void(const Task &)> toggleTimer;
    std::function<void(const Task &)> remove;
};

// `_RoutineTaskRow`, "routine-task-<id>": the check box, the title (struck through when done),
// and the edit, timer and delete buttons; the timer button shows whether the timer runs on it.
QWidget *routineTaskRow(const Task &task, bool timerRunsOnTask, const RoutineTaskRowActions &actions);

// A timer record of the selected day, "routine-record-<id>": the clock, "09:00–09:30" over the
// duration, and the delete button.
QWidget *routineRecordRow(const RoutineTimeEntry &entry, std::function<void(const RoutineTimeEntry &)> remove);

// "09:00–09:30": the record's start and end in local time.
QString routineRecordSpan(const RoutineTimeEntry &entry);

} // namespace orvel
