/*
 * Turns a flat list of tasks into what the task page shows: sections, visible rows, counts and
 * per-task totals. The tasks are put in page order first, and the lists of children are made from
 * it, so later steps inherit that order. Metrics and visible ids come from walks down the tree,
 * both guarded against parent cycles. Sections need the visible ids, and rows need the sections,
 * so the steps of buildTaskTree cannot be swapped freely.
 */
#include "features/tasks/task_tree_build.h"

#include "core/utils/text.h"
#include "domain/services/task_category_sections.h"

#include <functional>

namespace orvel {
namespace {

bool isCompleted(const Task &task) { return task.status() == TaskStatus::completed; }

// Tasks without a parent are gathered under the empty key, and each list keeps the page order.
TaskChildrenByParent childrenInOrder(const std::vector<Task> &pageOrder)
{
    TaskChildrenByParent children;
    for (const Task &task : pageOrder)
        children[task.parentId()].push_back(task);
    return children;
}

const std::vector<Task> &childrenOf(const TaskChildrenByParent &childrenByParent, const Task &task)
{
    static const std::vector<Task> none;
    // Without this test a task with no id would look up the empty key and get all the parentless
    // tasks as its children.
    if (!task.id())
        return none;
    const auto found = childrenByParent.find(task.id());
    return found == childrenByParent.end() ? none : found->second;
}

// Regular tasks first, then routine tasks, each in tree order for the mode; ungrouped, all at once.
std::vector<Task> pageOrderOf(const std::vector<Task> &tasks, TaskSortMode mode, bool groupByCategory)
{
    if (!groupByCategory)
        return orderTaskTreeByMode(tasks, mode);
    std::vector<Task> regular;
    std::vector<Task> routine;
    for (const Task &task : tasks)
        (task.routineId() ? routine : regular).push_back(task);
    std::vector<Task> order = orderTaskTreeByMode(regular, mode);
    for (Task &task : orderTaskTreeByMode(routine, mode))
        order.push_back(std::move(task));
    return order;
}

} // namespace

std::set<qint64> buildVisibleTaskIds(const std::map<qint64, QString> &categoryNames,
                                     const TaskChildrenByParent &childrenByParent,
                                     std::optional<qint64> highlightTaskId, const QString &searchText,
                                     const std::vector<Task> &roots, bool showCompleted)
{
    // Trimmed and lowered once; a search text of blanks becomes empty and matches every task.
    const QString query = trimEcma(searchText).toLower();
    std::set<qint64> visible;
    std::set<qint64> path;
    const std::function<bool(const Task &)> visit = [&](const Task &task) {
        const qint64 id = task.id().value_or(0);
        // The path holds only the tasks between the root and this one, so just a task that is its
        // own ancestor is stopped.
        if (task.id() && path.count(id))
            return false; // a parent cycle
        if (task.id())
            path.insert(id);
        // A function, so that the name is looked up only when neither title nor description
        // matched.
        const auto categoryName = [&] {
            const auto found = task.categoryId() ? categoryNames.find(*task.categoryId()) : categoryNames.end();
            return found == categoryNames.end() ? QString() : found->second.toLower();
        };
        const bool matches = query.isEmpty() || task.title().toLower().contains(query) ||
                             task.description().toLower().contains(query) || categoryName().contains(query);
        bool shown = matches && (showCompleted || !isCompleted(task));
        // The child is visited before the test of shown; the other way round, || would skip the
        // remaining children once one was shown and they would miss their entry. A shown child
        // also keeps its parent visible, even a completed or unmatched one.
        for (const Task &child : childrenOf(childrenByParent, task))
            shown = visit(child) || shown;
        // The highlighted task is shown despite the search and the completed filter, and its
        // ancestors follow through the returned value.
        if (task.id() && task.id() == highlightTaskId)
            shown = true;
        if (task.id()) {
            path.erase(id);
            if (shown)
                visible.insert(id);
        }
        // Only a task with an id can be in the visible set, so one without an id does not hold its
        // parent open.
        return shown && task.id().has_value();
    };
    for (const Task &root : roots)
        visit(root);
    return visible;
}

TaskTreeMetrics buildTaskTreeMetrics(const TaskChildrenByParent &childrenByParent,
                                     const std::map<qint64, qint64> &timeTotals)
{
    TaskTreeMetrics metrics;
    std::map<qint64, std::pair<qint64, qint64>> progress; // completed, total
    std::set<qint64> summing;
    std::set<qint64> counting;
    const auto ownSeconds = [&](qint64 id) {
        const auto found = timeTotals.find(id);
        return found == timeTotals.end() ? qint64(0) : found->second;
    };
    const std::function<qint64(const Task &)> totalSecondsFor = [&](const Task &task) -> qint64 {
        if (!task.id())
            return 0;
        const qint64 id = *task.id();
        // Each total is kept once found, so the loop over all tasks below does not add up the same
        // subtree again.
        if (const auto memo = metrics.totalSecondsByTaskId.find(id); memo != metrics.totalSecondsByTaskId.end())
            return memo->second;
        // A task met again while its own sum is open adds just its own seconds, which ends a
        // cycle.
        if (summing.count(id))
            return ownSeconds(id);
        summing.insert(id);
        qint64 total = ownSeconds(id);
        for (const Task &child : childrenOf(childrenByParent, task))
            total += totalSecondsFor(child);
        summing.erase(id);
        metrics.totalSecondsByTaskId[id] = total;
        return total;
    };
    const std::function<std::pair<qint64, qint64>(const Task &)> progressFor =
        [&](const Task &task) -> std::pair<qint64, qint64> {
        if (!task.id() || counting.count(*task.id()))
            return {0, 0};
        const qint64 id = *task.id();
        if (const auto memo = progress.find(id); memo != progress.end())
            return memo->second;
        counting.insert(id);
        std::pair<qint64, qint64> counts{0, 0};
        for (const Task &child : childrenOf(childrenByParent, task)) {
            const auto [completed, total] = progressFor(child);
            // Counts all descendants but not the task itself. With one completed child and one
            // open child that has a completed child of its own, the total is 1 + 2 = 3 and 2 are
            // completed, a progress of 2/3.
            counts.second += 1 + total;
            counts.first += (isCompleted(child) ? 1 : 0) + completed;
        }
        counting.erase(id);
        progress[id] = counts;
        return counts;
    };
    // Goes through every list and not down from the roots, so tasks whose parent is not in the
    // list get metrics too.
    for (const auto &[parent, tasks] : childrenByParent)
        for (const Task &task : tasks) {
            totalSecondsFor(task);
            progressFor(task);
        }
    // A task without children has a total of 0 and gets 0.0 instead of a division by zero, even
    // when it is completed.
    for (const auto &[id, counts] : progress)
        metrics.progressByTaskId[id] = counts.second == 0 ? 0.0 : double(counts.first) / double(counts.second);
    return metrics;
}

std::vector<Task> shownTaskChildren(const Task &task, const TaskChildrenByParent &childrenByParent,
                                    const std::set<qint64> &visibleTaskIds)
{
    std::vector<Task> shown;
    for (const Task *child : shownTaskChildPointers(task, childrenByParent, visibleTaskIds))
        shown.push_back(*child);
    return shown;
}

// The pointers lead into childrenByParent and hold only while it lives unchanged;
// shownTaskChildren gives copies instead. A task that is its own parent is left out of its
// children.
std::vector<const Task *> shownTaskChildPointers(const Task &task, const TaskChildrenByParent &childrenByParent,
                                                 const std::set<qint64> &visibleTaskIds)
{
    std::vector<const Task *> shown;
    for (const Task &child : childrenOf(childrenByParent, task))
        if (child.id() && visibleTaskIds.count(*child.id()) && child.id() != task.id())
            shown.push_back(&child);
    return shown;
}

TaskTreeBuild buildTaskTree(const TaskTreeInputs &inputs)
{
    TaskTreeBuild build;
    if (inputs.tasks.empty())
        return build;
    build.noTasks = false;

    const std::vector<Task> pageOrder = pageOrderOf(inputs.tasks, inputs.sortMode, inputs.groupByCategory);
    build.childrenByParent = childrenInOrder(pageOrder);
    const std::vector<Task> roots = taskTreeRoots(pageOrder);
    build.metrics = buildTaskTreeMetrics(build.childrenByParent, inputs.timeTotals);
    build.visibleTaskIds = buildVisibleTaskIds(inputs.categoryNames, build.childrenByParent, inputs.highlightTaskId,
                                               inputs.searchText, roots, inputs.showCompleted);
    for (const Task &root : roots)
        if (!root.routineId() && !root.parentId())
            build.reorderableRoots.push_back(root);

    // The members are initialised in the order written, so roots copies the tasks before section
    // is moved from.
    for (TaskCategorySection &section : buildTaskWorkspaceSections(inputs.categories, inputs.groupByCategory,
                                                                   pageOrder, inputs.sortMode, build.visibleTaskIds))
        build.sections.push_back(TaskVisibleSection{.roots = section.tasks, .section = std::move(section)});
    // Manual moves need the plain manual order on the page: a search or another sort mode turns
    // them off, as does a save still under way.
    build.manualOrderingAllowed =
        !inputs.isSavingOrder && trimEcma(inputs.searchText).isEmpty() && inputs.sortMode == TaskSortMode::manual;

    // The same lists keyed by a plain id, without the entry of the parentless tasks.
    for (const auto &[parent, tasks] : build.childrenByParent)
        if (parent)
            build.childrenById[*parent] = tasks;
    build.rows = buildTaskVisibleRows(build.childrenById, build.sections, build.visibleTaskIds);
    // Rows without a task are passed over, and the first row with the highlighted id wins.
    for (int index = 0; index < int(build.rows.size()); ++index)
        if (inputs.highlightTaskId && build.rows[index].task && build.rows[index].task->id() == inputs.highlightTaskId) {
            build.highlightedRow = index;
            break;
        }

    // The toolbar's counts: which tasks are visible does not depend on the order of siblings,
    // so the page order's walk serves them too.
    build.rootCounts = countTaskRoots(inputs.tasks, build.visibleTaskIds);
    return build;
}

} // namespace orvel
