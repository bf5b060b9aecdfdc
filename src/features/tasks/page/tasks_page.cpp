/*
 * Connects the tasks page's widgets to the providers and commands and holds the state that exists
 * only on screen, such as the search text, the filters and the date and assignment of the next
 * task. Provider changes schedule a rebuild, while changes made on the page rebuild at once. A
 * rebuild renews the tree build when needed, then passes the current state to the tree, toolbar
 * and composer. Adding a task and saving an order each have a flag that blocks a second one until
 * the first is done. User actions go out as commands, and their failures appear as snack bar
 * messages.
 */
#include "features/tasks/page/tasks_page.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/shell/preference_providers.h"
#include "ui/widgets/desktop_workspace_header.h"
#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_executor.h"
#include "application/common/telemetry_reporter.h"
#include "core/utils/text.h"
#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/routine_assignment.h"
#include "features/shared/planner/routine_assignment_dropdown.h"
#include "features/tasks/page/task_new_date_field.h"
#include "features/tasks/quick_add/task_quick_add_field.h"
#include "features/tasks/tree/task_row_actions.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/tasks/trash/task_trash_dialog.h"
#include "features/tasks/tree/task_tree_view.h"
#include "features/tasks/page/tasks_page_composer.h"
#include "features/tasks/page/tasks_page_empty_state.h"
#include "features/tasks/page/tasks_page_toolbar.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kTasksPageMessageDuration = 4s;
constexpr int kTasksPageBusySize = 28;
constexpr int kTasksPageAssignmentWidth = 224;
constexpr int kTasksPageFieldHeight = 46;

// A timer on another kind of target counts as no task, so its id cannot be taken for the task with
// the same number.
std::optional<qint64> runningTaskOf(const FocusTimerSnapshot &timer)
{
    return timer.targetType() == TimerTargetType::task ? timer.targetId() : std::nullopt;
}

} // namespace

TasksPage::TasksPage(const ProviderContainer &container, std::optional<qint64> highlightTaskId, QWidget *parent)
    : QWidget(parent), _container(container), _highlightTaskId(highlightTaskId), _assignmentValue(u"none"_s)
{
    setObjectName(u"tasks-page"_s);
    // The ordering rule is passed as a function, so the row actions get the answer for the moment
    // they ask and not for the time of construction.
    _rowActions = std::make_unique<TaskRowActions>(this, container, [this] { return _manualOrderingAllowed(); });

    _quickAdd = new TaskQuickAddField({
        .submitted = [this](const QString &) { _addTask(); },
        .selectionsChanged = [this](const TaskQuickAddSelections &selections) { _quickAddSelections = selections; },
        .addPressed = [this] { _addTask(); },
    });
    _date = new TaskNewDateField([this] { _pickNewTaskPlannedDate(); },
                                 [this] {
                                     _newTaskPlannedDate.reset();
                                     _date->setDate(std::nullopt);
                                 });
    _assignment = new RoutineAssignmentDropdown([this](const QString &value) { _setAssignmentValue(value); },
                                                kTasksPageFieldHeight);
    _assignment->setObjectName(u"task-assignment"_s);
    _assignment->setMinimumWidth(0);
    _assignment->resize(kTasksPageAssignmentWidth, kTasksPageFieldHeight);
    _composer = new TasksPageComposer(_quickAdd, _date, _assignment, [this] { _addTask(); });

    _toolbar = new TasksPageToolbar({
        .searchChanged = [this](const QString &text) { _updateSearch(text); },
        .searchCleared = [this] { _clearSearch(); },
        .openTrash = [this] { showTaskTrashDialog(this, _container); },
        .toggleCompleted = [this] { _toggleCompleted(); },
        .toggleGrouping = [this] { _toggleGrouping(); },
        .sortChosen = [this](TaskSortMode mode) { _setTaskSortMode(mode); },
        .createRecurring = [this] { _rowActions->createRecurring(); },
    });

    _tree = new TaskTreeView({
        .toggle = [this](const Task &task) { _rowActions->toggle(task); },
        .open = [this](const Task &task) { _rowActions->openDetails(task); },
        .remove = [this](const Task &task) { _rowActions->moveToTrash(task); },
        .edit = [this](const Task &task) { _rowActions->edit(task); },
        .togglePrioritized = [this](const Task &task) { _rowActions->togglePrioritized(task); },
        .defer = [this](const Task &task) { _rowActions->defer(task); },
        .contextMenu = [this](const Task &task, QPoint at) { _rowActions->showContextMenu(task, at); },
        .toggleSubtaskInput = [this](const Task &task) { _toggleSubtaskInput(task); },
        .submitSubtask =
            [this](const Task &task, const QString &title, std::function<void(std::optional<QString>)> done) {
                _addSubtaskFromInline(task, title, std::move(done));
            },
        .assignmentChanged = [this](const Task &task, const QString &value) { _setAssignment(task, value); },
        .toggleTimer = [this](const Task &task) { _toggleTimer(task); },
        .reorderTask = [this](const TaskReorderDragData &dragged,
                              const TaskReorderDragData &target) { _reorderTask(dragged, target); },
        .reorderGroup = [this](const TaskGroupReorderDragData &dropped,
                               const TaskGroupReorderDragData &target) { _reorderTaskGroup(dropped, target); },
        .deferCategory = [this](const TaskCategorySection &section) { _deferCategory(section); },
    }, _container.workers());
    _tree->setHighlightTaskId(_highlightTaskId);

    _loading = new QWidget;
    _loading->setObjectName(u"task-list-loading"_s);
    auto *spinning = new QVBoxLayout(_loading);
    spinning->addWidget(new BusyCircle(kTasksPageBusySize, 2), 0, Qt::AlignCenter);
    _error = new QLabel;
    _error->setObjectName(u"task-list-error"_s);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _empty = new TasksPageEmptyState([this] { _clearFilters(); }, [this] { _focusQuickAdd(); });
    _body = new QStackedWidget;
    for (QWidget *state : {_loading, static_cast<QWidget *>(_error), static_cast<QWidget *>(_tree),
                           static_cast<QWidget *>(_empty)})
        _body->addWidget(state);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 16, 32, 24);
    column->setSpacing(0);
    column->addWidget(new DesktopWorkspaceHeader(u"task"_s, _composer, _toolbar));
    column->addWidget(_body, 1);

    auto *toQuickAdd = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    // The shortcut works while focus is on the page or inside it, so it does not take the keys
    // from the rest of the window.
    toQuickAdd->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toQuickAdd, &QShortcut::activated, this, [this] { _focusQuickAdd(); });
    auto *toSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    toSearch->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toSearch, &QShortcut::activated, this, [this] { _toolbar->searchField()->setFocus(Qt::ShortcutFocusReason); });

    // Both calls need the finished widgets: _listen already writes the running task to the tree,
    // and _rebuild fills every part from the values that _listen has begun to watch.
    _listen();
    _rebuild();
}

TasksPage::~TasksPage()
{
    // No provider may call back into a page that is going away.
    _subscriptions.clear();
}

// Subscribes to everything the page shows. Each watched list schedules a rebuild once it has
// something to show, and the two lists with a stored order also end the saving state that
// _saveOrder began.
void TasksPage::_listen()
{
    // `shapesTree`: the list decides which rows there are (the tasks, their categories and
    // recorded time); the others only change what the rows or the header show.
    const auto keep = [this](auto &watched, const auto &provider, bool shapesTree,
                             SavedOrderList list = SavedOrderList::none) {
        watched.watch(_container, provider, [this, &watched, shapesTree, list] {
            // A saved order is finished when the list that shows it has settled, not when the
            // command returns. Until then _isSavingOrder stays set, so a new drop cannot be
            // planned on the old order.
            const bool settled = !watched.isLoading() && !watched.isRefreshing();
            if (list != SavedOrderList::none && list == _awaitingSavedOrder && settled) {
                _awaitingSavedOrder = SavedOrderList::none;
                _isSavingOrder = false;
            }
            // A reload keeps the earlier value on screen: nothing to show until it settles.
            if (!watched.isRefreshing() || !watched.hasValue())
                _scheduleRebuild(shapesTree);
        });
    };
    keep(_tasks, taskWorkspaceViewProvider, true, SavedOrderList::tasks);
    keep(_categories, categoriesProvider, true, SavedOrderList::categories);
    keep(_timeTotals, taskTimeTotalsProvider, true);
    keep(_platforms, creatorPlatformsProvider, false);
    keep(_tags, taskTagsProvider, false);
    keep(_focusTime, focusTimeSnapshotProvider, false);
    keep(_trashCount, archivedTaskCountProvider, false);
    _subscriptions.push_back(
        _container.listen(taskSortModeProvider, [this](const TaskSortMode &) { _scheduleRebuild(true); }));
    // Only the timer buttons follow the running task; the page itself reads the timer per build.
    _runningTaskId = runningTaskOf(_container.read(focusTimerProvider));
    _tree->setRunningTaskId(_runningTaskId);
    _subscriptions.push_back(_container.listen(focusTimerProvider, [this](const FocusTimerState &state) {
        const std::optional<qint64> running = runningTaskOf(state);
        // The timer state can change while its task stays the same; such changes end here and cost
        // the tree nothing.
        if (running == _runningTaskId)
            return;
        _runningTaskId = running;
        _tree->setRunningTaskId(running);
    }));
}

void TasksPage::_scheduleRebuild(bool tree)
{
    // The flag is added to and not overwritten, so a later request for the rows alone cannot
    // cancel an earlier one for the tree.
    _treeDirty = _treeDirty || tree;
    // Several lists settle after one change; what settles in the same turn is shown at once.
    _rebuilds.schedule();
}

// Brings all parts of the page up to date from the current provider values and the page's own
// fields. Lists that have not loaded count as empty, so it can run before any data has arrived.
void TasksPage::_rebuild(bool tree)
{
    // This pass takes the place of the one that was waiting, which would otherwise draw the page a
    // second time.
    _rebuilds.cancel();
    const TaskSortMode sortMode = _container.read(taskSortModeProvider);
    const FocusTimerState timer = _container.read(focusTimerProvider);
    const std::vector<Category> categories = _categories.valueOr({});
    const std::vector<CreatorPlatform> platforms = _platforms.valueOr({});

    std::map<qint64, QString> categoryNames = tasksPageCategoryNames(categories);
    // Only the tree's own inputs make a new build (the costly part on a long list); the rest
    // goes to the rows of the build shown.
    if (tree || !_build) {
        _treeDirty = false;
        // The last build's shape serves as long as the list, sort mode, grouping and categories
        // stay; a list that changed in a few tasks patches the last build.
        _build = std::make_shared<const TaskTreeBuild>(buildTaskTreeAfter({
            .tasks = _tasks.shared(),
            .sortMode = sortMode,
            .categories = categories,
            .categoryNames = categoryNames,
            .timeTotals = tasksPageTimeTotals(_timeTotals.valueOr({}), timer),
            .searchText = _searchText,
            .showCompleted = _showCompleted,
            .groupByCategory = _groupByCategory,
            .isSavingOrder = _isSavingOrder,
            .highlightTaskId = _highlightTaskId,
        }, _build));
    }
    // The context is made anew on every pass, because names, overtime signals and the open subtask
    // input can change while the tree build is kept. The category names are moved into it, so the
    // build above has to read them first.
    TaskTreeRowContext context{
        .categories = categories,
        .platforms = platforms,
        .categoryNames = std::move(categoryNames),
        .platformNames = tasksPagePlatformNames(platforms),
        .categoryOvertimeSignals = tasksPageCategorySignals(categories, _focusTime.valueOr({}), timer),
        .categoryPriorities = OvertimePenalty::prioritiesForCategories(categories),
        .inlineSubtaskTaskId = _inlineSubtaskTaskId,
        .groupByCategory = _groupByCategory,
    };
    _tree->setBuild(_build, std::move(context));
    _showBody(*_build);

    // The counts stay empty until tasks have loaded, which keeps "not known yet" apart from zero.
    // The trash count has no such state and shows 0 meanwhile.
    _toolbar->setState({
        .counts = _tasks.value() ? std::optional<TaskRootCounts>(_build->rootCounts) : std::nullopt,
        .trashCount = _trashCount.value() ? *_trashCount.value() : 0,
        .showCompleted = _showCompleted,
        .groupByCategory = _groupByCategory,
        .sortMode = sortMode,
        .searchText = _searchText,
    });
    _quickAdd->setChoices(categories, platforms, quickAddTagsFrom(_tags.valueOr({})));
    _assignment->setChoices(categories, platforms);
    // The page keeps the assignment as one string value; here it is split into ids, with the
    // platform passed as a list of none or one.
    const RoutineAssignment assignment = routineAssignmentFromValue(_assignmentValue);
    _assignment->setAssignment(assignment.categoryId, assignment.platformId ? std::vector<qint64>{*assignment.platformId}
                                                                            : std::vector<qint64>{});
    _date->setDate(_newTaskPlannedDate);
}

// Chooses one of the four bodies, and the order of the tests matters: without loaded tasks the
// build is empty, so the loading and error cases must be ruled out before an empty build may mean
// that there are no tasks.
void TasksPage::_showBody(const TaskTreeBuild &build)
{
    if (_tasks.isLoading()) {
        _body->setCurrentWidget(_loading);
        return;
    }
    if (!_tasks.hasValue()) {
        _error->setText(u"Görevler yüklenemedi: "_s + describeError(_tasks.error()));
        _body->setCurrentWidget(_error);
        return;
    }
    if (build.noTasks || build.nothingLeft()) {
        // The filtered wording is for a list that the user's own filters emptied. A search for
        // "ev" that leaves nothing counts, as do hidden completed tasks; with no search and
        // completed tasks shown it is the plain empty state.
        _empty->setFiltered(build.nothingLeft() && (!_searchText.isEmpty() || !_showCompleted));
        _body->setCurrentWidget(_empty);
        return;
    }
    _body->setCurrentWidget(_tree);
}

void TasksPage::setHighlightTaskId(std::optional<qint64> taskId)
{
    if (taskId == _highlightTaskId)
        return;
    _highlightTaskId = taskId;
    // The highlight is also an input of the build, so the rebuild comes first and the tree is told
    // once it has the matching rows.
    _rebuild();
    _tree->setHighlightTaskId(taskId);
}

void TasksPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page takes focus for the quick add field the first time it is shown; later shows leave
    // the focus where it is.
    if (!_focusedOnce) {
        _focusedOnce = true;
        _quickAdd->setFocus(Qt::OtherFocusReason);
    }
}

// Dragging makes sense only when the screen shows the stored order. A search hides rows, so
// neighbours on screen need not be neighbours in storage, other sort modes ignore the manual
// order, and a save under way is about to change it.
bool TasksPage::_manualOrderingAllowed() const
{
    return !_isSavingOrder && trimEcma(_searchText).isEmpty()
           && _container.read(taskSortModeProvider) == TaskSortMode::manual;
}

void TasksPage::_showMessage(const QString &message)
{
    SnackBarOverlay::of(this).showMessage(message, kTasksPageMessageDuration);
}

// The search, the switches and their telemetry.

void TasksPage::_updateSearch(const QString &text)
{
    // One event covers a whole search: going from blank to "a" records it, going on to "ab" does
    // not, and starting again from blank records another.
    if (trimEcma(_searchText).isEmpty() && !trimEcma(text).isEmpty())
        TelemetryReporter::recordEvent(u"search_used"_s);
    _searchText = text;
    _rebuild();
}

void TasksPage::_clearSearch()
{
    _toolbar->searchField()->clear();
    // The text is cleared here too, so the rebuild sees an empty search whether or not the field
    // reports its own clearing.
    _searchText.clear();
    _rebuild();
    _toolbar->searchField()->setFocus(Qt::OtherFocusReason);
}

// Resets the two things that _showBody counts as filters. Grouping and sort mode stay as they are.
void TasksPage::_clearFilters()
{
    _toolbar->searchField()->clear();
    _searchText.clear();
    _showCompleted = true;
    _rebuild();
}

void TasksPage::_recordFilterUse() { TelemetryReporter::recordEvent(u"filter_used"_s); }

void TasksPage::_toggleCompleted()
{
    _recordFilterUse();
    _showCompleted = !_showCompleted;
    _rebuild();
}

void TasksPage::_toggleGrouping()
{
    _recordFilterUse();
    _groupByCategory = !_groupByCategory;
    _rebuild();
}

// The composer and the add road.

void TasksPage::_focusQuickAdd() { _quickAdd->setFocus(Qt::ShortcutFocusReason); }

void TasksPage::_setAssignmentValue(const QString &value)
{
    // An empty value is stored as "none", the same value the page starts with, so there is one way
    // to say that nothing is assigned.
    _assignmentValue = value.isEmpty() ? u"none"_s : value;
    _rebuild();
}

void TasksPage::_pickNewTaskPlannedDate()
{
    if (_isAddingTask)
        return;
    const Instant initial = _newTaskPlannedDate ? localMidnight(*_newTaskPlannedDate) : Instant::now();
    // The answer comes through a callback that may run after the page is gone, so it holds a
    // guarded pointer and not this. A cancelled picker returns nothing and leaves the earlier day
    // in place.
    const QPointer<TasksPage> page = this;
    showOrvelDatePicker(
        this, initial, Instant::local(2000, 1, 1), Instant::local(2100, 1, 1),
        [page](std::optional<QDate> picked) {
            if (!page || !picked)
                return;
            page->_newTaskPlannedDate = picked;
            page->_date->setDate(picked);
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = u"Yeni görev için planlanan tarih seç"_s});
}

// The flag and the three widgets change together: the flag stops _addTask and the picker, the
// widgets show it.
void TasksPage::_setAdding(bool adding)
{
    _isAddingTask = adding;
    _quickAdd->setBusy(adding);
    _composer->setBusy(adding);
    _date->setBusy(adding);
}

// Works out title, category, platform and tags from the typed text and the assignment dropdown,
// then leaves the command itself to _runAdd. Blank text or an add already under way ends it
// without a message.
void TasksPage::_addTask()
{
    // The untrimmed text is kept as well, because _runAdd compares it with the field to see
    // whether the user has typed since.
    const QString submitted = _quickAdd->text();
    const QString text = trimEcma(submitted);
    if (text.isEmpty() || _isAddingTask)
        return;
    const std::vector<Category> categories = _categories.valueOr({});
    const std::vector<CreatorPlatform> platforms = _platforms.valueOr({});
    // A tag whose sync id the grammar cannot take is left out rather than failing the add.
    const std::vector<TaskQuickAddTag> tags = quickAddTagsFrom(_tags.valueOr({}));
    const std::optional<ParsedTaskQuickAddInputWithTags> parsed =
        parseTaskQuickAddInputWithTags(text, categories, platforms, _quickAddSelections, tags);
    const bool hasTokens = text.startsWith(u'<');
    // Text that starts with "<" but does not parse is refused, as the token would otherwise end up
    // in the title. Other text that does not parse becomes the title as it stands.
    if (hasTokens && !parsed) {
        _showMessage(u"Atama veya etiket belirsiz. Listeden türü seçip yeniden deneyin."_s);
        return;
    }
    const QString title = parsed ? parsed->title : text;
    const RoutineAssignment assignment = routineAssignmentFromValue(_assignmentValue);
    const std::optional<TaskQuickAddTarget> target = parsed ? parsed->target : std::nullopt;
    // A category token wins over the dropdown, which still supplies the category when the token
    // names a platform or there is no target.
    const std::optional<qint64> categoryId =
        target && target->kind == TaskQuickAddTargetKind::category ? std::optional<qint64>(target->id)
                                                                  : assignment.categoryId;
    // The dropdown's platform applies to text without tokens only. With platform 7 in the
    // dropdown, plain text gets 7, a token for platform 9 gives 9, and a token for category 5 or a
    // lone tag gives no platform.
    std::optional<qint64> platformId;
    if (target && target->kind == TaskQuickAddTargetKind::platform)
        platformId = target->id;
    else if (!hasTokens)
        platformId = assignment.platformId;
    // Set before the command is queued, so a second Return in between is turned away by the test
    // at the top.
    _setAdding(true);
    // The command runs on the next turn of the event loop, so the field shows that the task is
    // being added and what the user types meanwhile is taken like any other input.
    QTimer::singleShot(0, this, [=, this] {
        // The values are captured by copy, as the locals are gone when this runs, and the call is
        // dropped if the page is destroyed first. The planned day is not captured; _runAdd reads
        // it, and the busy date field keeps it from changing meanwhile.
        _runAdd(submitted, title, categoryId, platformId, parsed ? parsed->tagSyncIds() : std::vector<QString>{},
                parsed ? parsed->newTagNames : std::vector<QString>{});
    });
}

// Creates the task through one of two commands, then either reports the failure or refreshes what
// depends on the new task and empties the composer.
void TasksPage::_runAdd(const QString &submitted, const QString &title, std::optional<qint64> categoryId,
                        std::optional<qint64> platformId, std::vector<QString> tagSyncIds,
                        std::vector<QString> newTagNames)
{
    const std::optional<Instant> plannedDate =
        _newTaskPlannedDate ? std::optional<Instant>(localMidnight(*_newTaskPlannedDate)) : std::nullopt;
    const bool withTags = !tagSyncIds.empty() || !newTagNames.empty();
    std::optional<CommandResult<Task>> result;
    // The tag command takes existing tags by sync id and new ones by name; the set drops an id
    // that was picked twice. A task without tags goes through the plain create command.
    if (withTags) {
        const std::set<QString> existing(tagSyncIds.begin(), tagSyncIds.end());
        result = _container.read(taskOrganizationCommandsProvider)
                     ->createTaskWithTags(title, categoryId, platformId, plannedDate, existing, newTagNames);
    } else {
        result = _container.read(taskCommandsProvider)
                     ->createRoot(title, {.categoryId = categoryId, .platformId = platformId, .plannedDate = plannedDate});
    }
    // Released before the result is examined, so both outcomes unlock the composer. After a
    // failure the text, picks and day stay for another try.
    _setAdding(false);
    if (const std::optional<ApplicationFailure> failure = result->failure()) {
        _showMessage(u"Görev oluşturulamadı: "_s + failure->message);
        return;
    }
    // The command has dropped the workspace tasks, and with them the views built on them (the
    // workspace view, the focus snapshot); with tags it has dropped the calendar too.
    if (const std::optional<qint64> id = result->value().id()) {
        // These are dropped here because they can hold results from before the task existed. The
        // calendar is left out with tags, as that command has already dropped it.
        _container.invalidate(taskByIdProvider(*id));
        _container.invalidate(focusTaskProvider);
        if (!withTags)
            _container.invalidate(calendarEventsProvider);
    }
    // Only what was added goes: text typed while the task was being created stays, with its picks.
    if (_quickAdd->text() == submitted) {
        _quickAdd->clear();
        _quickAddSelections.clear();
    }
    // The day goes even if newer text stays in the field, since it belonged to the task just
    // created.
    _newTaskPlannedDate.reset();
    _date->setDate(std::nullopt);
    _focusQuickAdd();
}

// Sort mode, assignment, inline subtasks and the timer.

void TasksPage::_setTaskSortMode(TaskSortMode mode)
{
    // Choosing the current mode again neither counts as filter use nor saves anything.
    if (mode == _container.read(taskSortModeProvider))
        return;
    _recordFilterUse();
    try {
        // No rebuild follows here: the listener on taskSortModeProvider schedules one when the
        // mode changes.
        _container.controller(taskSortModeProvider)->setMode(mode);
    } catch (...) {
        _showMessage(u"Görev sıralaması kaydedilemedi: "_s + repositoryErrorMessage(std::current_exception()));
    }
}

void TasksPage::_setAssignment(const Task &task, const QString &value)
{
    if (!task.id())
        return;
    const RoutineAssignment wanted = routineAssignmentFromValue(value);
    // Picking the assignment that the task already has sends no command.
    if (wanted.categoryId == task.categoryId() && wanted.platformId == task.platformId())
        return;
    const auto result = _container.read(taskCommandsProvider)->setAssignment(*task.id(), wanted.categoryId, wanted.platformId);
    if (const auto failure = result.failure())
        _showMessage(u"Görev ataması kaydedilemedi: "_s + failure->message);
}

void TasksPage::_toggleSubtaskInput(const Task &task)
{
    if (!task.id())
        return;
    // One id is stored, so at most one row has its input open: pressing the same task closes it,
    // pressing another moves it there.
    _inlineSubtaskTaskId = _inlineSubtaskTaskId == task.id() ? std::nullopt : task.id();
    _rebuild();
}

void TasksPage::_addSubtaskFromInline(const Task &task, const QString &title,
                                      std::function<void(std::optional<QString>)> done)
{
    _addSubtask(task, title);
    if (done)
        done(std::nullopt);
}

void TasksPage::_addSubtask(const Task &task, const QString &title)
{
    if (!task.id())
        return;
    // The subtask takes over its parent's category; the platform is not passed on.
    const auto result = _container.read(taskCommandsProvider)->createChild(*task.id(), title, task.categoryId());
    if (const auto failure = result.failure())
        _showMessage(u"Alt görev oluşturulamadı: "_s + failure->message);
}

void TasksPage::_toggleTimer(const Task &task)
{
    if (!task.id())
        return;
    // Read before the command, which changes the timer: the failure prefix has to be chosen from
    // the state the user pressed in.
    const FocusTimerState atPress = _container.read(focusTimerProvider);
    const auto result = _container.read(focusTimerCommandsProvider)->toggleTask(task);
    if (const std::optional<QString> failure = commandFailureMessage(result))
        _showMessage(timerToggleFailurePrefix(atPress, TimerTargetType::task, *task.id()) + *failure);
}

// Manual ordering: every gesture becomes a plan, stored by one command at a time.

void TasksPage::_reorderTask(const TaskReorderDragData &dragged, const TaskReorderDragData &target)
{
    // A drop is planned against the build on screen, so without one there is nothing to plan. The
    // ordering rule is tested in _persistTaskReorder.
    if (!_build)
        return;
    _persistTaskReorder(planTaskRowDrop(*_build, dragged, target));
}

// Runs one order command between two rebuilds. After a success _isSavingOrder stays set until
// _listen sees the list named by shownBy settle; after a failure it is released here, as there is
// no new order to wait for.
template <class Save>
void TasksPage::_saveOrder(SavedOrderList shownBy, const QString &failurePrefix, Save &&save)
{
    _isSavingOrder = true;
    // Set before the command runs: the reload it starts may already deliver while it returns.
    _awaitingSavedOrder = shownBy;
    // The tree is rebuilt with the saving flag set before the command starts, so the build that
    // the rows come from already knows of the save.
    _rebuild();
    const std::optional<QString> failure = commandFailureMessage(save());
    if (failure) {
        _awaitingSavedOrder = SavedOrderList::none;
        _isSavingOrder = false;
        _showMessage(failurePrefix + *failure);
    }
    // Needed after either outcome: a failure has just lifted the flag, and a success may have
    // delivered its reload while the command ran.
    _rebuild();
}

// An impossible drop arrives as an empty plan and ends here. The command gets the order the plan
// was based on next to the new one, along with the parent whose children are moved.
void TasksPage::_persistTaskReorder(const std::optional<TaskReorderPlan> &plan)
{
    if (!plan || !_manualOrderingAllowed())
        return;
    _saveOrder(SavedOrderList::tasks, u"Görev sıralaması kaydedilemedi: "_s, [&] {
        return _container.read(taskCommandsProvider)->reorder(plan->newOrder, plan->expectedOrder, plan->parentId);
    });
}

// Dropping a group moves its category among its siblings, so the plan needs the category list as
// well as the build.
void TasksPage::_reorderTaskGroup(const TaskGroupReorderDragData &dropped, const TaskGroupReorderDragData &target)
{
    if (!_build || !_manualOrderingAllowed())
        return;
    _persistCategoryMove(planTaskGroupDrop(_categories.valueOr({}), *_build, dropped, target));
}

void TasksPage::_persistCategoryMove(const std::optional<CategorySiblingMove> &move)
{
    // Tested again although both callers have done so, which keeps the rule in force for any other
    // road to this save.
    if (!move || !_manualOrderingAllowed())
        return;
    _saveOrder(SavedOrderList::categories, u"Kategori sıralaması kaydedilemedi: "_s, [&] {
        return _container.read(categoryCommandsProvider)->move(move->id, move->parentId, move->beforeId);
    });
}

void TasksPage::_deferCategory(const TaskCategorySection &section)
{
    if (!_manualOrderingAllowed())
        return;
    // Deferring a category uses the same save as a drag, so it follows the same ordering rule and
    // shows the same failure message.
    _persistCategoryMove(planCategoryDefer(_categories.valueOr({}), _groupByCategory, section));
}

} // namespace orvel
