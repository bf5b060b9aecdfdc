/*
 * Task changes follow one path: arguments are validated, the first refusal returns before a
 * repository is touched, and otherwise _execute receives an action that writes and a callback that
 * tells the invalidator what to refresh. Commands that change an existing task and get it back
 * choose the lists from that stored row, which shows whether it belongs to a routine. Creation
 * chooses them by the kind of task, and changes to a whole subtree refresh every list. Status
 * changes on occurrences of a series go to the recurrence repository when one was given.
 */
#include "application/tasks/task_commands.h"

#include "application/common/command_executor.h"
#include "application/common/id_list_checks.h"
#include "core/utils/text.h"

#include <cmath>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Wraps a failed check in the result type of the calling command, so the same static checks serve
// commands that return a Task and commands that return nothing.
template <class T>
CommandResult<T> refused(const ApplicationFailure &failure)
{
    return CommandFailure<T>{failure};
}

} // namespace

// Nothing passed by reference or pointer is owned here, so the repositories and the invalidator
// must outlive this object. A null `recurrence` makes setStatus treat occurrences like ordinary
// tasks.
TaskCommands::TaskCommands(TaskRepository &tasks, TaskRecurrenceRepository *recurrence,
                           TaskCommandInvalidator &invalidator, UsageTelemetryCallback usageTelemetry, Clock clock)
    : _tasks(tasks), _recurrence(recurrence), _invalidator(invalidator), _usageTelemetry(std::move(usageTelemetry)),
      _clock(std::move(clock))
{
}

// Every store error of these commands carries one code.
template <class T, class Action, class Invalidate>
CommandResult<T> TaskCommands::_execute(Action &&action, Invalidate &&invalidate)
{
    // T appears in neither parameter, so each caller has to name it, as in _execute<Task>.
    return executeRepositoryCommand<T>(std::forward<Action>(action), u"task_repository_error"_s,
                                       std::forward<Invalidate>(invalidate));
}

CommandResult<Task> TaskCommands::createRoot(const QString &title, const RootTaskOptions &options)
{
    // Trimming comes before the check, so a title made only of spaces is refused as
    // title_required.
    const QString trimmed = trimUnicode(title);
    if (const Check failed = _validateTitle(trimmed))
        return refused<Task>(*failed);
    if (const Check failed = _validateAssignment(options.categoryId, options.platformId))
        return refused<Task>(*failed);
    // Lists not named in the braces keep their default of true, so here only the workspace is
    // refreshed. A new root task has no parent whose tree could change.
    return _create(TaskFields{.title = trimmed,
                              .description = trimUnicode(options.description),
                              .plannedDate = options.plannedDate,
                              .isMeaningful = true,
                              .categoryId = options.categoryId,
                              .platformId = options.platformId},
                   {.routine = false, .tree = false, .archived = false});
}

CommandResult<Task> TaskCommands::createChild(qint64 parentId, const QString &title, std::optional<qint64> categoryId)
{
    // Only the range of the parent id is checked here; whether such a task exists is left to the
    // repository call.
    if (const Check failed = _validateId(parentId, u"parent_id"_s))
        return refused<Task>(*failed);
    const QString trimmed = trimUnicode(title);
    if (const Check failed = _validateTitle(trimmed))
        return refused<Task>(*failed);
    if (const Check failed = _validateAssignment(categoryId, std::nullopt))
        return refused<Task>(*failed);
    // The tree refresh stays on, unlike for a root task, because the child changes the tree of its
    // parent.
    return _create(TaskFields{.title = trimmed, .isMeaningful = true, .parentId = parentId, .categoryId = categoryId},
                   {.routine = false, .archived = false});
}

CommandResult<Task> TaskCommands::createRoutineTask(qint64 routineId, const Instant &routineDate, const QString &title,
                                                    std::optional<qint64> categoryId)
{
    const QString trimmed = trimUnicode(title);
    if (const Check failed = _validateTitle(trimmed))
        return refused<Task>(*failed);
    if (const Check failed = _validateId(routineId, u"routine_id"_s))
        return refused<Task>(*failed);
    if (const Check failed = _validateAssignment(categoryId, std::nullopt))
        return refused<Task>(*failed);
    // The routine and its day are both required parameters, so the pair rule in
    // _validateTaskReferences holds for these tasks from the start. They show in the routine list,
    // so the workspace is left alone, and they are stored with isMeaningful false.
    return _create(TaskFields{.title = trimmed,
                              .isMeaningful = false,
                              .categoryId = categoryId,
                              .routineId = routineId,
                              .routineDate = routineDate},
                   {.workspace = false, .tree = false, .archived = false});
}

CommandResult<Task> TaskCommands::update(const Task &task, const Task &opened)
{
    // Must stay ahead of the `*task.id()` below, which is undefined behaviour on an empty id.
    if (const Check failed = _validateNullableId(task.id()))
        return refused<Task>(*failed);
    const QString trimmed = trimUnicode(task.title());
    if (const Check failed = _validateTitle(trimmed))
        return refused<Task>(*failed);
    if (const Check failed = _validateTaskReferences(task))
        return refused<Task>(*failed);
    const Task edited = task.copyWith({.title = trimmed, .description = trimUnicode(task.description())});
    const qint64 id = *task.id();
    // The refresh reads the stored task, not the edit, because the store merges the edit into the
    // current row. A stored status of archived also refreshes the trash.
    return _execute<Task>([&] { return _tasks.update(edited, opened); },
                          [&](const Task &stored) {
                              // Taking the focus mark takes it off another task's row.
                              _invalidateByRoutine(stored, stored.status() == TaskStatus::archived,
                                                   !stored.isCurrentFocus());
                              // The id from the argument stands in if the returned task carries
                              // none.
                              _invalidator.invalidateTaskById(stored.id().value_or(id));
                              _invalidator.invalidateFocusTask();
                              _invalidator.invalidateCalendarEvents();
                          });
}

CommandResult<Task> TaskCommands::setStatus(qint64 taskId, TaskStatus status)
{
    if (const Check failed = _validateId(taskId))
        return refused<Task>(*failed);
    // The lookup sits inside the action, so an error while reading the task takes the same path
    // through _execute as an error while writing it.
    const auto action = [&]() -> Task {
        if (_recurrence) {
            const std::optional<Task> stored = _tasks.findById(taskId);
            if (stored && stored->recurrenceSeriesId()) {
                // Asking for completed goes to the recurrence repository whatever the stored
                // status is; only the task is taken from its result.
                if (status == TaskStatus::completed)
                    return _recurrence->completeOccurrence(taskId).task;
                // A completed occurrence set to anything but archived is reopened through its
                // series. Archiving it is not a reopening, so that case falls through to the plain
                // write below.
                if (stored->status() == TaskStatus::completed && status != TaskStatus::archived)
                    return _recurrence->reopenOccurrence(taskId);
            }
        }
        // Reached without a recurrence repository, for a task that was not found or has no series,
        // and for occurrence changes that neither complete nor reopen.
        return _tasks.setStatus(taskId, status);
    };
    return _execute<Task>(action, [&](const Task &stored) {
        // An occurrence of a series may bring the next one with it.
        _invalidateByRoutine(stored, status == TaskStatus::archived, !stored.recurrenceSeriesId());
        _invalidator.invalidateTaskById(stored.id().value_or(taskId));
        _invalidator.invalidateFocusTask();
        _invalidator.invalidateChainStats();
        _invalidator.invalidateCalendarEvents();
        // Tests the requested status, so the event is reported after each successful request to
        // complete a task, and not for reopening or archiving.
        if (status == TaskStatus::completed)
            _reportUsage(u"task_completed"_s);
    });
}

CommandResult<Task> TaskCommands::setCategory(qint64 taskId, std::optional<qint64> categoryId)
{
    if (const Check failed = _validateId(taskId))
        return refused<Task>(*failed);
    if (const Check failed = _validateOptionalId(categoryId, u"category_id"_s))
        return refused<Task>(*failed);
    // Sends no platform with the category, in keeping with the rule that a task does not carry
    // both. With an empty category neither is sent.
    return _execute<Task>([&] { return _tasks.setAssignment(taskId, categoryId, std::nullopt); },
                          [&](const Task &stored) { _invalidateAssignment(stored, taskId); });
}

CommandResult<Task> TaskCommands::setAssignment(qint64 taskId, std::optional<qint64> categoryId,
                                                std::optional<qint64> platformId)
{
    if (const Check failed = _validateId(taskId))
        return refused<Task>(*failed);
    if (const Check failed = _validateAssignment(categoryId, platformId))
        return refused<Task>(*failed);
    return _execute<Task>([&] { return _tasks.setAssignment(taskId, categoryId, platformId); },
                          [&](const Task &stored) { _invalidateAssignment(stored, taskId); });
}

CommandResult<Task> TaskCommands::setPrioritized(qint64 taskId, bool prioritized)
{
    if (const Check failed = _validateId(taskId))
        return refused<Task>(*failed);
    return _execute<Task>([&] { return _tasks.setPrioritized(taskId, prioritized); },
                          [&](const Task &stored) {
                              // The priority write touches this row alone, so the workspace may
                              // take the stored row instead of reading the list again.
                              _invalidateByRoutine(stored, false, true);
                              _invalidator.invalidateTaskById(stored.id().value_or(taskId));
                              _invalidator.invalidateFocusTask();
                          });
}

CommandResult<void> TaskCommands::setCurrentFocus(std::optional<qint64> taskId)
{
    // An empty id is a valid request here, so the range check applies only when an id is present.
    if (taskId) {
        if (const Check failed = _validateId(*taskId))
            return refused<void>(*failed);
    }
    return _execute<void>([&] { _tasks.setCurrentFocus(taskId); },
                          [&] {
                              // No single task is named in onlyTask, because moving the focus can
                              // change two rows: the one that loses the mark and the one that
                              // gains it.
                              _invalidator.invalidateTasks({.routine = false, .tree = false, .archived = false});
                              _invalidator.invalidateFocusTask();
                          });
}

CommandResult<void> TaskCommands::defer(qint64 taskId)
{
    if (const Check failed = _validateId(taskId))
        return refused<void>(*failed);
    return _execute<void>([&] { _tasks.deferToEnd(taskId); },
                          [&] {
                              // The write returns no task that would show whether it belongs to a
                              // routine, so the workspace, routine and tree lists are all
                              // refreshed and only the trash is left out.
                              _invalidator.invalidateTasks({.archived = false});
                              _invalidator.invalidateTaskById(taskId);
                          });
}

CommandResult<void> TaskCommands::reorder(const std::vector<qint64> &newOrder,
                                          const std::vector<qint64> &expectedOrder, std::optional<qint64> parentId)
{
    if (const Check failed = _validateOptionalId(parentId, u"parent_id"_s))
        return refused<void>(*failed);
    // An empty new order succeeds without a write or a refresh, and `expectedOrder` is then not
    // looked at. An invalid parent id is still refused, since that check comes first.
    if (newOrder.empty())
        return CommandSuccess<void>{};
    if (const Check failed = _validateOrder(newOrder, expectedOrder))
        return refused<void>(*failed);
    // The repository takes the expected order first and the new one second, the reverse of this
    // method. Both are vectors of the same type, so the compiler would not notice a swap.
    return _execute<void>([&] { _tasks.reorderSiblings(expectedOrder, newOrder, parentId); },
                          [&] { _invalidator.invalidateTasks({.archived = false}); });
}

CommandResult<void> TaskCommands::archive(qint64 taskId)
{
    // Archiving and restoring leave the chain statistics alone; of the three subtree changes only
    // deleteTask asks for their refresh.
    return _changeSubtree(taskId, &TaskRepository::archiveTree, false);
}

CommandResult<void> TaskCommands::restore(qint64 taskId)
{
    return _changeSubtree(taskId, &TaskRepository::restoreTree, false);
}

CommandResult<void> TaskCommands::deleteTask(qint64 taskId)
{
    return _changeSubtree(taskId, &TaskRepository::deleteTree, true);
}

CommandResult<void> TaskCommands::emptyTrash()
{
    return _execute<void>([&] { _tasks.emptyTrash(); },
                          [&] {
                              // Empty braces mean every list and no single task. The removed ids
                              // are not known here, so invalidateTaskById cannot be called for
                              // them.
                              _invalidator.invalidateTasks({});
                              _invalidator.invalidateFocusTask();
                              _invalidator.invalidateChainStats();
                              _invalidator.invalidateCalendarEvents();
                          });
}

// `field` only changes the message: 0 for parent_id gives "parent_id pozitif olmalıdır." while the
// code remains invalid_task_id for each field.
TaskCommands::Check TaskCommands::_validateId(qint64 id, const QString &field)
{
    if (id < 1)
        return validationRefusal(u"invalid_task_id"_s, field + u" pozitif olmalıdır."_s);
    return std::nullopt;
}

// An absent id passes, since it means that no such link is wanted; a present one must be at least
// 1.
TaskCommands::Check TaskCommands::_validateOptionalId(const std::optional<qint64> &id, const QString &field)
{
    return id ? _validateId(*id, field) : std::nullopt;
}

// Keeps two cases apart: a missing id gives task_id_required, while a present 0 gives
// invalid_task_id.
TaskCommands::Check TaskCommands::_validateNullableId(const std::optional<qint64> &id)
{
    if (!id)
        return validationRefusal(u"task_id_required"_s, u"Görev kimliği gereklidir."_s);
    return _validateId(*id);
}

// Expects a title that is already trimmed; a string of spaces would pass this test.
TaskCommands::Check TaskCommands::_validateTitle(const QString &trimmedTitle)
{
    if (trimmedTitle.isEmpty())
        return validationRefusal(u"title_required"_s, u"Görev başlığı boş olamaz."_s);
    return std::nullopt;
}

TaskCommands::Check TaskCommands::_validateAssignment(const std::optional<qint64> &categoryId,
                                                      const std::optional<qint64> &platformId)
{
    if (Check failed = _validateOptionalId(categoryId, u"category_id"_s))
        return failed;
    if (Check failed = _validateOptionalId(platformId, u"platform_id"_s))
        return failed;
    // A category or a platform alone passes, and so does neither. Category 4 with platform 2 is a
    // conflict, but category 0 with platform 2 has already been refused as an invalid id.
    if (categoryId && platformId)
        return validationRefusal(u"task_assignment_conflict"_s, u"Görev aynı anda kategori ve platforma atanamaz."_s);
    return std::nullopt;
}

TaskCommands::Check TaskCommands::_validateTaskReferences(const Task &task)
{
    if (Check failed = _validateOptionalId(task.parentId(), u"parent_id"_s))
        return failed;
    if (Check failed = _validateOptionalId(task.routineId(), u"routine_id"_s))
        return failed;
    if (Check failed = _validateAssignment(task.categoryId(), task.platformId()))
        return failed;
    // The first test is needed because two empty optionals compare equal: without it, a task with
    // neither parent nor id would count as its own parent.
    if (task.parentId() && task.parentId() == task.id())
        return validationRefusal(u"invalid_task_parent"_s, u"Görev kendisinin alt görevi olamaz."_s);
    // Comparing the two has_value results accepts both set or both empty and refuses one without
    // the other.
    if (task.routineId().has_value() != task.routineDate().has_value())
        return validationRefusal(u"invalid_task_routine_link"_s, u"Rutin görevi için rutin ve gün bilgisi birlikte gereklidir."_s);
    if (task.recurrenceSeriesId().has_value() != task.recurrenceOccurrenceDate().has_value())
        return validationRefusal(u"invalid_task_recurrence_link"_s,
                       u"Tekrarlı görev için seri ve occurrence günü birlikte gereklidir."_s);
    // Refuses NaN and the infinities. NaN compares false with every number, itself included, so it
    // has no place in an order.
    if (!std::isfinite(task.sortOrder()))
        return validationRefusal(u"invalid_task_sort_order"_s, u"Görev sırası geçersiz."_s);
    return std::nullopt;
}

// Accepts the new order only if it is a permutation of the expected one: {3, 1, 2} against {1, 2,
// 3} passes, while {3, 1, 4} fails because 4 was not expected.
TaskCommands::Check TaskCommands::_validateOrder(const std::vector<qint64> &newOrder,
                                                 const std::vector<qint64> &expectedOrder)
{
    for (qint64 id : newOrder) {
        if (id < 1)
            return validationRefusal(u"invalid_task_id"_s, u"Sıralanacak görev kimlikleri pozitif olmalıdır."_s);
    }
    if (hasRepeatedIds(newOrder))
        return validationRefusal(u"duplicate_task_id"_s, u"Sıralama listesinde aynı görev birden fazla olamaz."_s);
    const std::unordered_set<qint64> expected(expectedOrder.begin(), expectedOrder.end());
    // Equal sizes and no repetition on either side mean that finding each new id among the
    // expected ones is enough to prove the two sets equal.
    bool matches = expectedOrder.size() == newOrder.size() && !hasRepeatedIds(expectedOrder);
    // The loop reads both lists with one index, which the size comparison above makes possible;
    // `matches` in the condition keeps it from starting on unequal sizes and stops it at the first
    // mismatch.
    for (std::size_t i = 0; matches && i < expectedOrder.size(); ++i)
        matches = expectedOrder[i] >= 1 && expected.count(newOrder[i]);
    if (!matches)
        return validationRefusal(u"invalid_expected_task_order"_s, u"Beklenen görev sırası yeni sıralama kümesiyle eşleşmiyor."_s);
    return std::nullopt;
}

CommandResult<Task> TaskCommands::_create(TaskFields fields, const TaskListInvalidation &lists)
{
    // The clock is read once, so a new task starts with createdAt equal to updatedAt.
    const Instant now = _clock().toLocal();
    fields.createdAt = now;
    fields.updatedAt = now;
    const Task task(std::move(fields));
    // The callbacks refer to `task` and `lists`, which live only as long as this call, so they
    // must run before it returns.
    return _execute<Task>([&] { return _tasks.create(task); },
                          [&](const Task &) {
                              _invalidator.invalidateTasks(lists);
                              _reportUsage(u"task_created"_s);
                          });
}

CommandResult<void> TaskCommands::_changeSubtree(qint64 taskId, void (TaskRepository::*write)(qint64),
                                                 bool chainStats)
{
    if (const Check failed = _validateId(taskId))
        return refused<void>(*failed);
    // The parentheses around `_tasks.*write` are required, because a call binds more tightly than
    // the member pointer operator.
    return _execute<void>([&] { (_tasks.*write)(taskId); },
                          [&] {
                              // A subtree can move into or out of several lists at once and no
                              // stored task comes back to narrow them, so every list is refreshed.
                              _invalidator.invalidateTasks({});
                              _invalidator.invalidateTaskById(taskId);
                              _invalidator.invalidateFocusTask();
                              if (chainStats)
                                  _invalidator.invalidateChainStats();
                              _invalidator.invalidateCalendarEvents();
                          });
}

void TaskCommands::_invalidateAssignment(const Task &stored, qint64 taskId)
{
    // An assignment goes to the task's whole subtree.
    _invalidateByRoutine(stored, false, false);
    _invalidator.invalidateTaskById(stored.id().value_or(taskId));
    _invalidator.invalidateFocusTask();
    _invalidator.invalidateCalendarEvents();
}

// Shows the lists one stored task affects: with a routine id the routine list is refreshed and the
// workspace is not, without one the reverse. `tree` is not named in the braces, so it stays true
// and the task trees are refreshed in both cases.
void TaskCommands::_invalidateByRoutine(const Task &stored, bool archived, bool onlyThisRow)
{
    const bool routine = stored.routineId().has_value();
    std::optional<qint64> onlyTask;
    // Left empty when other rows may have changed too, as after an assignment to a subtree; naming
    // one task then would leave the other rows stale in the workspace.
    if (onlyThisRow)
        onlyTask = stored.id();
    _invalidator.invalidateTasks(
        {.workspace = !routine, .routine = routine, .archived = archived, .onlyTask = onlyTask});
}

void TaskCommands::_reportUsage(const QString &event) const
{
    if (_usageTelemetry)
        _usageTelemetry(event);
}

} // namespace orvel
