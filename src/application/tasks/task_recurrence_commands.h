#pragma once

#include "application/common/command_result.h"
#include "application/tasks/task_recurrence_command_invalidator.h"
#include "core/utils/instant.h"
#include "domain/models/task.h"
#include "domain/recurrence/recurrence_edit_scope.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"
#include "domain/repositories/task_recurrence_repository.h"

#include <optional>

namespace orvel {

// Series commands: create a recurring series, convert a task into one, edit and skip
// occurrences. Every rule lives in the store: its argument and format errors come back as
// validation failures, everything else as repository failures, all with the code
// "task_recurrence_error". Reports no usage.
class TaskRecurrenceCommands {
public:
    TaskRecurrenceCommands(TaskRecurrenceRepository &store, TaskRecurrenceCommandInvalidator &invalidator);

    // The task of the first occurrence.
    CommandResult<Task> create(const RecurrenceSchedule &schedule, const TaskRecurrenceTemplate &taskTemplate);
    CommandResult<Task> convert(qint64 taskId, const RecurrenceSchedule &schedule,
                                const TaskRecurrenceTemplate &taskTemplate);
    // Without a schedule the series keeps its own.
    CommandResult<Task> update(qint64 taskId, const std::optional<RecurrenceSchedule> &schedule,
                               RecurrenceEditScope scope, const TaskRecurrenceTemplate &taskTemplate);
    // The next occurrence after a single skip, if there is one.
    CommandResult<std::optional<Task>> skip(qint64 taskId, RecurrenceEditScope scope);
    // Skips the open occurrences before the day of `now`; the value is how many.
    CommandResult<qint64> skipOverdue(qint64 seriesId, const Instant &now);

private:
    template <class T, class Action, class Invalidate>
    CommandResult<T> _execute(Action &&action, Invalidate &&invalidate);

    TaskRecurrenceRepository &_store;
    TaskRecurrenceCommandInvalidator &_invalidator;
};

} // namespace orvel
