#pragma once

#include "application/tasks/task_visible_rows.h"
#include "domain/models/category.h"
#include "domain/models/task.h"
#include "domain/models/task_category_section.h"
#include "domain/models/task_sort_mode.h"
#include "domain/services/task_category_sections.h"
#include "domain/services/task_tree.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvel {

class WorkerPool;

// What the tasks page hands its tree on every build.
struct TaskTreeInputs {
    std::shared_ptr<const std::vector<Task>> tasks{}; // as loaded; none counts as an empty list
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

// The loaded task list in the page's order, with everything a search, the completed switch, a
// highlight or the recorded time leaves as it is. Built once per list, sort mode, grouping and
// category list, and shared by every build over them; its pointers point into `tasks()`, which
// it keeps alive. Read on one thread only (the search texts are lowered on first use).
class TaskTreeShape {
public:
    // The shape of `inputs`. It takes over the order of `previous` (the places of the tasks in
    // page order, their roots, children and sections) when the list changed only in what the
    // order does not read, as when a task is completed or renamed; otherwise it orders afresh.
    explicit TaskTreeShape(const TaskTreeInputs &inputs, const TaskTreeShape *previous = nullptr);
    TaskTreeShape(const TaskTreeShape &) = delete;
    TaskTreeShape &operator=(const TaskTreeShape &) = delete;

    // Whether `inputs` would give this same shape: the same list object, sort mode, grouping and
    // categories.
    bool fits(const TaskTreeInputs &inputs) const;
    // Whether both order their lists alike, one having taken the order over from the other: then
    // a task has the same place in either list.
    bool sharesOrderWith(const TaskTreeShape &other) const { return _order == other._order; }

    const std::vector<Task> &tasks() const { return *_tasks; }
    // A task's place in `tasks()`, the key of every per-task table of a build.
    std::size_t indexOf(const Task &task) const { return std::size_t(&task - _tasks->data()); }
    // Whether `task` is one of `tasks()` rather than a copy.
    bool holds(const Task &task) const
    {
        return std::greater_equal<const Task *>()(&task, _tasks->data()) &&
               std::less<const Task *>()(&task, _tasks->data() + _tasks->size());
    }

    // Regular tasks in tree order, then routine tasks; ungrouped, all at once.
    const std::vector<const Task *> &pageOrder() const { return _pageOrder; }
    // `taskTreeRoots` of the page order.
    const std::vector<const Task *> &roots() const { return _roots; }
    // The root regular tasks (no routine, no parent), in page order.
    const std::vector<const Task *> &reorderableRoots() const { return _reorderableRoots; }
    // The children of `task`, one of `tasks()`: the tasks whose parent id is its id, in page order.
    std::span<const Task *const> childrenOf(const Task &task) const { return _span(_order->childrenOfPlace, task); }
    // The tasks with the parent id of `task`, one of `tasks()`, itself included, in page order;
    // empty for a task without parent id.
    std::span<const Task *const> siblingsOf(const Task &task) const { return _span(_order->siblingsOfPlace, task); }
    // The tasks whose parent id is `parentId`, for a task that is not one of `tasks()`.
    std::span<const Task *const> childrenOfId(qint64 parentId) const;
    // `buildTaskWorkspaceSections` of the page order for the tasks `isVisible` lets through.
    std::vector<TaskCategorySectionRoots> sections(const std::function<bool(const Task &)> &isVisible) const;

    // The query lower-cased, matched against the lower-cased title, description and category name.
    bool matchesSearch(const Task &task, const QString &loweredQuery) const;

    // Whether no id is held by two tasks of the list: only then does a parent id name one task.
    bool hasUniqueIds() const { return _order->uniqueIds; }
    // The task with `id`, when the list holds it once.
    const Task *taskWithId(qint64 id) const;
    // `task` (one of `tasks()`) and its ancestors by parent id, up to the root the tree walks
    // reach it from; none when the chain meets a cycle or an id held twice, or ends at a task
    // that is not a root.
    std::optional<std::vector<const Task *>> ancestryOf(const Task &task) const;

private:
    using Range = std::pair<std::uint32_t, std::uint32_t>; // into `_children`
    // The order of one list as places in it (see the source), shared by later lists ordered alike.
    struct Order {
        Order(const TaskTreeInputs &inputs, const std::vector<Task> &tasks, const std::vector<const Task *> &ordered);
        bool fits(const TaskTreeInputs &inputs) const;

        TaskSortMode sortMode;
        bool groupByCategory;
        std::vector<Category> categories;
        TaskWorkspaceSectionPlan sectionPlan; // over the page order
        std::vector<std::uint32_t> pageOrder;
        std::vector<std::uint32_t> roots;
        std::vector<std::uint32_t> reorderableRoots;
        std::vector<std::uint32_t> children;            // grouped by parent id, each group in page order
        std::unordered_map<qint64, Range> childRanges;  // by parent id
        std::vector<Range> childrenOfPlace;             // by place in the list
        std::vector<Range> siblingsOfPlace;             // by place in the list
        std::unordered_map<qint64, std::uint32_t> placeOfId; // the first place of each id
        std::vector<bool> rootAt;                             // by place in the list
        bool uniqueIds = true;
    };
    struct SearchTexts {
        QString title;
        QString description;
        QString categoryName;
    };

    std::shared_ptr<const std::vector<Task>> _tasks;
    std::shared_ptr<const Order> _order;
    std::map<qint64, QString> _categoryNames;
    std::vector<const Task *> _pageOrder;
    std::vector<const Task *> _roots;
    std::vector<const Task *> _reorderableRoots;
    std::vector<const Task *> _children; // grouped by parent, as the order's ranges say
    mutable std::vector<SearchTexts> _searchTexts; // by index, filled on the first search

    void _takeSearchTextsOver(const TaskTreeShape &previous);
    SearchTexts _searchTextsOf(const Task &task, const std::map<qint64, QString> &loweredNames) const;

    std::span<const Task *const> _span(const std::vector<Range> &ranges, const Task &task) const
    {
        const Range &range = ranges[indexOf(task)];
        return std::span<const Task *const>(_children.data() + range.first, range.second - range.first);
    }
};

// Per task (by its index in the shape's list): the completed share of its descendants and the
// seconds of its whole subtree.
struct TaskTreeMetrics {
    std::vector<double> progress{};
    std::vector<qint64> totalSeconds{};
    std::vector<std::pair<qint64, qint64>> descendants{}; // completed and all, as the progress reads them
};

// Everything the page shows of its task list for one build.
struct TaskTreeBuild {
    std::shared_ptr<const TaskTreeShape> shape{};
    std::vector<bool> visible{}; // by task index
    TaskTreeMetrics metrics{};
    std::vector<TaskCategorySectionRoots> sections{};
    std::vector<TaskVisibleRowRef> rows{};
    bool manualOrderingAllowed = false;
    std::optional<int> highlightedRow{}; // index into rows
    TaskRootCounts rootCounts{};         // the toolbar's open and completed visible roots
    TaskTreeInputs inputs{};             // what it was built from

    // Told apart from every other build of the process, so a later build can name it.
    std::uint64_t generation = 0;
    // Set when this build was patched from the build of that generation: then the rows are
    // that build's rows, and only the rows of `patchedTasks` (the changed tasks and their
    // ancestors, of this build's list) may show anything else.
    std::optional<std::uint64_t> patchedFrom{};
    std::vector<const Task *> patchedTasks{};

    // No task at all: the page's first empty state.
    bool noTasks = true;
    // Tasks exist but no section is left to show: the filtered empty state.
    bool nothingLeft() const { return !noTasks && sections.empty(); }

    // These take tasks of the shape's list only.
    bool isVisible(const Task &task) const { return visible[shape->indexOf(task)]; }
    double progressOf(const Task &task) const { return metrics.progress[shape->indexOf(task)]; }
    qint64 totalSecondsOf(const Task &task) const { return metrics.totalSeconds[shape->indexOf(task)]; }
    // The children of a task that the tree shows: visible, and never the task itself.
    std::vector<const Task *> shownChildren(const Task &task) const;
    bool hasShownChild(const Task &task) const;
};

// The build of `inputs` over `shape` when it fits them: the page keeps the last build's shape, so
// a keystroke redoes only the visibility, the metrics, the sections and the rows. Otherwise over
// a new shape, which takes over the order of `shape` where it can.
TaskTreeBuild buildTaskTree(const TaskTreeInputs &inputs, std::shared_ptr<const TaskTreeShape> shape = nullptr);

// The build of `inputs` after `previous`, the build shown. When the list changed in a few tasks
// only and in nothing that moves a row or shows or hides one (a task ticked that stays in view,
// renamed, or timed), `previous` is patched at those tasks and their ancestors, in time that
// follows them rather than the list; otherwise `buildTaskTree` over its shape.
TaskTreeBuild buildTaskTreeAfter(const TaskTreeInputs &inputs, const std::shared_ptr<const TaskTreeBuild> &previous);

// Lets go of a build. When this was its last holder the build, and with it the task list its
// shape kept, is freed on a worker thread: ten thousand tasks would cost the UI thread a frame.
void releaseTaskTreeBuild(WorkerPool &workers, std::shared_ptr<const TaskTreeBuild> build);

// Visible: matches the search (title, description or category name) and the completed
// switch, or has a visible descendant, or is the highlighted task. Parent cycles end the walk.
std::vector<bool> buildVisibleTasks(const TaskTreeShape &shape, std::optional<qint64> highlightTaskId,
                                    const QString &searchText, bool showCompleted);

// Memoised per task; a parent cycle is summed up to where it meets itself again.
TaskTreeMetrics buildTaskTreeMetrics(const TaskTreeShape &shape, const std::map<qint64, qint64> &timeTotals);

} // namespace orvel
