#pragma once

#include "domain/models/task_sort_mode.h"
#include "domain/services/task_tree.h"
#include "features/tasks/page/tasks_page_layout.h"

#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace orvel {

class DesktopWorkspaceSearchField;
class TaskSortModeDropdown;
class TasksPageToolbarControl;

struct TasksPageToolbarActions {
    std::function<void(const QString &text)> searchChanged;
    std::function<void()> searchCleared;
    std::function<void()> openTrash;
    std::function<void()> toggleCompleted;
    std::function<void()> toggleGrouping;
    std::function<void(TaskSortMode mode)> sortChosen;
    std::function<void()> createRecurring;
};

// What the toolbar shows of the page.
struct TasksPageToolbarState {
    std::optional<TaskRootCounts> counts{}; // none while the task list loads
    qint64 trashCount = 0;
    bool showCompleted = false;
    bool groupByCategory = true;
    TaskSortMode sortMode = TaskSortMode::manual;
    QString searchText{};
};

// The tasks page's secondary header row: the task count ("task-count"), the search field
// ("task-search"), the button that creates a recurring task ("task-recurrence-create"), the
// trash ("task-trash"), the completed and grouping switches ("task-show-completed",
// "task-group-category") and the sort drop-down ("task-sort-mode"). One row from 520 px (the
// count taking the free width); narrower, the count beside (or above) the search and the other
// controls wrapped below, right-aligned. Switches are labelled or icons by the toolbar's width.
class TasksPageToolbar : public QWidget {
public:
    explicit TasksPageToolbar(TasksPageToolbarActions actions, QWidget *parent = nullptr);

    void setState(const TasksPageToolbarState &state);
    DesktopWorkspaceSearchField *searchField() const { return _search; }
    TaskToolbarArrangement arrangement() const { return taskToolbarLayoutFor(width()).arrangement; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Places {
        std::vector<QRect> rects; // in the order of `_parts`
        int height = 0;
    };
    Places _placesFor(int width) const;
    void _applyForms(int width);
    void _relayout();

    TasksPageToolbarActions _actions;
    QLabel *_count;
    DesktopWorkspaceSearchField *_search;
    TasksPageToolbarControl *_recurrence;
    TasksPageToolbarControl *_trash;
    TasksPageToolbarControl *_completed;
    TasksPageToolbarControl *_grouping;
    TaskSortModeDropdown *_sort;
    std::optional<TasksPageToolbarState> _state; // none before the first state
};

} // namespace orvel
