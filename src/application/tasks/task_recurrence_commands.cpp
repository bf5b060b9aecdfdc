/*
 * Forwards each recurrence command to the store and, through the shared rule executor, hands back
 * its outcome as a command result. Every command pairs a store call with a callback that tells the
 * invalidator which task changed. Both lambdas capture parameters by reference, so they must run
 * before the command returns.
 */
#include "application/tasks/task_recurrence_commands.h"

#include "application/common/store_rule_executor.h"

using namespace Qt::StringLiterals;

namespace orvel {

TaskRecurrenceCommands::TaskRecurrenceCommands(TaskRecurrenceRepository &store,
                                               TaskRecurrenceCommandInvalidator &invalidator)
    : _store(store), _invalidator(invalidator)
{
}

// Private and defined here, so only commands in this source file can instantiate it.
template <class T, class Action, class Invalidate>
CommandResult<T> TaskRecurrenceCommands::_execute(Action &&action, Invalidate &&invalidate)
{
    return executeStoreRuleCommand<T>(std::forward<Action>(action), u"task_recurrence_error"_s,
                                      std::forward<Invalidate>(invalidate));
}

CommandResult<Task> TaskRecurrenceCommands::create(const RecurrenceSchedule &schedule,
                                                   const TaskRecurrenceTemplate &taskTemplate)
{
    // The id comes from the returned task, since the caller has none before the series exists.
    return _execute<Task>([&] { return _store.createSeries(schedule, taskTemplate); },
                          [&](const Task &task) { _invalidator.invalidateRecurrenceData(task.id()); });
}

CommandResult<Task> TaskRecurrenceCommands::convert(qint64 taskId, const RecurrenceSchedule &schedule,
                                                    const TaskRecurrenceTemplate &taskTemplate)
{
    return _execute<Task>([&] { return _store.convertTaskToSeries(taskId, schedule, taskTemplate); },
                          [&](const Task &task) { _invalidator.invalidateRecurrenceData(task.id()); });
}

CommandResult<Task> TaskRecurrenceCommands::update(qint64 taskId, const std::optional<RecurrenceSchedule> &schedule,
                                                   RecurrenceEditScope scope,
                                                   const TaskRecurrenceTemplate &taskTemplate)
{
    // Invalidates the id the caller passed in, not that of the returned task.
    return _execute<Task>([&] { return _store.updateOccurrence(taskId, schedule, scope, taskTemplate); },
                          [&](const Task &) { _invalidator.invalidateRecurrenceData(taskId); });
}

CommandResult<std::optional<Task>> TaskRecurrenceCommands::skip(qint64 taskId, RecurrenceEditScope scope)
{
    // The result can be empty when no next occurrence exists, so the callback relies on the passed
    // id.
    return _execute<std::optional<Task>>([&] { return _store.skipOccurrence(taskId, scope); },
                                         [&](const std::optional<Task> &) { _invalidator.invalidateRecurrenceData(taskId); });
}

CommandResult<qint64> TaskRecurrenceCommands::skipOverdue(qint64 seriesId, const Instant &now)
{
    // A series-wide skip has no single task to name, hence the empty id.
    return _execute<qint64>([&] { return _store.skipOverdueOccurrences(seriesId, now); },
                            [&](qint64) { _invalidator.invalidateRecurrenceData(std::nullopt); });
}

} // namespace orvel
