/*
 * Connects one task's page to the providers and commands behind it. The watched task, categories,
 * tree, time entries and total call render when they change, and render hands the view one
 * complete picture of the state. User actions come back from the view as callbacks, run a command
 * and report a failure in the snack bar; the page then changes through its watched values. Dialogs
 * and menus answer later, so their callbacks hold a QPointer to the page and do nothing once it is
 * gone.
 */
#include "features/tasks/detail/task_detail_page.h"

#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/watched_value.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/workspace_page_opening.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_route_keys.h"
#include "core/errors/errors.h"
#include "domain/services/overtime_penalty.h"
#include "domain/services/task_tree.h"
#include "domain/services/task_tree_projection.h"
#include "features/tasks/detail/task_detail_overtime.h"
#include "features/tasks/detail/task_detail_page_view.h"
#include "features/tasks/detail/task_detail_time_card.h"
#include "features/tasks/dialogs/task_menu.h"
#include "features/tasks/dialogs/task_planning_actions.h"
#include "features/shared/planner/task_skip_overdue.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/tasks/tree/task_row_actions.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kTaskDetailMessageDuration = 4000ms;

// Null when the timer's target is not a task, so that an id of another kind of target is not
// mistaken for a task id.
std::optional<qint64> taskDetailRunningTaskId(const FocusTimerState &state)
{
    return state.targetType() == TimerTargetType::task ? state.targetId() : std::nullopt;
}

} // namespace

// Owned by the page, so a check that the page still exists also covers the `this` captured beside
// it. The watched values and the timer subscription are declared after the view and are therefore
// destroyed before it, as their callbacks render into it.
class TaskDetailPage::Impl {
public:
    Impl(TaskDetailPage &page, const ProviderContainer &container, qint64 taskId);

    // Reads every watched value again into the view.
    void render();

private:
    void _watchEntries();
    // The page's tree projection, kept while the tree list is the one it was built from.
    const std::shared_ptr<const TaskTreeProjection> &_treeProjectionFor();
    std::optional<qint64> _totalSeconds() const;
    std::vector<TimeEntry> _shownEntries() const;
    bool _hasMoreEntries() const;
    void _renderTask(const Task &task);

    void _show(const QString &message) const;
    PlanningAnswer _planningAnswer() const;
    TaskCommands &_commands() const { return *_container.read(taskCommandsProvider); }
    std::optional<Task> _currentTask() const;

    void _toggle(const Task &task);
    void _togglePrioritized(const Task &task);
    void _deferTask(const Task &task);
    void _setCategory(std::optional<qint64> categoryId);
    void _addSubtask();
    void _openChild(const Task &task);
    void _editTask(const Task &task);
    void _editTaskTags(const Task &task);
    void _skipOverdue(const Task &task);
    void _copy(const Task &task);
    void _archiveTask(const Task &task, bool ownTask);
    void _showTaskMenu(const Task &task, QPoint globalPosition);
    void _handleTaskAction(TaskMenuAction action, const Task &task, bool ownTask);
    void _deleteTimeEntry(const TimeEntry &entry);
    void _loadMoreEntries();
    void _toggleTimer();

    TaskDetailPage &_page;
    const ProviderContainer &_container;
    const qint64 _taskId;
    TaskRowActions _rowActions;
    TaskDetailPageView _view;

    bool _isAddingSubtask = false;
    bool _sortSubtasksByDate = false;
    // How many time entries are asked for and shown at most; it starts at one page and grows in
    // _loadMoreEntries.
    qint64 _timeEntryLimit = kTaskDetailTimePageSize;
    std::shared_ptr<const TaskTreeProjection> _treeProjection;
    // The generation of `_tree` that `_treeProjection` was built from; a different one makes the
    // projection stale.
    quint64 _treeProjectionGeneration = 0;
    // The task id the last render used for the start or stop button; the timer listener renders
    // only when it changes.
    std::optional<qint64> _runningTaskId;
    bool _focusedInput = false;

    WatchedValue<std::optional<Task>> _task;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<std::vector<Task>> _tree;
    WatchedValue<std::vector<TimeEntry>> _entries;
    WatchedValue<qint64> _total;
    ProviderSubscription _timer;
};

// The view's callbacks look the task up when they fire, not when they are made, so they act on the
// latest loaded task and do nothing while there is none. The subtask callbacks get their task from
// the row instead. Changing the sort order runs no command: it is kept in this object and rendered
// at once.
TaskDetailPage::Impl::Impl(TaskDetailPage &page, const ProviderContainer &container, qint64 taskId)
    : _page(page), _container(container), _taskId(taskId), _rowActions(&page, container, [] { return true; }),
      _view(page, container,
            {
                .copyCurrent = [this] { if (const auto task = _currentTask()) _copy(*task); },
                .editCurrent = [this] { if (const auto task = _currentTask()) _editTask(*task); },
                .menuCurrent = [this](QPoint at) { if (const auto task = _currentTask()) _showTaskMenu(*task, at); },
                .toggle = [this] { if (const auto task = _currentTask()) _toggle(*task); },
                .togglePrioritized = [this] { if (const auto task = _currentTask()) _togglePrioritized(*task); },
                .edit = [this] { if (const auto task = _currentTask()) _editTask(*task); },
                .toggleTimer = [this] { _toggleTimer(); },
                .headerMenu = [this](QPoint at) { if (const auto task = _currentTask()) _showTaskMenu(*task, at); },
                .setCategory = [this](std::optional<qint64> id) { _setCategory(id); },
                .sortByDate = [this](bool on) { _sortSubtasksByDate = on; render(); },
                .addSubtask = [this] { _addSubtask(); },
                .subtasks = {
                    .toggle = [this](const Task &task) { _toggle(task); },
                    .open = [this](const Task &task) { _openChild(task); },
                    .togglePrioritized = [this](const Task &task) { _togglePrioritized(task); },
                    .defer = [this](const Task &task) { _deferTask(task); },
                    .menu = [this](const Task &task, QPoint at) { _showTaskMenu(task, at); },
                    .contextMenu = [this](const Task &task, QPoint at) { _showTaskMenu(task, at); },
                },
                .deleteTimeEntry = [this](const TimeEntry &entry) { _deleteTimeEntry(entry); },
                .loadMoreEntries = [this] { _loadMoreEntries(); },
            })
{
    const auto changed = [this] { render(); };
    _task.watch(container, taskByIdProvider(taskId), changed);
    _categories.watch(container, categoriesProvider, changed);
    _tree.watch(container, taskTreeProvider(taskId), changed);
    _total.watch(container, taskDetailTotalSecondsProvider(taskId), changed);
    _watchEntries();
    // Only the running task's id: the timer's ticks reach the time section, not the page.
    _runningTaskId = taskDetailRunningTaskId(container.read(focusTimerDisplayProvider));
    _timer = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &state) {
        const std::optional<qint64> running = taskDetailRunningTaskId(state);
        if (running == _runningTaskId)
            return;
        _runningTaskId = running;
        render();
    });
    render();
}

// The limit is part of the provider's argument, so a changed limit takes effect only when this is
// called again.
void TaskDetailPage::Impl::_watchEntries()
{
    _entries.watch(_container, taskDetailTimeEntriesProvider({.taskId = _taskId, .limit = _timeEntryLimit}),
                   [this] { render(); });
}

// Compares the generation of the watched tree instead of its tasks, so renders caused by other
// values reuse the projection. While the tree has no value the projection is built from an empty
// list. The result refers to the member, and the next rebuild replaces what it points to.
const std::shared_ptr<const TaskTreeProjection> &TaskDetailPage::Impl::_treeProjectionFor()
{
    if (!_treeProjection || _treeProjectionGeneration != _tree.generation()) {
        _treeProjection = std::make_shared<const TaskTreeProjection>(
            _taskId, std::make_shared<const std::vector<Task>>(_tree.valueOr({})));
        _treeProjectionGeneration = _tree.generation();
    }
    return _treeProjection;
}

// Null means not available, which differs from a total of 0: _renderTask then adds up the shown
// entries instead.
std::optional<qint64> TaskDetailPage::Impl::_totalSeconds() const
{
    return _total.hasValue() ? std::optional<qint64>(*_total.value()) : std::nullopt;
}

std::vector<TimeEntry> TaskDetailPage::Impl::_shownEntries() const
{
    if (!_entries.hasValue())
        return {};
    const std::vector<TimeEntry> &loaded = *_entries.value();
    // The provider reads one entry past the limit, to tell whether more exist.
    return {loaded.begin(), loaded.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(loaded.size()), _timeEntryLimit)};
}

// With a limit of 20, 21 loaded entries mean that more exist, while 20 mean that the list is
// complete. The extra entry is only counted here and is cut off by _shownEntries.
bool TaskDetailPage::Impl::_hasMoreEntries() const
{
    return _entries.hasValue() && qint64(_entries.value()->size()) > _timeEntryLimit;
}

// Null both while the task is not loaded and when it was loaded but does not exist; render tells
// these two cases apart.
std::optional<Task> TaskDetailPage::Impl::_currentTask() const
{
    return _task.hasValue() ? *_task.value() : std::nullopt;
}

// Goes from the least to the most that is known: an error or the loading circle while there is no
// value, a message when the task does not exist, otherwise the task. An error is looked at only
// without a value, so a task already loaded stays on the page.
void TaskDetailPage::Impl::render()
{
    _view.setMenuEnabled(_currentTask().has_value());
    if (!_task.hasValue()) {
        if (_task.error())
            _view.showMessage(u"Görev yüklenemedi: "_s + describeError(_task.error()));
        else
            _view.showLoading();
        return;
    }
    const std::optional<Task> &task = *_task.value();
    if (!task) {
        _view.showMessage(u"Görev bulunamadı"_s);
        return;
    }
    _renderTask(*task);
    // Only the first render of a loaded task moves the focus; doing it again would pull the caret
    // away whenever a watched value changes.
    if (!_focusedInput) {
        _focusedInput = true;
        _view.focusSubtaskInput();
    }
}

// Builds everything the view shows from the current values, so it can run after a change of any of
// them. Categories, tree, entries and total may still be missing; they then count as empty, and
// the task itself is shown without waiting for them.
void TaskDetailPage::Impl::_renderTask(const Task &task)
{
    const std::vector<Category> categories = _categories.valueOr({});
    const std::shared_ptr<const TaskTreeProjection> &tree = _treeProjectionFor();
    const std::vector<TimeEntry> entries = _shownEntries();
    const std::optional<qint64> total = _totalSeconds();
    // The total is preferred because the shown entries stop at the limit, so their sum can fall
    // short when more exist. Two shown entries of 600 and 300 seconds give 900 until the total
    // arrives.
    qint64 tracked = 0;
    if (total) {
        tracked = *total;
    } else {
        for (const TimeEntry &entry : entries)
            tracked += entry.durationSeconds();
    }
    const qint64 categoryPriority = OvertimePenalty::priorityForCategory(categories, task.categoryId());

    // The tree holds every status, so that the time of a trashed subtask still counts; the
    // subtask itself is in the trash and no longer listed.
    std::vector<Task> children;
    for (const Task &candidate : *tree->tasks()) {
        // Without the check on the id, an unset id would equal the unset parent of a root task and
        // list it as a child. The comparison with the parent keeps direct children only, though
        // the tree also holds deeper levels.
        if (task.id() && candidate.parentId() == task.id() && candidate.status() != TaskStatus::archived)
            children.push_back(candidate);
    }

    // The score for the title rests on `tracked` alone. The overtime widget below gets the same
    // figures but adds the running timer's seconds itself, so ticks need no render of the page.
    TaskDetailPageView::Content content{
        .task = task,
        .categories = categories,
        .subtasks = orderTaskSiblings(children, _sortSubtasksByDate),
        .overtimeScore = OvertimePenalty::forTask(task.estimatedMinutes(), categoryPriority, tracked).score(),
        .timerRunsHere = task.id() && _runningTaskId == task.id(),
        .sortSubtasksByDate = _sortSubtasksByDate,
        .isAddingSubtask = _isAddingSubtask,
    };
    _view.showTask(content);
    const std::vector<qint64> &treeIds = tree->treeIds();
    // The ids of the whole tree go along, so that a timer running on a subtask counts towards this
    // task's overtime too.
    _view.overtime()->setInputs({.estimatedMinutes = task.estimatedMinutes(),
                                 .treeIds = std::set<qint64>(treeIds.begin(), treeIds.end()),
                                 .trackedSeconds = tracked,
                                 .categoryPriority = categoryPriority});
    _view.timeCard()->setInputs({.task = task,
                                 .tree = tree,
                                 .totalSeconds = total,
                                 .entries = entries,
                                 .hasMore = _hasMoreEntries(),
                                 .limit = _timeEntryLimit});
}

void TaskDetailPage::Impl::_show(const QString &message) const
{
    SnackBarOverlay::of(&_page).showMessage(message, kTaskDetailMessageDuration);
}

// The answer may come after the page has closed, so the callback captures a guarded pointer and
// not `this`. An answer without a message shows nothing.
PlanningAnswer TaskDetailPage::Impl::_planningAnswer() const
{
    const QPointer<TaskDetailPage> page(&_page);
    return [page](std::optional<QString> message) {
        if (message && page)
            SnackBarOverlay::of(page).showMessage(*message, kTaskDetailMessageDuration);
    };
}

void TaskDetailPage::Impl::_toggle(const Task &task) { _rowActions.toggle(task); }

void TaskDetailPage::Impl::_togglePrioritized(const Task &task) { _rowActions.togglePrioritized(task); }

// commandFailureMessage is empty on success, so one of the two texts is shown either way: the new
// place among the siblings may not be noticed otherwise.
void TaskDetailPage::Impl::_deferTask(const Task &task)
{
    if (!task.id())
        return;
    const auto failed = commandFailureMessage(_commands().defer(*task.id()));
    _show(failed ? u"Görev ertelenemedi: "_s + *failed : u"Görev kardeşleri arasında sona ertelendi."_s);
}

void TaskDetailPage::Impl::_setCategory(std::optional<qint64> categoryId)
{
    if (const auto failed = commandFailureMessage(_commands().setCategory(_taskId, categoryId)))
        _show(u"Kategori değiştirilemedi: "_s + *failed);
}

// Enter and the add button both end here. A blank title, a missing parent or an addition still in
// progress stops it before any command runs. The child starts with the parent's category. The
// typed text is cleared only on success, so after a failure it can be sent again.
void TaskDetailPage::Impl::_addSubtask()
{
    const std::optional<Task> parent = _currentTask();
    const QString title = _view.subtaskText().trimmed();
    if (!parent || !parent->id() || title.isEmpty() || _isAddingSubtask)
        return;
    // Set before the command, since the command can change watched values and so render again;
    // those renders must show the addition as in progress.
    _isAddingSubtask = true;
    render();
    const auto failed = commandFailureMessage(_commands().createChild(*parent->id(), title, parent->categoryId()));
    if (failed)
        _show(u"Alt görev oluşturulamadı: "_s + *failed);
    else
        _view.clearSubtaskText();
    // Has to be reset before the render, or the busy circle would stay in place of the add button.
    _isAddingSubtask = false;
    render();
    // The caret goes back to the input once the list has taken the new row.
    QTimer::singleShot(0, &_page, [page = QPointer<TaskDetailPage>(&_page), this] {
        if (page)
            _view.focusSubtaskInput();
    });
}

// The child gets a page of its own, with its own watches and entry limit; this page keeps showing
// its task.
void TaskDetailPage::Impl::_openChild(const Task &task)
{
    if (task.id())
        openTaskDetailPage(&_page, _container, *task.id());
}

void TaskDetailPage::Impl::_editTask(const Task &task)
{
    editTaskWithPlanning(&_page, _container, task, _planningAnswer());
}

void TaskDetailPage::Impl::_editTaskTags(const Task &task)
{
    editTaskTags(&_page, _container, task, _planningAnswer());
}

// The skip itself happens in the called function; only a returned message is shown.
void TaskDetailPage::Impl::_skipOverdue(const Task &task)
{
    if (const auto message = skipOverdueRecurringTask(_container, task))
        _show(*message);
}

void TaskDetailPage::Impl::_copy(const Task &task) { _rowActions.copy(task); }

// Moves a task to the trash, in one of two ways. A task of a recurrence series goes to the
// planning flow, which reports through _planningAnswer. Any other task is confirmed here first,
// because its subtasks go with it. `ownTask` tells whether the page shows the very task being
// archived.
void TaskDetailPage::Impl::_archiveTask(const Task &task, bool ownTask)
{
    if (task.recurrenceSeriesId()) {
        archiveTaskWithPlanning(&_page, _container, task, _planningAnswer());
        return;
    }
    const TaskConfirmation question{
        .name = u"task-detail-archive"_s,
        .title = u"Görev çöp kutusuna taşınsın mı?"_s,
        .text = u"“"_s + task.title() + u"” ve alt görevleri çöp kutusuna taşınacak. Daha sonra geri döndürebilirsin."_s,
        .confirmText = u"Çöp kutusuna taşı"_s,
        .returnConfirms = true,
    };
    const QPointer<TaskDetailPage> page(&_page);
    // The id is copied, as the answer comes after this call and the task reference may no longer
    // be valid by then. The page is checked before the command, so nothing is archived from a page
    // that has closed.
    showTaskConfirmation(&_page, question, [this, page, taskId = task.id(), ownTask](bool confirmed) {
        if (!confirmed || !taskId || !page)
            return;
        if (const auto failed = commandFailureMessage(_commands().archive(*taskId))) {
            _show(*failed);
            return;
        }
        // Archiving a listed subtask leaves the page open. For the page's own task, the stack is
        // popped only if this page is its current widget, as the pop would otherwise concern
        // another page; in the other cases the page is closed directly.
        if (!ownTask)
            return;
        // The page's own task is gone: the page leaves its stack.
        if (WorkspacePageStack *stack = WorkspacePageStack::nearest(page); stack && stack->currentWidget() == page)
            stack->maybePop();
        else
            page->close();
    });
}

// Serves the app bar, the header and the subtask rows. popup returns at once and renders can
// follow while the menu is open, so the handler keeps a copy of the task. The chosen action
// therefore works on the task as it was when the menu opened.
void TaskDetailPage::Impl::_showTaskMenu(const Task &task, QPoint globalPosition)
{
    QMenu *menu = createTaskMenu(taskMenuEntries(task), &_page);
    const QPointer<TaskDetailPage> page(&_page);
    // True for the page's own task and false for a subtask row; only archiving makes use of it.
    const bool ownTask = task.id() == _taskId;
    QObject::connect(menu, &QMenu::triggered, &_page, [this, page, task, ownTask](QAction *chosen) {
        const std::optional<TaskMenuAction> action = taskMenuActionOf(chosen);
        if (action && page)
            _handleTaskAction(*action, task, ownTask);
    });
    menu->popup(globalPosition);
}

// There is no default branch, so a new TaskMenuAction does nothing here until it gets a case of
// its own. deleteTask leads to archiving, from which the task can be restored.
void TaskDetailPage::Impl::_handleTaskAction(TaskMenuAction action, const Task &task, bool ownTask)
{
    switch (action) {
    case TaskMenuAction::edit:
        _editTask(task);
        break;
    case TaskMenuAction::convertToRecurring:
        _rowActions.convertToRecurring(task);
        break;
    case TaskMenuAction::tags:
        _editTaskTags(task);
        break;
    case TaskMenuAction::skipOverdue:
        _skipOverdue(task);
        break;
    case TaskMenuAction::copy:
        _copy(task);
        break;
    case TaskMenuAction::prioritize:
        _togglePrioritized(task);
        break;
    case TaskMenuAction::defer:
        _deferTask(task);
        break;
    case TaskMenuAction::deleteTask:
        _archiveTask(task, ownTask);
        break;
    }
}

// Asks first, because unlike an archived task a deleted entry cannot be brought back. Only the
// entry's id is kept for the answer, and only a failure is reported.
void TaskDetailPage::Impl::_deleteTimeEntry(const TimeEntry &entry)
{
    const TaskConfirmation question{
        .name = u"task-detail-time-entry-delete"_s,
        .title = u"Süre kaydı silinsin mi?"_s,
        .text = u"Bu süre kaydı kalıcı olarak silinecek."_s,
        .confirmText = u"Sil"_s,
    };
    const QPointer<TaskDetailPage> page(&_page);
    showTaskConfirmation(&_page, question, [this, page, entryId = entry.id()](bool confirmed) {
        // The live entry has no id: confirming its deletion changes nothing.
        if (!confirmed || !entryId || !page)
            return;
        const auto result = _container.read(timeEntryCommandsProvider)->deleteTaskEntry(*entryId);
        if (const auto failed = commandFailureMessage(result))
            _show(u"Süre kaydı silinemedi: "_s + *failed);
    });
}

// Adds one page to the limit, up to the maximum, and then watches with the larger limit, which
// must be set first. The limit counts from the first entry, so the entries already shown are read
// again together with the new ones. The render passes the new limit on to the time card.
void TaskDetailPage::Impl::_loadMoreEntries()
{
    _timeEntryLimit = std::clamp<qint64>(_timeEntryLimit + kTaskDetailTimePageSize, 0, kTaskDetailTimeMaxLimit);
    _watchEntries();
    render();
}

void TaskDetailPage::Impl::_toggleTimer()
{
    const auto task = _currentTask();
    if (!task || !task->id())
        return;
    // Read before the toggle, which may change the timer: the failure text depends on what the
    // timer was doing when the button was pressed.
    const FocusTimerState atPress = _container.read(focusTimerProvider);
    const auto result = _container.read(focusTimerCommandsProvider)->toggleTask(*task);
    if (const std::optional<QString> failure = commandFailureMessage(result))
        _show(timerToggleFailurePrefix(atPress, TimerTargetType::task, *task->id()) + *failure);
}

TaskDetailPage::TaskDetailPage(const ProviderContainer &container, qint64 taskId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"task-detail-page"_s);
    // Created in the body, when the QWidget base is ready: the view puts its layout and child
    // widgets on the page, and the first render runs inside this call.
    _impl = std::make_unique<Impl>(*this, container, taskId);
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
TaskDetailPage::~TaskDetailPage() = default;

// The container is captured by address, so it has to outlive the opened page. The route key comes
// from the task id and so identifies the page of one task. The exception passed on closing is
// ignored: `closed` is called with or without one, and may be empty.
void openTaskDetailPage(QWidget *context, const ProviderContainer &container, qint64 taskId,
                        std::function<void()> closed)
{
    const ProviderContainer *const shared = &container;
    openWorkspacePage(
        context, [shared, taskId] { return new TaskDetailPage(*shared, taskId); }, taskRouteKey(taskId),
        [closed = std::move(closed)](std::exception_ptr) {
            if (closed)
                closed();
        });
}

} // namespace orvel
