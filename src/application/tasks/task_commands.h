#pragma once

#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "application/tasks/task_command_invalidator.h"
#include "core/utils/clock.h"
#include "domain/models/task.h"
#include "domain/repositories/task_recurrence_repository.h"
#include "domain/repositories/task_repository.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// What a new root task may carry beside its title.
struct RootTaskOptions {
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    QString description{};
    std::optional<Instant> plannedDate{};
};

// The one entry point through which screens change tasks. Each operation checks its
// arguments without reading the database, runs one store operation, refreshes the task
// views and reports its usage event; it never throws. Occurrences of recurring series are
// completed and reopened through the recurrence store.
class TaskCommands {
public:
    // `recurrence` may be null; the clock gives the local time new tasks are stamped with.
    TaskCommands(TaskRepository &tasks, TaskRecurrenceRepository *recurrence, TaskCommandInvalidator &invalidator,
                 UsageTelemetryCallback usageTelemetry = {}, Clock clock = systemClock);

    CommandResult<Task> createRoot(const QString &title, const RootTaskOptions &options = {});
    CommandResult<Task> createChild(qint64 parentId, const QString &title, std::optional<qint64> categoryId);
    CommandResult<Task> createRoutineTask(qint64 routineId, const Instant &routineDate, const QString &title,
                                          std::optional<qint64> categoryId);
    // `opened` is the task as the editing screen read it: only what the edit changed from it
    // is written over the task as stored now.
    CommandResult<Task> update(const Task &edited, const Task &opened);
    CommandResult<Task> setStatus(qint64 taskId, TaskStatus status);
    CommandResult<Task> setCategory(qint64 taskId, std::optional<qint64> categoryId);
    CommandResult<Task> setAssignment(qint64 taskId, std::optional<qint64> categoryId,
                                      std::optional<qint64> platformId);
    CommandResult<Task> setPrioritized(qint64 taskId, bool prioritized);
    // Without an id the focus is cleared.
    CommandResult<void> setCurrentFocus(std::optional<qint64> taskId);
    CommandResult<void> defer(qint64 taskId);
    // `expectedOrder` is the sibling order the screen showed before the move.
    CommandResult<void> reorder(const std::vector<qint64> &newOrder, const std::vector<qint64> &expectedOrder,
                                std::optional<qint64> parentId);
    // Moves the task and its subtree to the trash.
    CommandResult<void> archive(qint64 taskId);
    // Brings the task and its subtree back from the trash.
    CommandResult<void> restore(qint64 taskId);
    CommandResult<void> deleteTask(qint64 taskId);
    CommandResult<void> emptyTrash();

private:
    using Check = std::optional<ApplicationFailure>;

    static Check _validateId(qint64 id, const QString &field = QStringLiteral("task_id"));
    static Check _validateOptionalId(const std::optional<qint64> &id, const QString &field);
    static Check _validateNullableId(const std::optional<qint64> &id);
    static Check _validateTitle(const QString &trimmedTitle);
    static Check _validateAssignment(const std::optional<qint64> &categoryId, const std::optional<qint64> &platformId);
    static Check _validateTaskReferences(const Task &task);
    static Check _validateOrder(const std::vector<qint64> &newOrder, const std::vector<qint64> &expectedOrder);

    template <class T, class Action, class Invalidate>
    CommandResult<T> _execute(Action &&action, Invalidate &&invalidate);
    // Stamps the new task with the clock's time, stores it and refreshes `lists`.
    CommandResult<Task> _create(TaskFields fields, const TaskListInvalidation &lists);
    // Archive, restore or delete of a subtree; a delete can also change the chain of days.
    CommandResult<void> _changeSubtree(qint64 taskId, void (TaskRepository::*write)(qint64), bool chainStats);
    // Refreshes the lists the stored task shows in: the workspace or the routine tasks.
    // `onlyThisRow`: the write changed the row of `stored` and no other task row.
    void _invalidateByRoutine(const Task &stored, bool archived, bool onlyThisRow);
    // After a category or platform change of the task's subtree.
    void _invalidateAssignment(const Task &stored, qint64 taskId);
    void _reportUsage(const QString &event) const;

    TaskRepository &_tasks;
    TaskRecurrenceRepository *_recurrence;
    TaskCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
    Clock _clock;
};

} // namespace orvel
