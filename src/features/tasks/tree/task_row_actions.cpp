/*
 * Runs what a user picks for a task row. Status, priority, defer and trash changes go through the
 * task commands, while editing, tags, recurrence and details are handed to shared flows. A
 * command's result goes through commandFailureMessage, where a value means failure, and messages
 * reach the page's snack bar through _show. The context menu maps the chosen entry back to the
 * same public methods. Callbacks that run later hold a copy of the actions and a QPointer to the
 * page, because the plain page pointer in that copy cannot tell that the page is gone.
 */
#include "features/tasks/tree/task_row_actions.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "domain/models/task.h"
#include "features/tasks/detail/task_detail_page.h"
#include "features/tasks/dialogs/task_menu.h"
#include "features/tasks/dialogs/task_planning_actions.h"
#include "features/shared/planner/task_skip_overdue.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/texts/task_texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kTaskRowMessageDuration = 4000ms;

} // namespace

// The container is held by reference and the page as a plain pointer. Copies made for callbacks
// share both, so the container has to outlive every menu, dialog or flow still waiting for an
// answer.
TaskRowActions::TaskRowActions(QWidget *page, const ProviderContainer &container,
                               std::function<bool()> manualOrderingAllowed)
    : _page(page), _container(container), _manualOrderingAllowed(std::move(manualOrderingAllowed))
{
}

void TaskRowActions::_show(const QString &message) const
{
    // This catches only a null page, not a deleted one, so late callbacks check their own QPointer
    // before they call _show.
    if (_page)
        SnackBarOverlay::of(_page).showMessage(message, kTaskRowMessageDuration);
}

void TaskRowActions::toggle(const Task &task)
{
    // The id is optional and dereferenced below, so a task without one is ignored.
    if (!task.id())
        return;
    // Only completed goes back to active; every other status turns into completed.
    const TaskStatus next = task.status() == TaskStatus::completed ? TaskStatus::active : TaskStatus::completed;
    if (const auto failed = commandFailureMessage(_container.read(taskCommandsProvider)->setStatus(*task.id(), next)))
        _show(u"Görev durumu güncellenemedi: "_s + *failed);
}

void TaskRowActions::openDetails(const Task &task)
{
    if (!task.id())
        return;
    // The close callback runs after this method has returned, so it captures the guarded page and
    // the container's address instead of this. It then works even if the actions object is gone.
    const QPointer<QWidget> page = _page;
    const ProviderContainer *const container = &_container;
    openTaskDetailPage(_page, _container, *task.id(), [page, container] {
        if (!page)
            return;
        container->invalidate(categoriesProvider);
        container->invalidate(taskTimeTotalsProvider);
        container->invalidate(focusTimeSnapshotProvider);
    });
}

void TaskRowActions::showContextMenu(const Task &task, QPoint globalPosition)
{
    // Manual ordering is asked once here, to build the entries. defer asks again when it runs,
    // since the answer may change while the menu is open.
    QMenu *menu = createTaskMenu(taskMenuEntries(task, _manualOrderingAllowed()), _page);
    const QPointer<QWidget> page = _page;
    // The menu outlives nothing but the page, so it keeps its own copy of the actions.
    QObject::connect(menu, &QMenu::triggered, menu, [actions = *this, page, task](QAction *chosen) mutable {
        // A chosen action that maps to no task action, or a page deleted in the meantime, ends
        // here.
        const std::optional<TaskMenuAction> action = taskMenuActionOf(chosen);
        if (!action || !page)
            return;
        // Each case works on the task as it was copied when the menu opened, not on a fresh read.
        switch (*action) {
        case TaskMenuAction::edit:
            actions.edit(task);
            break;
        case TaskMenuAction::convertToRecurring:
            actions.convertToRecurring(task);
            break;
        case TaskMenuAction::tags:
            actions.editTags(task);
            break;
        case TaskMenuAction::skipOverdue:
            actions.skipOverdue(task);
            break;
        case TaskMenuAction::copy:
            actions.copy(task);
            break;
        case TaskMenuAction::prioritize:
            actions.togglePrioritized(task);
            break;
        case TaskMenuAction::defer:
            actions.defer(task);
            break;
        case TaskMenuAction::deleteTask:
            actions.moveToTrash(task);
            break;
        }
    });
    // popup returns at once, unlike exec, so the choice arrives later through the connection
    // above.
    menu->popup(globalPosition);
}

void TaskRowActions::moveToTrash(const Task &task)
{
    const QPointer<QWidget> page = _page;
    if (task.recurrenceSeriesId()) {
        // The series flow asks for the scope and confirms on its own; only a failure is told.
        archiveTaskWithPlanning(_page, _container, task, [actions = *this, page](std::optional<QString> message) {
            if (message && page)
                actions._show(*message);
        });
        return;
    }
    const TaskConfirmation question{
        .name = u"task-trash-confirm"_s,
        .title = u"Görev çöp kutusuna taşınsın mı?"_s,
        .text = u"“"_s + task.title() + u"” ve alt görevleri çöp kutusuna taşınacak. Daha sonra geri döndürebilirsin."_s,
        .confirmText = u"Çöp kutusuna taşı"_s,
        .returnConfirms = true,
    };
    // The dialog answers later, so the id is copied out of the task. A refusal, a task without an
    // id or a vanished page leaves everything as it was.
    showTaskConfirmation(_page, question, [actions = *this, page, taskId = task.id()](bool confirmed) {
        if (!confirmed || !taskId || !page)
            return;
        const auto failed = commandFailureMessage(actions._container.read(taskCommandsProvider)->archive(*taskId));
        // The page is checked a second time because it may have closed while the command ran. Here
        // success is told as well as failure.
        if (page)
            actions._show(failed ? *failed : u"Görev çöp kutusuna taşındı."_s);
    });
}

void TaskRowActions::defer(const Task &task)
{
    if (!task.id() || !_manualOrderingAllowed())
        return;
    // Success stays silent; the result yields a message only on failure.
    if (const auto failed = commandFailureMessage(_container.read(taskCommandsProvider)->defer(*task.id())))
        _show(u"Görev ertelenemedi: "_s + *failed);
}

void TaskRowActions::togglePrioritized(const Task &task)
{
    if (!task.id())
        return;
    // The new value is the opposite of the flag in the passed task, not of the stored one. Calling
    // this twice with the same unprioritized copy sends true both times.
    const auto result = _container.read(taskCommandsProvider)->setPrioritized(*task.id(), !task.isPrioritized());
    if (const auto failed = commandFailureMessage(result))
        _show(u"Öncelik güncellenemedi: "_s + *failed);
}

void TaskRowActions::skipOverdue(const Task &task)
{
    // There is no id check here: the whole task is handed over, and a returned message means
    // failure.
    if (const auto failed = skipOverdueRecurringTask(_container, task))
        _show(u"Oluşumlar atlanamadı: "_s + *failed);
}

namespace {

// The answer of a planning flow told with `prefix`, while the page is there.
PlanningAnswer taskRowPlanningReport(std::function<void(const QString &)> show, QPointer<QWidget> page,
                                     QString prefix)
{
    // An answer without a message has nothing to tell and shows nothing. The page is tested before
    // show is called, because show ends in a plain page pointer that could dangle.
    return [show = std::move(show), page, prefix = std::move(prefix)](std::optional<QString> message) {
        if (message && page)
            show(prefix + *message);
    };
}

} // namespace

void TaskRowActions::editTags(const Task &task)
{
    // The answer may come after this object is gone, so the lambda that shows it owns a copy of
    // the actions instead of capturing this.
    editTaskTags(_page, _container, task,
                 taskRowPlanningReport([actions = *this](const QString &text) { actions._show(text); }, _page,
                                       u"Etiketler kaydedilemedi: "_s));
}

void TaskRowActions::edit(const Task &task)
{
    editTaskWithPlanning(_page, _container, task,
                         taskRowPlanningReport([actions = *this](const QString &text) { actions._show(text); }, _page,
                                               u"Görev güncellenemedi: "_s));
}

void TaskRowActions::copy(const Task &task)
{
    // The clipboard call returns no result, so the message below follows in every case.
    QGuiApplication::clipboard()->setText(taskClipboardText(task));
    _show(u"Görev metni panoya kopyalandı."_s);
}

void TaskRowActions::convertToRecurring(const Task &task)
{
    convertTaskToRecurring(_page, _container, task,
                           taskRowPlanningReport([actions = *this](const QString &text) { actions._show(text); },
                                                 _page, u"Görev dönüştürülemedi: "_s));
}

void TaskRowActions::createRecurring()
{
    createRecurringTask(_page, _container,
                        taskRowPlanningReport([actions = *this](const QString &text) { actions._show(text); }, _page,
                                              u"Tekrarlı görev oluşturulamadı: "_s));
}

} // namespace orvel
