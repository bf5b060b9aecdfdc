#pragma once

#include "providers/container/provider_subscription.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "application/tasks/task_reorder_planner.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/task.h"
#include "domain/models/task_tag.h"
#include "features/tasks/quick_add/task_quick_add.h"
#include "features/tasks/tree/task_reorder_wiring.h"
#include "features/tasks/tree/task_tree_build.h"
#include "features/tasks/page/tasks_page_inputs.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;

namespace orvel {

class ProviderContainer;
class RoutineAssignmentDropdown;
class TaskNewDateField;
class TaskQuickAddField;
class TaskRowActions;
class TaskTreeView;
class TasksPageComposer;
class TasksPageEmptyState;
class TasksPageToolbar;

// The screen of the section "Görevler": the quick-add composer and the toolbar in the header,
// the category-sectioned task tree below. It reads its data through the container's providers
// and changes it only through commands; every change the commands make comes back through the
// providers. The running timer is read once per build, so a ticking timer does not rebuild the
// page; only the tree's timer buttons follow it. Ctrl+N puts the focus into the quick-add
// field, Ctrl+F into the search field. The container must outlive the page.
class TasksPage : public QWidget {
public:
    explicit TasksPage(const ProviderContainer &container, std::optional<qint64> highlightTaskId = std::nullopt,
                       QWidget *parent = nullptr);
    ~TasksPage() override;

    // The task to bring into view and mark (the calendar opens the page on one).
    void setHighlightTaskId(std::optional<qint64> taskId);

    TaskTreeView *treeView() const { return _tree; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _listen();
    void _scheduleRebuild(bool tree);
    // With `tree` false the rows of the last build stay and only what they show is refreshed.
    void _rebuild(bool tree = true);
    void _showBody(const TaskTreeBuild &build);
    bool _manualOrderingAllowed() const;
    void _showMessage(const QString &message);

    void _updateSearch(const QString &text);
    void _clearSearch();
    void _clearFilters();
    void _recordFilterUse();
    void _toggleCompleted();
    void _toggleGrouping();

    void _addTask();
    void _runAdd(const QString &submitted, const QString &title, std::optional<qint64> categoryId,
                 std::optional<qint64> platformId, std::vector<QString> tagSyncIds, std::vector<QString> newTagNames);
    void _setAdding(bool adding);
    void _pickNewTaskPlannedDate();
    void _setAssignmentValue(const QString &value);
    void _focusQuickAdd();

    void _setTaskSortMode(TaskSortMode mode);
    void _setAssignment(const Task &task, const QString &value);
    void _toggleSubtaskInput(const Task &task);
    void _addSubtaskFromInline(const Task &task, const QString &title, std::function<void(std::optional<QString>)> done);
    void _addSubtask(const Task &task, const QString &title);
    void _toggleTimer(const Task &task);

    void _reorderTask(const TaskReorderDragData &dragged, const TaskReorderDragData &target);
    void _persistTaskReorder(const std::optional<TaskReorderPlan> &plan);
    void _reorderTaskGroup(const TaskGroupReorderDragData &dropped, const TaskGroupReorderDragData &target);
    void _persistCategoryMove(const std::optional<CategorySiblingMove> &move);
    void _deferCategory(const TaskCategorySection &section);
    // The list whose reload shows a stored order.
    enum class SavedOrderList { none, tasks, categories };
    template <class Save>
    void _saveOrder(SavedOrderList shownBy, const QString &failurePrefix, Save &&save);

    const ProviderContainer &_container;
    std::optional<qint64> _highlightTaskId;

    bool _isAddingTask = false;
    bool _showCompleted = false;
    bool _groupByCategory = true;
    bool _isSavingOrder = false;
    // A stored order shows only once the list it changed has reloaded; until then every reorder
    // control stays withdrawn, so a second move never plans from the order before the first.
    SavedOrderList _awaitingSavedOrder = SavedOrderList::none;
    QString _searchText;
    std::optional<qint64> _inlineSubtaskTaskId;
    QString _assignmentValue;
    std::optional<QDate> _newTaskPlannedDate;
    TaskQuickAddSelections _quickAddSelections;
    bool _treeDirty = false; // a list the tree is built from changed since the last build
    bool _focusedOnce = false;

    RebuildScheduler _rebuilds{[this] { _rebuild(_treeDirty); }};

    WatchedValue<std::vector<Task>> _tasks;
    WatchedValue<std::vector<Category>> _categories;
    WatchedValue<std::vector<CreatorPlatform>> _platforms;
    WatchedValue<std::vector<TaskTag>> _tags;
    WatchedValue<std::map<qint64, qint64>> _timeTotals;
    WatchedValue<FocusTimeSnapshot> _focusTime;
    WatchedValue<qint64> _trashCount;
    std::shared_ptr<const TaskTreeBuild> _build;
    std::optional<qint64> _runningTaskId;

    TaskQuickAddField *_quickAdd;
    TaskNewDateField *_date;
    RoutineAssignmentDropdown *_assignment;
    TasksPageComposer *_composer;
    TasksPageToolbar *_toolbar;
    QStackedWidget *_body;
    QWidget *_loading;
    QLabel *_error;
    TaskTreeView *_tree;
    TasksPageEmptyState *_empty;
    std::unique_ptr<TaskRowActions> _rowActions;
    std::vector<ProviderSubscription> _subscriptions;
};

} // namespace orvel
