#include "features/tasks/tree/task_tree_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_tree_build_test {

struct T {
    qint64 id;
    std::optional<qint64> parent = std::nullopt;
    bool completed = false;
    const char *title = "";
    const char *description = "";
    std::optional<qint64> category = std::nullopt;
    double sortOrder = 0;
};

std::vector<Task> tasksOf(const std::vector<T> &rows)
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
        fields.sortOrder = row.sortOrder == 0 ? double(row.id) : row.sortOrder;
        fields.createdAt = Instant::fromSecondsSinceEpoch(row.id);
        tasks.emplace_back(fields);
    }
    return tasks;
}

std::shared_ptr<const std::vector<Task>> loaded(const std::vector<T> &rows)
{
    return std::make_shared<const std::vector<Task>>(tasksOf(rows));
}

std::vector<qint64> rowIds(const TaskTreeBuild &build)
{
    std::vector<qint64> ids;
    for (const TaskVisibleRowRef &row : build.rows)
        if (row.task)
            ids.push_back(*row.task->id());
    return ids;
}

std::set<qint64> visibleIds(const TaskTreeShape &shape, const std::vector<bool> &visible)
{
    std::set<qint64> ids;
    for (const Task &task : shape.tasks())
        if (visible[shape.indexOf(task)])
            ids.insert(*task.id());
    return ids;
}

const Task &taskOf(const TaskTreeBuild &build, qint64 id)
{
    const std::vector<Task> &tasks = build.shape->tasks();
    return *std::find_if(tasks.begin(), tasks.end(), [id](const Task &task) { return task.id() == id; });
}

TEST(TaskTreeBuild, TheVisibilityWalkFollowsSearchCompletedAndHighlight)
{
    // 1 (completed) > 2 (open, "gizli not" in its description); 3 open > 4 completed; 5 in category 9 "Ev".
    // One shape serves every case, as it serves every keystroke of the page.
    const TaskTreeShape shape({.tasks = loaded({{1, {}, true, "Ana"},
                                                {2, 1, false, "Alt", "gizli not"},
                                                {3, {}, false, "Üst"},
                                                {4, 3, true, "Bitti"},
                                                {5, {}, false, "Bulaşık", "", 9},
                                                {6, {}, true, "Eski", "", 9}}),
                               .categoryNames = {{9, u"Ev"_s}}});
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
        EXPECT_EQ(visibleIds(shape, buildVisibleTasks(shape, c.highlight, QString::fromUtf8(c.search), c.showCompleted)),
                  c.visible);
    }
}

TEST(TaskTreeBuild, AParentCycleEndsAndShowsEveryTaskOnce)
{
    // 1 > 2 > 3 > 1: no root of its own; 4 a plain root with a child 5.
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded({{1, 3}, {2, 1}, {3, 2}, {4}, {5, 4}}),
                                               .timeTotals = {{1, 1}, {2, 10}, {3, 100}, {4, 1000}, {5, 10000}},
                                               .showCompleted = true,
                                               .groupByCategory = false});
    std::vector<qint64> ids = rowIds(build);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(visibleIds(*build.shape, build.visible), (std::set<qint64>{1, 2, 3, 4, 5}));
    // The cycle is entered at 2 (the lowest parent id), and summing stops where it meets 2 again.
    const std::pair<qint64, qint64> totals[] = {{1, 11}, {2, 121}, {3, 111}, {4, 11000}, {5, 10000}};
    for (const auto &[id, seconds] : totals)
        EXPECT_EQ(build.totalSecondsOf(taskOf(build, id)), seconds) << id;
}

TEST(TaskTreeBuild, MetricsSumSubtreesAndCountCompletedDescendants)
{
    // 1 > 2 > 3 (completed); 1 > 4; 4 > 5.
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded({{1}, {2, 1}, {3, 2, true}, {4, 1}, {5, 4}}),
                                               .timeTotals = {{1, 10}, {3, 5}, {5, 100}}});
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 1)), 115);
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 2)), 5);
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 4)), 100);
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 1)), 0.25);
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 2)), 1.0);
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 5)), 0.0);
}

TEST(TaskTreeBuild, EmptyStatesOrderingAndTheToolbarCount)
{
    EXPECT_TRUE(buildTaskTree({}).noTasks);

    const auto tasks = loaded({{1, {}, true, "Bitti"}, {2, {}, false, "Açık"}, {3, {}, false, "Diğer"}});
    const TaskTreeBuild filtered = buildTaskTree({.tasks = tasks, .searchText = u"hiçbiri"_s});
    EXPECT_TRUE(filtered.nothingLeft());
    EXPECT_FALSE(filtered.manualOrderingAllowed) << "a search turns the handles off";

    const TaskTreeBuild shown = buildTaskTree({.tasks = tasks, .showCompleted = true, .highlightTaskId = 3});
    EXPECT_EQ(shown.rootCounts.open, 2);
    EXPECT_EQ(shown.rootCounts.completed, 1);
    EXPECT_TRUE(shown.manualOrderingAllowed);
    ASSERT_TRUE(shown.highlightedRow);
    EXPECT_EQ(*shown.rows[*shown.highlightedRow].task->id(), 3);

    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .sortMode = TaskSortMode::plannedDate}).manualOrderingAllowed);
    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .isSavingOrder = true}).manualOrderingAllowed);
}

TEST(TaskTreeBuild, AShapeIsKeptOnlyForTheListAndSettingsItWasMadeFrom)
{
    // 1 «Rapor» and 4 «Sunum» in İş (9), 2 «Alışveriş» without category, 3 below 1; `changed`
    // gives the same list as a reload would, with one task changed.
    const auto list = [](std::function<void(std::vector<T> &)> changed = {}) {
        std::vector<T> rows = {{1, {}, false, "Rapor", "", 9}, {2, {}, false, "Alışveriş"}, {3, 1},
                               {4, {}, false, "Sunum", "", 9}};
        if (changed)
            changed(rows);
        return std::make_shared<const std::vector<Task>>(tasksOf(rows));
    };
    const std::vector<Category> categories = {Category(CategoryFields{.id = 9, .name = u"İş"_s, .sortOrder = 1})};
    const TaskTreeInputs first{.tasks = list(), .categories = categories, .categoryNames = {{9, u"İş"_s}}};
    const TaskTreeBuild all = buildTaskTree(first);
    EXPECT_EQ(rowIds(all), (std::vector<qint64>{1, 3, 4, 2}));

    TaskTreeInputs searching = first;
    searching.searchText = u"rapor"_s;
    const TaskTreeBuild found = buildTaskTree(searching, all.shape);
    EXPECT_EQ(found.shape, all.shape) << "a keystroke keeps the shape";
    EXPECT_EQ(rowIds(found), (std::vector<qint64>{1}));

    // A reloaded list (another object), another sort mode, grouping or category names each need
    // a shape of their own; the old one would show the old rows.
    TaskTreeInputs reloaded = first;
    reloaded.tasks = list([](std::vector<T> &rows) { rows[1].completed = true; });
    TaskTreeInputs newestFirst = first;
    newestFirst.sortMode = TaskSortMode::createdAt;
    TaskTreeInputs ungrouped = first;
    ungrouped.groupByCategory = false;
    TaskTreeInputs renamed = first;
    renamed.categoryNames = {{9, u"Ofis"_s}};
    renamed.searchText = u"ofis"_s;
    for (const TaskTreeInputs *changed : {&reloaded, &newestFirst, &ungrouped, &renamed})
        EXPECT_NE(buildTaskTree(*changed, all.shape).shape, all.shape);
    EXPECT_EQ(rowIds(buildTaskTree(reloaded, all.shape)), (std::vector<qint64>{1, 3, 4})) << "2 was completed";
    // A reload that orders alike takes over the old order; one that moves a task orders afresh.
    TaskTreeInputs moved = first;
    moved.tasks = list([](std::vector<T> &rows) { rows[0].sortOrder = 5; });
    TaskTreeInputs reparented = first;
    reparented.tasks = list([](std::vector<T> &rows) { rows[2].parent = 4; });
    EXPECT_EQ(rowIds(buildTaskTree(moved, all.shape)), (std::vector<qint64>{4, 1, 3, 2}));
    EXPECT_EQ(rowIds(buildTaskTree(reparented, all.shape)), (std::vector<qint64>{1, 4, 3, 2}));
    EXPECT_EQ(rowIds(buildTaskTree(newestFirst, all.shape)), (std::vector<qint64>{4, 1, 3, 2}));
    EXPECT_EQ(buildTaskTree(ungrouped, all.shape).sections.size(), 1u);
    EXPECT_EQ(rowIds(buildTaskTree(renamed, all.shape)), (std::vector<qint64>{1, 4})) << "3 has no category";
}

} // namespace task_tree_build_test
} // namespace orvel
