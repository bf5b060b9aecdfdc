/*
 * Builds small task forests from literal rows and checks the visible ids, rows, metrics and
 * ordering flags derived from them. Rows pass through tasksOf to become Task values, which go
 * either whole into buildTaskTree or, grouped by parent id, into the narrower visibility and
 * metrics functions. Trees are written as id and parent pairs, so expected results can be worked
 * out by hand from the ids. Tests share no state, and each builds its own input.
 */
#include "features/tasks/task_tree_build.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_tree_build_test {

// The defaults describe an open root without a category, so a row spells out only what its test
// depends on.
struct T {
    qint64 id;
    std::optional<qint64> parent = std::nullopt;
    bool completed = false;
    const char *title = "";
    const char *description = "";
    std::optional<qint64> category = std::nullopt;
    double sortOrder = 0;
};

std::vector<Task> tasksOf(std::initializer_list<T> rows)
{
    std::vector<Task> tasks;
    for (const T &row : rows) {
        TaskFields fields;
        fields.id = row.id;
        fields.parentId = row.parent;
        fields.status = row.completed ? TaskStatus::completed : TaskStatus::active;
        fields.title = QString::fromUtf8(row.title);
        fields.description = QString::fromUtf8(row.description);
        fields.categoryId = row.category;
        // Zero means "not given" and falls back to the id, so task 4 gets 4.0; a row therefore
        // cannot request a sort order of exactly 0.
        fields.sortOrder = row.sortOrder == 0 ? double(row.id) : row.sortOrder;
        // Deriving the time from the id keeps creation times distinct and the same on every run.
        fields.createdAt = Instant::fromSecondsSinceEpoch(row.id);
        tasks.emplace_back(fields);
    }
    return tasks;
}

// Rows that carry no task are skipped. Order and repeats are kept, so a task shown twice appears
// twice in the result.
std::vector<qint64> rowIds(const TaskTreeBuild &build)
{
    std::vector<qint64> ids;
    for (const TaskVisibleRow &row : build.rows)
        if (row.task)
            ids.push_back(*row.task->id());
    return ids;
}

TEST(TaskTreeBuild, TheVisibilityWalkFollowsSearchCompletedAndHighlight)
{
    // 1 (completed) > 2 (open, "gizli not" in its description); 3 open > 4 completed; 5 in category 9 "Ev".
    const std::vector<Task> tasks = tasksOf({{1, {}, true, "Ana"},
                                             {2, 1, false, "Alt", "gizli not"},
                                             {3, {}, false, "Üst"},
                                             {4, 3, true, "Bitti"},
                                             {5, {}, false, "Bulaşık", "", 9},
                                             {6, {}, true, "Eski", "", 9}});
    const struct {
        const char *search;
        bool showCompleted;
        std::optional<qint64> highlight;
        std::set<qint64> visible;
    } cases[] = {
        {"", false, {}, {1, 2, 3, 5}},           // a completed parent stays with its open child
        {"", true, {}, {1, 2, 3, 4, 5, 6}},
        {"GİZLİ", false, {}, {}},                // no Turkish folding: «gİzlİ» is not «gizli»
        {"gizli", false, {}, {1, 2}},            // a description match brings its ancestors
        {"ev", false, {}, {5}},                  // the category's name
        {"ev", true, {}, {5, 6}},
        {"   ", false, {}, {1, 2, 3, 5}},        // blanks filter nothing
        {"yok", false, 4, {3, 4}},               // the highlighted task and its ancestors
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        // Roots are filed under the empty parent key, and are also collected separately below
        // because the walk takes them as its own argument.
        TaskChildrenByParent children;
        for (const Task &task : tasks)
            children[task.parentId()].push_back(task);
        std::vector<Task> roots;
        for (const Task &task : tasks)
            if (!task.parentId())
                roots.push_back(task);
        // Only category 9 has a name here. In the "yok" case nothing matches the text, yet
        // completed task 4 is expected despite showCompleted being false, and 3 comes with it as
        // its parent.
        EXPECT_EQ(buildVisibleTaskIds({{9, u"Ev"_s}}, children, c.highlight, QString::fromUtf8(c.search), roots,
                                      c.showCompleted),
                  c.visible);
    }
}

TEST(TaskTreeBuild, AParentCycleEndsAndShowsEveryTaskOnce)
{
    // 1 > 2 > 3 > 1: no root of its own; 4 a plain root with a child 5.
    const TaskTreeBuild build = buildTaskTree({.tasks = tasksOf({{1, 3}, {2, 1}, {3, 2}, {4}, {5, 4}}),
                                               .showCompleted = true,
                                               .groupByCategory = false});
    std::vector<qint64> ids = rowIds(build);
    // Row order is not under test here. Comparing a sorted vector instead of a set still exposes a
    // duplicated row.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(build.visibleTaskIds, (std::set<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(build.metrics.totalSecondsByTaskId.size(), 5u);
}

TEST(TaskTreeBuild, MetricsSumSubtreesAndCountCompletedDescendants)
{
    // 1 > 2 > 3 (completed); 1 > 4; 4 > 5.
    TaskChildrenByParent children;
    for (const Task &task : tasksOf({{1}, {2, 1}, {3, 2, true}, {4, 1}, {5, 4}}))
        children[task.parentId()].push_back(task);
    // Tasks 2 and 4 have no time of their own and add nothing. Task 1 totals 10 + 5 + 100 = 115,
    // taking in grandchildren 3 and 5.
    const TaskTreeMetrics metrics = buildTaskTreeMetrics(children, {{1, 10}, {3, 5}, {5, 100}});
    EXPECT_EQ(metrics.totalSecondsByTaskId.at(1), 115);
    EXPECT_EQ(metrics.totalSecondsByTaskId.at(2), 5);
    EXPECT_EQ(metrics.totalSecondsByTaskId.at(4), 100);
    // Task 1 has four descendants, 2 to 5, and only 3 is completed, giving 1/4; counting direct
    // children alone would give 0.
    EXPECT_DOUBLE_EQ(metrics.progressByTaskId.at(1), 0.25);
    EXPECT_DOUBLE_EQ(metrics.progressByTaskId.at(2), 1.0);
    // A leaf has no descendants to divide by, and its progress is expected to be 0.
    EXPECT_DOUBLE_EQ(metrics.progressByTaskId.at(5), 0.0);
}

TEST(TaskTreeBuild, EmptyStatesOrderingAndTheToolbarCount)
{
    EXPECT_TRUE(buildTaskTree({}).noTasks);

    const std::vector<Task> tasks = tasksOf({{1, {}, true, "Bitti"}, {2, {}, false, "Açık"}, {3, {}, false, "Diğer"}});
    const TaskTreeBuild filtered = buildTaskTree({.tasks = tasks, .searchText = u"hiçbiri"_s});
    EXPECT_TRUE(filtered.nothingLeft());
    EXPECT_FALSE(filtered.manualOrderingAllowed) << "a search turns the handles off";

    const TaskTreeBuild shown = buildTaskTree({.tasks = tasks, .showCompleted = true, .highlightTaskId = 3});
    EXPECT_EQ(shown.rootCounts.open, 2);
    EXPECT_EQ(shown.rootCounts.completed, 1);
    EXPECT_TRUE(shown.manualOrderingAllowed);
    // The fatal assertion ends the test before the next line dereferences an empty highlightedRow,
    // which is an index into rows.
    ASSERT_TRUE(shown.highlightedRow);
    EXPECT_EQ(*shown.rows[*shown.highlightedRow].task->id(), 3);

    // Each of these two inputs changes a single setting, so either one must be enough to forbid
    // manual ordering.
    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .sortMode = TaskSortMode::plannedDate}).manualOrderingAllowed);
    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .isSavingOrder = true}).manualOrderingAllowed);
}

} // namespace task_tree_build_test
} // namespace orvel
