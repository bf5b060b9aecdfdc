/*
 * Turns what is pressed on a routine card into a command, after a dialog where the user has to
 * confirm or type something. The command object is read from the container when it is used, not
 * kept. Routine and task commands go through run, timer toggles through _runTimer, and both hand a
 * failure text to show. Dialog callbacks hold this object's bare pointer beside a QPointer to the
 * page and test the page first, so this object must not be destroyed before its page, and the
 * container must outlive both.
 */
#include "features/routines/routine_actions.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_result.h"
#include "core/utils/instant.h"
#include "features/routines/routine_schedule_dialog.h"
#include "features/shared/planner/routine_assignment.h"
#include "features/shared/planner/routine_task_dialogs.h"
#include "features/shared/planner/task_confirmation.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kRoutineMessageDuration = 4000ms;

// The routine as the screens send it back: the stored history is the store's to keep.
Routine routineWith(const Routine &routine, std::optional<qint64> categoryId, std::vector<int> weekdays,
                    std::vector<qint64> platformIds, RoutineCompletionMode mode, qint64 target)
{
    // Id, title, creation time and archived flag are carried over. The other fields are taken from
    // the arguments, so a caller changing one of them must pass the rest as they were.
    return Routine(RoutineFields{.id = routine.id(),
                                 .title = routine.title(),
                                 .createdAt = routine.createdAt(),
                                 .categoryId = categoryId,
                                 .isArchived = routine.isArchived(),
                                 .scheduledWeekdays = std::move(weekdays),
                                 .platformIds = std::move(platformIds),
                                 .completionMode = mode,
                                 .completionTarget = target,
                                 .completionTargetHistory = {}});
}

} // namespace

RoutineActions::RoutineActions(QWidget *page, const ProviderContainer &container) : _page(page), _container(container)
{
}

// The QPointer becomes null when the page is destroyed, so a late message is dropped instead of
// reaching a dead widget.
void RoutineActions::show(const QString &message) const
{
    if (_page)
        SnackBarOverlay::of(_page).showMessage(message, kRoutineMessageDuration);
}

// The command runs whether or not the page still exists; only the message depends on it. An empty
// optional means success, so the result is the negation of having a failure.
bool RoutineActions::run(const std::function<std::optional<QString>()> &command) const
{
    const std::optional<QString> failure = command();
    if (failure)
        show(*failure);
    return !failure;
}

void RoutineActions::deleteRoutine(const Routine &routine)
{
    // The command needs an id and the question needs a page to stand on, so without either nothing
    // is asked.
    if (!routine.id() || !_page)
        return;
    const TaskConfirmation question{
        .name = u"routine-delete"_s,
        .title = u"Rutin silinsin mi?"_s,
        .text = u"“"_s + routine.title() + u"” ile tekrar ve kronometre kayıtları kalıcı olarak silinecek."_s,
        .confirmText = u"Sil"_s,
    };
    // The id and the page pointer are copied, so the answer does not depend on the caller's
    // routine still existing when it arrives. The page is tested before anything of this object is
    // used.
    showTaskConfirmation(_page, question, [this, page = _page, id = *routine.id()](bool confirmed) {
        if (!confirmed || !page)
            return;
        // The success text is shown only when run returns true, so it does not cover the failure
        // message run has just shown.
        if (run([&] { return commandFailureMessage(_container.read(routineCommandsProvider)->deleteRoutine(id)); }))
            show(u"Rutin silindi."_s);
    });
}

void RoutineActions::deleteTimeEntry(const RoutineTimeEntry &entry)
{
    if (!_page)
        return;
    const TaskConfirmation question{
        .name = u"routine-time-entry-delete"_s,
        .title = u"Süre kaydı silinsin mi?"_s,
        .text = u"Bu rutin oturumu kalıcı olarak silinecek."_s,
        .confirmText = u"Sil"_s,
    };
    // The id stays optional in the callback and is read only after the check. Success is silent
    // here, unlike the deletion of a routine.
    showTaskConfirmation(_page, question, [this, page = _page, id = entry.id()](bool confirmed) {
        if (!confirmed || !page || !id)
            return;
        run([&] { return commandFailureMessage(_container.read(routineCommandsProvider)->deleteTimeEntry(*id)); });
    });
}

void RoutineActions::openSettings(const Routine &routine)
{
    if (!_page)
        return;
    // The callback keeps its own copy of the routine. That copy is both the base of the changed
    // routine and the second argument of update, so the two differ only in what the dialog
    // returned.
    showRoutineScheduleDialog(
        _page, routine.completionMode(), routine.completionTarget(), routine.platformIds(),
        routine.scheduledWeekdays(), u"Rutin ayarları"_s,
        [this, page = _page, routine](std::optional<RoutineScheduleSettings> settings) {
            if (!settings || !page || !routine.id())
                return;
            // The dialog does not deal with the category, so the routine's own is passed back in;
            // leaving it out would clear it.
            const Routine changed = routineWith(routine, routine.categoryId(), settings->scheduledWeekdays,
                                                settings->platformIds, settings->completionMode,
                                                settings->completionTarget);
            run([&] {
                return commandFailureMessage(_container.read(routineCommandsProvider)->update(changed, routine));
            });
        });
}

void RoutineActions::assign(const Routine &routine, const QString &value)
{
    if (!routine.id())
        return;
    // A value gives a category, a platform, both or neither, and replaces the earlier assignment
    // as a whole. With platforms 3 and 5 stored, a value for platform 7 leaves only 7, and one
    // without a platform leaves an empty list.
    const RoutineAssignment assignment = routineAssignmentFromValue(value);
    std::vector<qint64> platforms;
    if (assignment.platformId)
        platforms.push_back(*assignment.platformId);
    const Routine changed = routineWith(routine, assignment.categoryId, routine.scheduledWeekdays(), platforms,
                                        routine.completionMode(), routine.completionTarget());
    run([&] { return commandFailureMessage(_container.read(routineCommandsProvider)->update(changed, routine)); });
}

void RoutineActions::changeCompletion(const Routine &routine, const QDate &day, int step)
{
    // The day is sent as its local midnight, and only the sign of the step counts: 1 and 5 both
    // pass true, while 0 and -1 pass false.
    if (!routine.id())
        return;
    run([&] {
        return commandFailureMessage(
            _container.read(routineCommandsProvider)->changeCompletion(*routine.id(), localMidnight(day), step > 0));
    });
}

// False can mean a missing id, which shows no message, or a failed command, whose message run has
// shown. The new task takes over the routine's category.
bool RoutineActions::addTask(const Routine &routine, const QDate &day, const QString &title)
{
    if (!routine.id())
        return false;
    return run([&] {
        return commandFailureMessage(_container.read(taskCommandsProvider)
                                         ->createRoutineTask(*routine.id(), localMidnight(day), title,
                                                             routine.categoryId()));
    });
}

void RoutineActions::toggleTask(const Task &task)
{
    if (!task.id())
        return;
    // Every status other than completed leads to completed; a completed task goes back to active.
    const TaskStatus next = task.status() == TaskStatus::completed ? TaskStatus::active : TaskStatus::completed;
    run([&] { return commandFailureMessage(_container.read(taskCommandsProvider)->setStatus(*task.id(), next)); });
}

void RoutineActions::editTask(const Task &task)
{
    if (!task.id() || !_page)
        return;
    // No title in the answer, or the same title as before, runs no command. Otherwise update gets
    // the renamed copy along with the task as it was when the dialog opened.
    showRoutineTaskEditDialog(_page, task.title(), [this, page = _page, task](std::optional<QString> title) {
        if (!title || !page || *title == task.title())
            return;
        run([&] {
            return commandFailureMessage(
                _container.read(taskCommandsProvider)->update(task.copyWith({.title = *title}), task));
        });
    });
}

void RoutineActions::deleteTask(const Task &task)
{
    if (!task.id() || !_page)
        return;
    // As with a routine, only the id is kept for the answer, and the page is tested before the
    // command runs.
    showRoutineTaskDeleteDialog(_page, task.title(), [this, page = _page, id = *task.id()](bool confirmed) {
        if (!confirmed || !page)
            return;
        run([&] { return commandFailureMessage(_container.read(taskCommandsProvider)->deleteTask(id)); });
    });
}

// Does for the timer what run does for the other commands, but puts a fixed text before the
// failure and returns nothing.
void RoutineActions::_runTimer(const std::function<CommandResult<void>(const FocusTimerCommands &)> &action) const
{
    // Said so whether the press was to start or to stop.
    if (const std::optional<QString> failure = commandFailureMessage(action(*_container.read(focusTimerCommandsProvider))))
        show(u"Kronometre başlatılamadı: "_s + *failure);
}

void RoutineActions::toggleRoutineTimer(const Routine &routine)
{
    // Capturing by reference works because _runTimer calls the action before it returns and does
    // not keep it.
    _runTimer([&](const FocusTimerCommands &timer) { return timer.toggleRoutine(routine); });
}

void RoutineActions::toggleTaskTimer(const Task &task)
{
    _runTimer([&](const FocusTimerCommands &timer) { return timer.toggleTask(task); });
}

} // namespace orvel
