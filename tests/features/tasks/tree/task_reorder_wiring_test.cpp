/*
 * Checks the planning behind drag and drop of tasks and category groups, without a database or a
 * widget. Tasks are made in memory by task(), buildTaskTree() turns them into sections and rows,
 * and the functions under test read that build to decide who gets a handle, who the neighbours are
 * and what a drop changes. Positions passed along are indexes into the build's sections, so a
 * payload belongs to the build it came from. A refused move shows up as an empty optional.
 */
#include "features/tasks/tree/task_reorder_wiring.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_reorder_wiring_test {

// Sort order and creation time both follow the id, so tasks with rising ids are already in manual
// order and the expected orders below can be read as ids.
Task task(qint64 id, std::optional<qint64> parent = std::nullopt, bool completed = false, bool prioritized = false,
          std::optional<qint64> routine = std::nullopt, std::optional<qint64> category = std::nullopt)
{
    TaskFields fields;
    fields.id = id;
    fields.title = u"Görev %1"_s.arg(id);
    fields.parentId = parent;
    fields.status = completed ? TaskStatus::completed : TaskStatus::active;
    fields.isPrioritized = prioritized;
    fields.routineId = routine;
    fields.categoryId = category;
    fields.sortOrder = double(id);
    fields.createdAt = Instant::fromSecondsSinceEpoch(id);
    return Task(fields);
}

// The tree input takes its tasks as a shared constant list. The parameter is by value, so a test's
// own vector stays intact and can be used for a second build.
std::shared_ptr<const std::vector<Task>> loaded(std::vector<Task> tasks)
{
    return std::make_shared<const std::vector<Task>>(std::move(tasks));
}

TEST(TaskReorderWiring, TheDropRule)
{
    const struct {
        Task a;
        int aSection;
        Task b;
        int bSection;
        bool accepted;
    } cases[] = {
        {task(1), 0, task(2), 0, true},
        {task(1), 0, task(2), 1, false},                            // top level, other section
        {task(3, 1), 0, task(4, 1), 1, true},                       // subtasks: the section does not matter
        {task(3, 1), 0, task(4, 2), 0, false},                      // another parent
        {task(1, {}, false, true), 0, task(2), 0, false},           // prioritised on plain
        {task(1, {}, false, false, 5), 0, task(2), 0, false},       // a routine task
        {task(0), 0, task(2), 0, false},                            // no real id
    };
    // Id 0 is still a set value, so the failure text can dereference the ids in that case too.
    for (const auto &c : cases)
        EXPECT_EQ((TaskReorderDragData{c.a, c.aSection}.canDropOn({c.b, c.bSection})), c.accepted)
            << *c.a.id() << " on " << *c.b.id();
}

TEST(TaskReorderWiring, RowsGetHandlesAndNeighboursOnlyInManualOrder)
{
    // The visible roots are 1, 3 and 4. Task 2 is completed and hidden, and 5 is the only child of
    // 4.
    const std::vector<Task> tasks = {task(1), task(2, {}, true), task(3), task(4), task(5, 4)};
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded(tasks), .groupByCategory = false});
    ASSERT_EQ(build.sections.size(), 1u);
    const TaskRowReorder first = taskRowReorder(build, task(1), 0);
    EXPECT_TRUE(first.reorderable);
    EXPECT_FALSE(first.moveUpTarget);
    ASSERT_TRUE(first.moveDownTarget);
    EXPECT_EQ(*first.moveDownTarget->id(), 3) << "the hidden completed task is skipped";
    EXPECT_FALSE(taskRowReorder(build, task(4), 0).moveDownTarget);
    EXPECT_FALSE(taskRowReorder(build, task(5, 4), 0).reorderable) << "an only child has no handle";

    // The search text matches the title of each task, so the rows are still found; it is the
    // search itself that takes the handle away.
    const TaskTreeBuild searching = buildTaskTree({.tasks = loaded(tasks), .searchText = u"Görev"_s, .groupByCategory = false});
    EXPECT_FALSE(taskRowReorder(searching, task(1), 0).reorderable);

    // The last visible root dropped on the first goes first; the hidden completed task keeps its slot.
    const auto plan = planTaskRowDrop(build, {task(4), 0}, {task(1), 0});
    ASSERT_TRUE(plan);
    // The plan covers hidden siblings too. The visible roots 1, 3, 4 become 4, 1, 3 and fill the
    // first, third and fourth slots, while 2 stays second: 4, 2, 1, 3.
    EXPECT_EQ(plan->expectedOrder, (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(plan->newOrder, (std::vector<qint64>{4, 2, 1, 3}));
    EXPECT_FALSE(plan->parentId);
}

TEST(TaskReorderWiring, TheIndexAnswersAsEachRowOnItsOwn)
{
    // Two sections, prioritised and plain subtasks of one parent, a hidden completed sibling.
    const std::vector<Task> tasks = {task(1, {}, false, false, {}, 9), task(2, {}, false, false, {}, 9),
                                     task(3, {}, false, false, {}, 8), task(4, 1),
                                     task(5, 1, false, true),          task(6, 1),
                                     task(7, 1, true),                 task(8, 1, false, true),
                                     task(9, {}, false, false, 4)};
    const std::vector<Category> categories = {Category(CategoryFields{.id = 8, .name = u"Ev"_s, .sortOrder = 2}),
                                              Category(CategoryFields{.id = 9, .name = u"İş"_s, .sortOrder = 1})};
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded(tasks), .categories = categories});
    const TaskRowReorderIndex index(build);
    // A missing neighbour becomes 0, an id that no task here has, so two absent neighbours compare
    // equal and an absent one never matches a real one.
    const auto idOf = [](const std::optional<Task> &neighbour) { return neighbour ? *neighbour->id() : 0; };
    int rows = 0;
    for (const TaskVisibleRowRef &row : build.rows) {
        // Not each visible row stands for a task; the others have nothing to compare.
        if (!row.task)
            continue;
        ++rows;
        SCOPED_TRACE(*row.task->id());
        // The single-row function is the reference: the index, built once for the whole tree, must
        // give the same answer for each row.
        const TaskRowReorder alone = taskRowReorder(build, *row.task, row.sectionIndex);
        const TaskRowReorder indexed = index.of(*row.task, row.sectionIndex);
        EXPECT_EQ(indexed.reorderable, alone.reorderable);
        EXPECT_EQ(index.isReorderable(*row.task, row.sectionIndex), alone.reorderable);
        EXPECT_EQ(idOf(indexed.moveUpTarget), idOf(alone.moveUpTarget));
        EXPECT_EQ(idOf(indexed.moveDownTarget), idOf(alone.moveDownTarget));
    }
    // Nine tasks without the hidden completed one. The count also keeps the loop from passing
    // without having compared anything.
    EXPECT_EQ(rows, 8);
}

TEST(TaskReorderWiring, CategoryGroupsMoveAmongSiblingsAndDeferToTheEnd)
{
    const std::vector<Category> categories = {Category(CategoryFields{.id = 1, .name = u"İş"_s, .sortOrder = 1}),
                                              Category(CategoryFields{.id = 2, .name = u"Ev"_s, .sortOrder = 2}),
                                              Category(CategoryFields{.id = 3, .name = u"Spor"_s, .sortOrder = 3})};
    const std::vector<Task> tasks = {task(10, {}, false, false, {}, 1), task(11, {}, false, false, {}, 2),
                                     task(12, {}, false, false, {}, 3)};
    const TaskTreeBuild build = buildTaskTree({.tasks = loaded(tasks), .categories = categories});
    // Collects the build's own section indexes, because a section may have no category and the
    // groups need not start at 0.
    std::vector<int> withCategory;
    for (int i = 0; i < int(build.sections.size()); ++i)
        if (build.sections[i].section.category)
            withCategory.push_back(i);
    ASSERT_EQ(withCategory.size(), 3u);

    const TaskSectionReorder first = taskSectionReorder(build, withCategory[0]);
    ASSERT_TRUE(first.payload);
    EXPECT_EQ(first.payload->label, u"İş"_s);
    EXPECT_TRUE(first.canMove);
    EXPECT_FALSE(first.previousSection);
    EXPECT_EQ(first.nextSection, withCategory[1]);

    // The first group is dropped on the last one. An empty beforeId stands for the end, since
    // there is no sibling to go in front of.
    const auto down = planTaskGroupDrop(categories, build, *first.payload, *taskSectionReorder(build, withCategory[2]).payload);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->id, 1);
    EXPECT_FALSE(down->beforeId) << "moved down after the last sibling: to the end";
    // A group dropped on itself gives no plan, so nothing would be written.
    EXPECT_FALSE(planTaskGroupDrop(categories, build, *first.payload, *first.payload));

    const auto defer = planCategoryDefer(categories, true, build.sections[withCategory[0]].section);
    ASSERT_TRUE(defer);
    EXPECT_EQ(defer->id, 1);
    EXPECT_FALSE(planCategoryDefer(categories, true, build.sections[withCategory[2]].section)) << "already last";
    // The same group that could be deferred above gets no plan when the flag is false.
    EXPECT_FALSE(planCategoryDefer(categories, false, build.sections[withCategory[0]].section));
}

} // namespace task_reorder_wiring_test
} // namespace orvel
