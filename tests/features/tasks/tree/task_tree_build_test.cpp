/*
 * Checks how a list of tasks becomes the rows, sections, time totals and progress of the task
 * tree, without drawing anything. The tests write their tasks as short literals, turn them into a
 * shared list, build over it and read the result back as plain ids or lines of text. They go from
 * the visibility walk alone, through whole builds, to builds that are given an earlier shape and
 * at last to builds patched from an earlier build. Inputs copied from one another share one list
 * object, while a changed list is a new object, and the later tests rest on that difference.
 */
#include "features/tasks/tree/task_tree_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_tree_build_test {

// One task in short form, filled by position, so the field order matters: {3, 2, true} is task 3
// below task 2 and completed. A {} in the second place means no parent.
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
        // A sort order of 0 counts as not given and becomes the id, so a row cannot ask for a real
        // 0. Task 4 thus sorts at 4.0, and a task 1 raised to 5 lands behind it.
        fields.sortOrder = row.sortOrder == 0 ? double(row.id) : row.sortOrder;
        // The creation time grows with the id, so newest first means the highest id first.
        fields.createdAt = Instant::fromSecondsSinceEpoch(row.id);
        tasks.emplace_back(fields);
    }
    return tasks;
}

// Makes a new list object on each call, even for equal rows. A test that wants two builds over one
// list has to keep the pointer and pass it twice.
std::shared_ptr<const std::vector<Task>> loaded(const std::vector<T> &rows)
{
    return std::make_shared<const std::vector<Task>>(tasksOf(rows));
}

// Header rows carry no task and are left out, so the result is the order of the tasks from top to
// bottom across the sections.
std::vector<qint64> rowIds(const TaskTreeBuild &build)
{
    std::vector<qint64> ids;
    for (const TaskVisibleRowRef &row : build.rows)
        if (row.task)
            ids.push_back(*row.task->id());
    return ids;
}

// Finds each flag through shape.indexOf(), so `visible` has to come from a walk over this same
// shape. The set drops the order; tests that care about order use rowIds().
std::set<qint64> visibleIds(const TaskTreeShape &shape, const std::vector<bool> &visible)
{
    std::set<qint64> ids;
    for (const Task &task : shape.tasks())
        if (visible[shape.indexOf(task)])
            ids.insert(*task.id());
    return ids;
}

// The id must be in the list, since the search result is dereferenced unchecked. The reference
// points into the list held by the build's shape, so it must not outlive that list.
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
    // Each case states the whole visible set, so a task shown too many fails as surely as one
    // missing. The highlight outranks both filters: in the last case 4 is completed and does not
    // match «yok», yet it is shown, and 3 comes along as its parent.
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
        // Only the visibility walk runs here, without sections or rows, which lets the cases
        // differ in search, highlight and the completed switch over one unchanged shape.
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
    // Where the rows of a cycle start is not checked, so the ids are sorted first. They stay in a
    // vector because a set would swallow a task that was shown twice.
    std::vector<qint64> ids = rowIds(build);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(visibleIds(*build.shape, build.visible), (std::set<qint64>{1, 2, 3, 4, 5}));
    // The cycle is entered at 2 (the lowest parent id), and summing stops where it meets 2 again.
    const std::pair<qint64, qint64> totals[] = {{1, 11}, {2, 121}, {3, 111}, {4, 11000}, {5, 10000}};
    // The sums follow the walk 2 > 3 > 1 > 2, where the second visit to 2 adds only its own 10. So
    // 1 has 1 + 10 = 11, 3 has 100 + 11 = 111 and 2 has 10 + 111 = 121, its own time counted
    // twice. Task 4 lies outside the cycle and is a plain 1000 + 10000.
    for (const auto &[id, seconds] : totals)
        EXPECT_EQ(build.totalSecondsOf(taskOf(build, id)), seconds) << id;
}

TEST(TaskTreeBuild, MetricsSumSubtreesAndCountCompletedDescendants)
{
    // 1 > 2 > 3 (completed); 1 > 4; 4 > 5.
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded({{1}, {2, 1}, {3, 2, true}, {4, 1}, {5, 4}}),
                                               .timeTotals = {{1, 10}, {3, 5}, {5, 100}}});
    // Task 1 adds its own 10, the 5 of task 3 and the 100 of task 5. Tasks 2 and 4 have no entry
    // in the totals and count as zero themselves, but still pass on the time below them.
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 1)), 115);
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 2)), 5);
    EXPECT_EQ(build.totalSecondsOf(taskOf(build, 4)), 100);
    // Progress is completed descendants over all descendants, at any depth and without the task
    // itself: 1 has four, of which only 3 is completed, so 1/4. Task 3 counts although completed
    // tasks are not shown in this build.
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 1)), 0.25);
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 2)), 1.0);
    // A task without descendants gives 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(build.progressOf(taskOf(build, 5)), 0.0);
}

TEST(TaskTreeBuild, EmptyStatesOrderingAndTheToolbarCount)
{
    // Having no tasks at all and having none left after a filter are two separate states; the next
    // build has tasks and reaches the second one.
    EXPECT_TRUE(buildTaskTree({}).noTasks);

    const auto tasks = loaded({{1, {}, true, "Bitti"}, {2, {}, false, "Açık"}, {3, {}, false, "Diğer"}});
    const TaskTreeBuild filtered = buildTaskTree({.tasks = tasks, .searchText = u"hiçbiri"_s});
    EXPECT_TRUE(filtered.nothingLeft());
    EXPECT_FALSE(filtered.manualOrderingAllowed) << "a search turns the handles off";

    // The default hides completed tasks, so they are switched on here.
    const TaskTreeBuild shown = buildTaskTree({.tasks = tasks, .showCompleted = true, .highlightTaskId = 3});
    EXPECT_EQ(shown.rootCounts.open, 2);
    EXPECT_EQ(shown.rootCounts.completed, 1);
    EXPECT_TRUE(shown.manualOrderingAllowed);
    // The highlighted row is a place in `rows`, not a task id, and header rows take up places too.
    // The test therefore goes through the row to its task, and asserts first because an unset
    // value would be dereferenced.
    ASSERT_TRUE(shown.highlightedRow);
    EXPECT_EQ(*shown.rows[*shown.highlightedRow].task->id(), 3);

    // The handles also go away when the list is sorted by something other than the manual order,
    // and while a new order is still being saved.
    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .sortMode = TaskSortMode::plannedDate}).manualOrderingAllowed);
    EXPECT_FALSE(buildTaskTree({.tasks = tasks, .isSavingOrder = true}).manualOrderingAllowed);
}

TEST(TaskTreeBuild, AShapeIsKeptOnlyForTheListAndSettingsItWasMadeFrom)
{
    // 1 «Rapor» and 4 «Sunum» in İş (9), 2 «Alışveriş» without category, 3 below 1; `changed`
    // gives the same list as a reload would, with one task changed.
    const auto list = [](std::function<void(std::vector<T> &)> changed = {}) {
        // The edits below reach into this vector by place: rows[0] is task 1, rows[1] is task 2
        // and rows[2] is task 3.
        std::vector<T> rows = {{1, {}, false, "Rapor", "", 9}, {2, {}, false, "Alışveriş"}, {3, 1},
                               {4, {}, false, "Sunum", "", 9}};
        if (changed)
            changed(rows);
        return std::make_shared<const std::vector<Task>>(tasksOf(rows));
    };
    const std::vector<Category> categories = {Category(CategoryFields{.id = 9, .name = u"İş"_s, .sortOrder = 1})};
    const TaskTreeInputs first{.tasks = list(), .categories = categories, .categoryNames = {{9, u"İş"_s}}};
    const TaskTreeBuild all = buildTaskTree(first);
    // The İş section comes first with 1, its child 3 and then 4; the tasks without category
    // follow. Task 3 has no category of its own and is placed with its parent.
    EXPECT_EQ(rowIds(all), (std::vector<qint64>{1, 3, 4, 2}));

    // The copy shares the list pointer with `first`, so to the build this is the same list with
    // another search text.
    TaskTreeInputs searching = first;
    searching.searchText = u"rapor"_s;
    const TaskTreeBuild found = buildTaskTree(searching, all.shape);
    EXPECT_EQ(found.shape, all.shape) << "a keystroke keeps the shape";
    // A match brings its ancestors but not its descendants: 3 lies below the matching 1 and is
    // still left out.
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
    // Only the name map changes while `categories` keeps the old name, so finding «ofis» shows
    // that the search reads the map.
    renamed.categoryNames = {{9, u"Ofis"_s}};
    renamed.searchText = u"ofis"_s;
    for (const TaskTreeInputs *changed : {&reloaded, &newestFirst, &ungrouped, &renamed})
        EXPECT_NE(buildTaskTree(*changed, all.shape).shape, all.shape);
    EXPECT_EQ(rowIds(buildTaskTree(reloaded, all.shape)), (std::vector<qint64>{1, 3, 4})) << "2 was completed";
    // A reload that orders alike takes over the old order; one that moves a task orders afresh.
    TaskTreeInputs moved = first;
    // Sort order 5 puts 1 behind 4, which has 4.0, and child 3 moves along with it.
    moved.tasks = list([](std::vector<T> &rows) { rows[0].sortOrder = 5; });
    TaskTreeInputs reparented = first;
    // Task 3 leaves 1 for 4, so it now follows 4 in the rows although no sort order changed.
    reparented.tasks = list([](std::vector<T> &rows) { rows[2].parent = 4; });
    EXPECT_EQ(rowIds(buildTaskTree(moved, all.shape)), (std::vector<qint64>{4, 1, 3, 2}));
    EXPECT_EQ(rowIds(buildTaskTree(reparented, all.shape)), (std::vector<qint64>{1, 4, 3, 2}));
    // Within İş the newer 4 goes ahead of 1. The sections stay in their order, so 2 remains last
    // although it is newer than 1.
    EXPECT_EQ(rowIds(buildTaskTree(newestFirst, all.shape)), (std::vector<qint64>{4, 1, 3, 2}));
    EXPECT_EQ(buildTaskTree(ungrouped, all.shape).sections.size(), 1u);
    EXPECT_EQ(rowIds(buildTaskTree(renamed, all.shape)), (std::vector<qint64>{1, 4})) << "3 has no category";
}

// What a build shows, by task id, to hold builds over two lists side by side.
std::vector<std::string> shownBy(const TaskTreeBuild &build)
{
    // Flattens a build into text lines, so two builds can be compared without regard to the task
    // objects they point to, and a difference names the row, section or task it lies in.
    QStringList lines;
    for (const TaskVisibleRowRef &row : build.rows)
        lines << (row.task ? u"row %1 at depth %2 in section %3"_s.arg(*row.task->id()).arg(row.depth).arg(row.sectionIndex)
                           : u"header of section %1"_s.arg(row.sectionIndex));
    for (const TaskCategorySectionRoots &section : build.sections) {
        QStringList roots;
        for (const Task *root : section.roots)
            roots << QString::number(*root->id());
        lines << u"section %1: %2"_s.arg(taskVisibleSectionIdentity(section.section), roots.join(u' '));
    }
    // This goes over the whole list and not just the rows, so wrong totals or flags of hidden
    // tasks are caught as well.
    for (const Task &task : build.shape->tasks())
        lines << u"task %1 %2, %3 s, progress %4"_s.arg(*task.id())
                     .arg(build.isVisible(task) ? u"shown"_s : u"hidden"_s)
                     .arg(build.totalSecondsOf(task))
                     .arg(build.progressOf(task));
    // A missing highlight is written as -1, which no row can have as its place.
    lines << u"roots %1 open, %2 completed; highlighted row %3; handles %4"_s.arg(build.rootCounts.open)
                 .arg(build.rootCounts.completed)
                 .arg(build.highlightedRow.value_or(-1))
                 .arg(build.manualOrderingAllowed);
    std::vector<std::string> shown;
    for (const QString &line : lines)
        shown.push_back(line.toStdString());
    return shown;
}

// The tasks whose row shows anything else in `after` than in `before`, two builds with the same
// rows.
std::set<qint64> tasksShownOtherwise(const TaskTreeBuild &before, const TaskTreeBuild &after)
{
    // Pairs the tasks by their place in the two lists, so both lists must hold the same tasks in
    // the same order. Totals and progress are compared besides the fields, because a change to a
    // child alters the row of an ancestor whose own fields are untouched.
    std::set<qint64> ids;
    for (std::size_t place = 0; place < after.shape->tasks().size(); ++place) {
        const Task &a = before.shape->tasks()[place];
        const Task &b = after.shape->tasks()[place];
        if (a.fields() != b.fields() || before.totalSecondsOf(a) != after.totalSecondsOf(b) ||
            before.progressOf(a) != after.progressOf(b))
            ids.insert(*b.id());
    }
    return ids;
}

// A build patched after a change of the list shows what a build of the changed list shows, and
// names every task whose row changed; a change that moves, shows or hides a row builds afresh.
TEST(TaskTreeBuild, APatchedBuildShowsWhatAFreshBuildOfTheSameListShows)
{
    // İş (9): 1 > {2 > 3 (completed), 4}, 5 > 6 (completed); Ev (8): 7 > 8, 10 (completed);
    // 11 > 12 > 13 > 11 a cycle; 14 … 23 plain roots without category.
    std::vector<T> rows = {{1, {}, false, "Rapor", "", 9}, {2, 1, false, "Taslak", "", 9}, {3, 2, true, "Kaynaklar", "", 9},
                           {4, 1, false, "Özet", "", 9},   {5, {}, false, "Sunum", "", 9}, {6, 5, true, "Slaytlar", "", 9},
                           {7, {}, false, "Alışveriş", "", 8}, {8, 7, false, "Ekmek", "", 8}, {10, {}, true, "Eski", "", 8},
                           {11, 13}, {12, 11}, {13, 12}};
    for (qint64 id = 14; id <= 23; ++id)
        rows.push_back({id, {}, false, "Not"});
    const std::vector<Task> base = tasksOf(rows);
    const auto withId = [](std::vector<Task> &tasks, qint64 id) -> Task & {
        return *std::find_if(tasks.begin(), tasks.end(), [id](const Task &task) { return task.id() == id; });
    };
    const auto completed = [](TaskStatus status) { return [status](TaskFields &fields) { fields.status = status; }; };
    using Edit = std::function<void(std::vector<Task> &, std::map<qint64, qint64> &)>;
    // `edit` changes the copied task list, the time totals or both. `patched` says whether the
    // change is expected to be patched in or to lead to a fresh build.
    struct Case {
        const char *name;
        bool showCompleted;
        const char *search;
        Edit edit;
        bool patched;
    };
    const auto change = [&](qint64 id, std::function<void(TaskFields &)> changed) -> Edit {
        // Captures by copy, since `id` and `changed` end with the outer call while the edit runs
        // later, in the loop over the cases.
        return [=](std::vector<Task> &tasks, std::map<qint64, qint64> &) {
            Task &task = withId(tasks, id);
            TaskFields fields = task.fields();
            changed(fields);
            // The new task takes the old one's place in the list, so a field edit leaves the list
            // order alone.
            task = Task(fields);
        };
    };
    const Case cases[] = {
        {"a root ticked, shown for its open subtasks", false, "", change(1, completed(TaskStatus::completed)), true},
        {"a subtask ticked among shown completed tasks", true, "", change(4, completed(TaskStatus::completed)), true},
        {"a completed subtask unticked", true, "", change(3, completed(TaskStatus::active)), true},
        {"a leaf ticked, hidden with the completed tasks", false, "", change(8, completed(TaskStatus::completed)), false},
        {"a completed root unticked into view", false, "", change(10, completed(TaskStatus::active)), false},
        {"renamed", false, "", change(14, [](TaskFields &f) { f.title = u"Yeni ad"_s; }), true},
        {"renamed within the search", false, "not", change(15, [](TaskFields &f) { f.title = u"Not on beş"_s; }), true},
        {"renamed out of the search", false, "not", change(15, [](TaskFields &f) { f.title = u"Başka"_s; }), false},
        {"timed, the subtree's time summed up",
         true, "",
         [](std::vector<Task> &, std::map<qint64, qint64> &seconds) {
             // Task 3 goes from 5 to 50, which lifts its ancestor 1 from 15 to 60; 16 gets its
             // first entry, and losing the entry of 8 takes 7 from 60 to 0.
             seconds[3] = 50;
             seconds[16] = 7;
             seconds.erase(8);
         },
         true},
        {"moved into another category", false, "", change(5, [](TaskFields &f) { f.categoryId = 8; }), false},
        {"moved below another parent", false, "", change(4, [](TaskFields &f) { f.parentId = 7; }), false},
        {"reordered", false, "", change(14, [](TaskFields &f) { f.sortOrder = 100.0; }), false},
        {"added",
         false, "",
         [](std::vector<Task> &tasks, std::map<qint64, qint64> &) {
             tasks.push_back(Task(TaskFields{.id = 30, .title = u"Yeni"_s, .sortOrder = 30.0}));
         },
         false},
        {"removed",
         false, "",
         [&](std::vector<Task> &tasks, std::map<qint64, qint64> &) { tasks.erase(tasks.begin() + 3); }, false},
        {"ticked inside a parent cycle", true, "", change(12, completed(TaskStatus::completed)), false},
        {"too many ticked at once",
         false, "",
         [&](std::vector<Task> &tasks, std::map<qint64, qint64> &) {
             // Seven roots are ticked in one edit, and completed tasks are hidden in this case, so
             // a fresh build is expected.
             for (qint64 id = 14; id <= 20; ++id)
                 withId(tasks, id) = withId(tasks, id).copyWith({.status = TaskStatus::completed});
         },
         false},
    };
    const std::vector<Category> categories = {Category(CategoryFields{.id = 9, .name = u"İş"_s, .sortOrder = 1}),
                                              Category(CategoryFields{.id = 8, .name = u"Ev"_s, .sortOrder = 2})};
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const TaskTreeInputs before{.tasks = std::make_shared<const std::vector<Task>>(base),
                                    .categories = categories,
                                    .categoryNames = {{9, u"İş"_s}, {8, u"Ev"_s}},
                                    .timeTotals = {{1, 10}, {3, 5}, {8, 60}},
                                    .searchText = QString::fromUtf8(each.search),
                                    .showCompleted = each.showCompleted};
        const auto shown = std::make_shared<const TaskTreeBuild>(buildTaskTree(before));
        // The changed list as the provider patches it: a copy whose other tasks share their fields.
        std::vector<Task> tasks = base;
        TaskTreeInputs after = before;
        // The edit has to run before the list is wrapped below, because the shared list is const.
        // Time totals are changed directly in `after`, so `before` keeps the old ones for the way
        // back.
        each.edit(tasks, after.timeTotals);
        after.tasks = std::make_shared<const std::vector<Task>>(tasks);

        const auto patched = std::make_shared<const TaskTreeBuild>(buildTaskTreeAfter(after, shown));
        // Holds for every case, patched or not: taking the short way must not alter what is shown.
        EXPECT_EQ(shownBy(*patched), shownBy(buildTaskTree(after)));
        EXPECT_EQ(patched->patchedFrom == shown->generation, each.patched);
        // What follows checks the tasks a patch names, so cases that were built afresh end here.
        if (!patched->patchedFrom)
            continue;
        std::set<qint64> named;
        for (const Task *task : patched->patchedTasks)
            named.insert(*task->id());
        const std::set<qint64> otherwise = tasksShownOtherwise(*shown, *patched);
        // Without a real difference the inclusion check below would pass for an empty set and
        // prove nothing.
        EXPECT_FALSE(otherwise.empty());
        // A patch may name more tasks than changed, but never fewer. Ticking 4 changes 4 itself
        // and the progress of 1 from 1/3 to 2/3, so at least 1 and 4 must be named. std::includes
        // needs sorted ranges, which the sets provide.
        EXPECT_TRUE(std::includes(named.begin(), named.end(), otherwise.begin(), otherwise.end()));
        // Patched back, as the change undone.
        const TaskTreeBuild undone = buildTaskTreeAfter(before, patched);
        // A patched build can itself be the start of the next patch, so the generation named is
        // that of `patched` and not of `shown`.
        EXPECT_EQ(undone.patchedFrom, patched->generation);
        EXPECT_EQ(shownBy(undone), shownBy(*shown));
    }
}

} // namespace task_tree_build_test
} // namespace orvel
