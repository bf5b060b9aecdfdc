/*
 * Carries out what the cards ask for and reports failures in a snack bar. Changes to tasks,
 * routines and ideas go through _runCommand, which marks the item busy, runs the command from the
 * event loop and then frees the item. Timer toggles and the choice of the focus task run at once
 * and use no busy key. The methods do not touch the lists themselves: only the busy keys and the
 * messages go back to the page.
 */
#include "features/today/today_page_actions.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_result.h"
#include "application/creator/creator_production_stage_commands.h"
#include "application/routines/routine_commands.h"
#include "application/tasks/task_commands.h"
#include "features/shared/planner/task_skip_overdue.h"
#include "features/today/today_focus_picker.h"
#include "features/today/today_reschedule_sheet.h"
#include "features/today/today_texts.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kTodayMessageDuration = 4000ms;

} // namespace

TodayPageActions::TodayPageActions(QWidget *page, const ProviderContainer &container, Clock clock,
                                   std::function<void()> busyChanged)
    : _page(page), _container(container), _clock(std::move(clock)), _busyChanged(std::move(busyChanged))
{
}

void TodayPageActions::_show(const QString &text) const
{
    if (_page)
        SnackBarOverlay::of(_page).showMessage(text, kTodayMessageDuration);
}

// Runs one command per key at a time; a press whose key is still busy is dropped. Completing and
// rescheduling the same task share a key and shut each other out, while skipping has a kind of its
// own. The command returns a failure text or null, and a null successText means that success stays
// silent.
void TodayPageActions::_runCommand(const QString &key, const QString &failurePrefix,
                                   std::optional<QString> successText, Command command)
{
    if (!_page || _busy.contains(key))
        return;
    // Marked now but run later, so the cards hear of the busy state and the click handler returns
    // before the command takes the thread.
    _busy.insert(key);
    _busyChanged();
    // The page owns this object: while the page is there, so is it.
    QTimer::singleShot(0, _page, [this, key, failurePrefix, successText = std::move(successText),
                                  command = std::move(command)] {
        const std::optional<QString> failure = command();
        const std::optional<QString> report = failure ? std::optional(failurePrefix + *failure) : successText;
        // Freed after a failure as well, so the item can be tried again.
        _busy.erase(key);
        _busyChanged();
        if (report)
            _show(*report);
    });
}

void TodayPageActions::completeTask(const Task &task)
{
    if (!task.id())
        return;
    // Captures the id by value: the command runs after this call has returned, when the `task`
    // reference may no longer be valid.
    _runCommand(todayBusyKey(TodayBusyKind::task, task.id()), u"Görev tamamlanamadı: "_s, std::nullopt,
                [this, id = *task.id()] {
                    return commandFailureMessage(_container.read(taskCommandsProvider)->setStatus(id, TaskStatus::completed));
                });
}

void TodayPageActions::skipOverdueTask(const Task &task)
{
    if (!task.id())
        return;
    _runCommand(todayBusyKey(TodayBusyKind::skipOverdueTask, task.id()), u"Oluşumlar atlanamadı: "_s, std::nullopt,
                [this, task] { return skipOverdueRecurringTask(_container, task); });
}

void TodayPageActions::rescheduleTask(const Task &task)
{
    if (!task.id())
        return;
    // The day arrives when the user has chosen, so the task is captured as a copy.
    chooseTodayRescheduleDate(_page, task.title(), _clock, [this, task](QDate day) {
        // Read after the choice, not when the sheet opened, so the label and updatedAt fit the
        // moment of the change even if the sheet stood open past midnight.
        const Instant now = _clock();
        _runCommand(todayBusyKey(TodayBusyKind::task, task.id()), u"Görev yeniden planlanamadı: "_s,
                    u"Görev "_s + todayRelativeScheduleLabel(day, now.toLocal().date()) + u" taşındı."_s,
                    [this, task, changed = task.copyWith({.updatedAt = now, .plannedDate = localMidnight(day)})] {
                        // Passes the changed copy together with the task as it was when the sheet
                        // opened.
                        return commandFailureMessage(_container.read(taskCommandsProvider)->update(changed, task));
                    });
    });
}

void TodayPageActions::rescheduleIdea(const CreatorContentIdea &idea)
{
    if (!idea.id())
        return;
    chooseTodayRescheduleDate(_page, idea.title(), _clock, [this, idea](QDate day) {
        // The success text is put together up front but shown only if the command succeeds.
        _runCommand(todayBusyKey(TodayBusyKind::idea, idea.id()), u"İçerik yeniden planlanamadı: "_s,
                    u"İçerik "_s + todayRelativeScheduleLabel(day, _clock().toLocal().date()) + u" taşındı."_s,
                    [this, idea, changed = idea.copyWith({.plannedDate = localMidnight(day)})] {
                        return commandFailureMessage(
                            _container.read(creatorProductionStageCommandsProvider)->saveIdeaMetadata(changed, idea));
                    });
    });
}

void TodayPageActions::incrementRoutine(const Routine &routine)
{
    if (!routine.id())
        return;
    _runCommand(todayBusyKey(TodayBusyKind::routine, routine.id()), u"Rutin güncellenemedi: "_s, std::nullopt,
                [this, id = *routine.id()] {
                    // Reads the clock when the command runs, not when the button is pressed.
                    return commandFailureMessage(_container.read(routineCommandsProvider)->changeCompletion(id, _clock(), true));
                });
}

// Runs the action before it returns, which is why the toggles below can capture their argument by
// reference.
void TodayPageActions::_runTimer(const std::function<CommandResult<void>(const FocusTimerCommands &)> &action)
{
    const auto result = action(*_container.read(focusTimerCommandsProvider));
    // Said so whether the press was to start or to stop.
    if (const std::optional<QString> failure = commandFailureMessage(result))
        _show(u"Kronometre başlatılamadı: "_s + *failure);
}

void TodayPageActions::toggleTaskTimer(const Task &task)
{
    _runTimer([&](const FocusTimerCommands &timer) { return timer.toggleTask(task); });
}

void TodayPageActions::toggleRoutineTimer(const Routine &routine)
{
    _runTimer([&](const FocusTimerCommands &timer) { return timer.toggleRoutine(routine); });
}

void TodayPageActions::toggleIdeaTimer(const CreatorContentIdea &idea)
{
    _runTimer([&](const FocusTimerCommands &timer) { return timer.toggleCreatorIdea(idea); });
}

void TodayPageActions::chooseFocus(std::optional<qint64> focusTaskId, std::vector<TodayFocusGroup> groups)
{
    if (!_page)
        return;
    // The picker may answer after the page is gone. The page owns this object, so the callback has
    // to test `page` before it uses `this`.
    const QPointer<QWidget> page = _page;
    showTodayFocusPicker(_page, std::move(groups), focusTaskId, [this, page](TodayFocusChoice choice) {
        if (!page || choice.kind == TodayFocusChoice::Kind::cancel)
            return;
        // Cancel has already returned, so any choice other than a task clears the focus.
        setFocus(choice.kind == TodayFocusChoice::Kind::task ? std::optional<qint64>(choice.taskId) : std::nullopt);
    });
}

// Null clears the focus. Success stays silent.
void TodayPageActions::setFocus(std::optional<qint64> taskId)
{
    const std::optional<QString> failure =
        commandFailureMessage(_container.read(taskCommandsProvider)->setCurrentFocus(taskId));
    if (failure)
        _show(u"Odak değiştirilemedi: "_s + *failure);
}

} // namespace orvel
