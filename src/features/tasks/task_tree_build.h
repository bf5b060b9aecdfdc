#pragma once

#include "application/tasks/task_visible_rows.h"
#include "domain/models/category.h"
#include "domain/models/task.h"
#include "domain/models/task_sort_mode.h"
#include "domain/services/task_tree.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// Tasks by parent id (none for the roots), in page order.
using TaskChildrenByParent = std::map<std::optional<qint64>, std::vector<Task>>;

// Per task id: the completed share of its descendants and the seconds of its whole subtree.
struct TaskTreeMetrics {
    std::map<qint64, double> progressByTaskId{};
    std::map<qint64, qint64> totalSecondsByTaskId{};
};

// What the tasks page hands its tree on every build.
struct TaskTreeInputs {
    std::vector<Task> tasks{};
    TaskSortMode sortMode = TaskSortMode::manual;
    std::vector<Category> categories{};
    std::map<qint64, QString> categoryNames{};
    std::map<qint64, qint64> timeTotals{}; // recorded seconds by task id, the running timer included
    QString searchText{};                  // as typed
    bool showCompleted = false;
    bool groupByCategory = true;
    bool isSavingOrder = false;
    std::optional<qint64> highlightTaskId{};
};

// Everything the page shows of its task list, computed afresh on every build.
struct TaskTreeBuild {
    TaskChildrenByParent childrenByParent{};
    std::map<qint64, std::vector<Task>> childrenById{}; // the same without the roots
    std::set<qint64> visibleTaskIds{};
    TaskTreeMetrics metrics{};
    std::vector<Task> reorderableRoots{}; // the root regular tasks
    std::vector<TaskVisibleSection> sections{};
    std::vector<TaskVisibleRow> rows{};
    bool manualOrderingAllowed = false;
    std::optional<int> highlightedRow{}; // index into rows
    TaskRootCounts rootCounts{};         // the toolbar's open and completed visible roots

    // No task at all: the page's first empty state.
    bool noTasks = true;
    // Tasks exist but no section is left to show: the filtered empty state.
    bool nothingLeft() const { return !noTasks && sections.empty(); }
};

TaskTreeBuild buildTaskTree(const TaskTreeInputs &inputs);

// Visible: matches the search (title, description or category name) and the completed
// switch, or has a visible descendant, or is the highlighted task. Parent cycles end the walk.
std::set<qint64> buildVisibleTaskIds(const std::map<qint64, QString> &categoryNames,
                                     const TaskChildrenByParent &childrenByParent,
                                     std::optional<qint64> highlightTaskId, const QString &searchText,
                                     const std::vector<Task> &roots, bool showCompleted);

TaskTreeMetrics buildTaskTreeMetrics(const TaskChildrenByParent &childrenByParent,
                                     const std::map<qint64, qint64> &timeTotals);

// The children of a task that the tree shows: visible, and never the task itself.
std::vector<Task> shownTaskChildren(const Task &task, const TaskChildrenByParent &childrenByParent,
                                    const std::set<qint64> &visibleTaskIds);
// The same children as pointers into `childrenByParent`, for a caller that holds many of them.
std::vector<const Task *> shownTaskChildPointers(const Task &task, const TaskChildrenByParent &childrenByParent,
                                                 const std::set<qint64> &visibleTaskIds);

} // namespace orvel
