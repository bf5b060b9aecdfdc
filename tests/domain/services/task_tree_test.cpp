/*
 * Checks how a flat task list with parent ids is read as a tree: the order of siblings, the walk
 * that puts parents before children, the choice and counting of roots, the ids of a subtree and
 * the titles shown for ids. Most tests run a table of small lists against the ids expected from
 * them. Many lists are broken on purpose, with missing parents, loops or repeated ids, because
 * each walk must still end and give a predictable result.
 */
#include "domain/services/task_tree.h"
#include "domain/services/task_tree_projection.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

Instant day(int d) { return Instant::local(2024, 3, d); }

} // namespace

TEST(TaskSiblingOrder, AppliesPriorityThenModeThenSortOrderCreationAndId)
{
    struct Case {
        const char *name;
        TaskSortMode mode;
        std::vector<Task> tasks;
        std::vector<qint64> expected;
    };
    // In the planned date case task 5 is planned for 23:00 on the 4th and task 4 has a routine
    // date on the same day. Only the day is compared, so they tie and the sort order -1 puts 5
    // first. In the creation case 3 leads 2 in spite of its sort order 9, because the mode is
    // applied before the sort order.
    const Case cases[] = {
        {"prioritized first", TaskSortMode::manual,
         {task(1, {.sortOrder = 2}), task(2, {.sortOrder = 1, .isPrioritized = true})}, {2, 1}},
        {"equal sort order: older, then smaller id", TaskSortMode::manual,
         {task(5, {.createdAt = day(3)}), task(4, {.createdAt = day(3)}), task(9, {.createdAt = day(2)})}, {9, 4, 5}},
        {"newest first, but a prioritized older one leads", TaskSortMode::createdAt,
         {task(1, {.createdAt = day(1), .isPrioritized = true}), task(2, {.createdAt = day(2)}),
          task(3, {.createdAt = day(5), .sortOrder = 9})},
         {1, 3, 2}},
        {"routine date counts as the date; undated last by sort order", TaskSortMode::plannedDate,
         {task(1, {.sortOrder = 2}), task(2, {.plannedDate = day(9)}), task(3, {.sortOrder = 1}),
          task(4, {.routineDate = day(4)}), task(5, {.plannedDate = Instant::local(2024, 3, 4, 23), .sortOrder = -1})},
         {5, 4, 2, 3, 1}},
        {"manual ignores dates", TaskSortMode::manual,
         {task(1, {.plannedDate = day(9), .sortOrder = 1}), task(2, {.plannedDate = day(2), .sortOrder = 2})}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sibling order takes the mode as two flags, and manual is the case where both are
        // false. No task in the table has a parent, so the tree order below must give the same
        // list.
        EXPECT_EQ(idsOf(orderTaskSiblings(c.tasks, c.mode == TaskSortMode::plannedDate,
                                          c.mode == TaskSortMode::createdAt)),
                  c.expected);
        EXPECT_EQ(idsOf(orderTaskTreeByMode(c.tasks, c.mode)), c.expected);
    }
}

TEST(TaskTreeOrder, PlacesEachTaskAfterItsParentWithSortedChildren)
{
    // 11 is listed before its parent 1, and the children of 1 are out of order, so the result
    // cannot come from the list order.
    const std::vector<Task> tasks = {
        task(11, {.sortOrder = 2, .parentId = 1}), task(2, {.sortOrder = 1}), task(1, {.sortOrder = 0}),
        task(12, {.sortOrder = 1, .parentId = 1}), task(121, {.parentId = 12}),
    };
    // 1 leads with sort order 0. Its child 12 follows, with 121 directly beneath it, then 11, and
    // only after that whole subtree the next root, 2.
    EXPECT_EQ(idsOf(orderTaskTree(tasks, false, false, false)), (std::vector<qint64>{1, 12, 121, 11, 2}));
}

TEST(TaskTreeOrder, SurvivesOrphansCyclesAndDuplicateIds)
{
    struct Case {
        const char *name;
        std::vector<Task> tasks;
        std::vector<qint64> expected;
    };
    // An orphan competes with real roots by its sort order: 4 with 1 comes before 3 with 5. A loop
    // has no root and is placed after the real ones, so 1 leads in the second case in spite of its
    // sort order 3.
    const Case cases[] = {
        {"an orphan is a root", {task(3, {.sortOrder = 5, .parentId = 99}), task(4, {.sortOrder = 1})}, {4, 3}},
        {"a parent cycle starts at its first member in list order",
         {task(8, {.parentId = 7}), task(7, {.parentId = 8}), task(1, {.sortOrder = 3})}, {1, 8, 7}},
        {"a cycle keeps its hanging subtree", {task(5, {.parentId = 6}), task(6, {.parentId = 5}), task(9, {.parentId = 6})},
         {5, 6, 9}},
        {"a repeated id is placed once",
         {task(1, {.title = u"first"_s}), task(1, {.title = u"second"_s}), task(2, {.parentId = 1})}, {1, 2}},
        {"archived tasks are ordered like the others",
         {task(1, {.status = TaskStatus::archived}), task(2, {.parentId = 1}), task(3, {.parentId = 1})}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(orderTaskTree(c.tasks, false, false, false)), c.expected);
    }
    const std::vector<Task> duplicated = {task(1, {.title = u"first"_s}), task(1, {.title = u"second"_s})};
    // The first of two tasks with one id is kept here, whereas the projection tested at the end
    // keeps the last title.
    EXPECT_EQ(orderTaskTree(duplicated, false, false, false).front().title(), u"first"_s);

    // Tasks that are not stored yet stand for themselves.
    const std::vector<Task> unsaved = {Task({.title = u"a"_s}), Task({.title = u"b"_s})};
    // A missing id must not be taken for a repeated one, or the second task would be dropped.
    EXPECT_EQ(orderTaskTree(unsaved, false, false, false).size(), 2u);
}

TEST(TaskTreeOrder, HandlesAVeryDeepChain)
{
    std::vector<Task> chain;
    const qint64 depth = 100000; // far deeper than a recursive walk could go on a default stack
    chain.reserve(std::size_t(depth));
    // The chain is listed from the deepest task up, so each child stands before its parent and the
    // result has to turn the whole list round.
    for (qint64 id = depth; id >= 1; --id)
        chain.push_back(task(id, {.parentId = id > 1 ? std::optional<qint64>(id - 1) : std::nullopt}));
    const std::vector<Task> ordered = orderTaskTree(chain, false, false, false);
    ASSERT_EQ(ordered.size(), std::size_t(depth));
    EXPECT_EQ(ordered.front().id(), 1);
    EXPECT_EQ(ordered.back().id(), depth);
    // Climbing from every task to the top anew would take about five billion steps for this chain,
    // so the search for roots has to reuse what it has already found.
    EXPECT_EQ(idsOf(taskTreeRoots(chain)), std::vector<qint64>{1});
}

TEST(TaskTreeRoots, ChoosesOneRootPerTree)
{
    struct Case {
        const char *name;
        std::vector<Task> tasks;
        std::vector<qint64> expected;
    };
    // The tree of 2 comes first because its child 3 opens the list. A loop is named by its
    // smallest id, 7, although 8 is listed first; orderTaskTree would start at 8. An archived task
    // is passed over, which makes its children 2 and 4 roots of their own. With 5 repeated, each
    // copy counts as a root, but the child 6 adds no third.
    const Case cases[] = {
        {"trees in order of first appearance", {task(3, {.parentId = 2}), task(1), task(2), task(4, {.parentId = 1})},
         {2, 1}},
        {"an orphan is a root", {task(3, {.parentId = 99})}, {3}},
        {"a cycle is represented by its smallest id", {task(8, {.parentId = 7}), task(7, {.parentId = 8})}, {7}},
        {"a real root beats a smaller id", {task(1, {.parentId = 9}), task(9)}, {9}},
        {"an archived root splits its tree",
         {task(1, {.status = TaskStatus::archived}), task(2, {.parentId = 1}), task(3), task(4, {.parentId = 1})},
         {2, 3, 4}},
        {"a child listed before its parent", {task(6, {.parentId = 5}), task(5)}, {5}},
        {"a repeated id forms a tree of its own", {task(5), task(5), task(6, {.parentId = 5})}, {5, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(taskTreeRoots(c.tasks)), c.expected);
    }
    // In a cycle every member is a candidate, and one with an id beats one without.
    const std::vector<Task> unsaved = {Task({.title = u"a"_s, .parentId = 9}), task(9, {.parentId = 8}),
                                       task(8, {.parentId = 9})};
    EXPECT_EQ(idsOf(taskTreeRoots(unsaved)), std::vector<qint64>{8});
}

TEST(TaskTreeRoots, CountsOpenAndCompletedRootsInTheGivenSet)
{
    const std::vector<Task> tasks = {
        task(1, {.status = TaskStatus::archived}), task(2, {.parentId = 1}), task(3, {.status = TaskStatus::completed, .parentId = 1}),
        task(4, {.status = TaskStatus::planned}), task(5), task(6, {.status = TaskStatus::completed, .parentId = 4}),
    };
    // 1 is in the set but adds to neither count, because it is archived. A planned task such as 4
    // counts as open.
    const TaskRootCounts counts = countTaskRoots(tasks, {1, 2, 3, 4, 6});
    EXPECT_EQ(counts.open, 2);      // 2 (its parent is archived) and 4; 5 is not in the set
    EXPECT_EQ(counts.completed, 1); // 3; 6 is no root
}

TEST(TaskTreeIds, CollectsTheSubtreeOnceEvenThroughCycles)
{
    // Id 1 appears twice, the second time under 3, which closes the loop 1, 2, 3, 1.
    const std::vector<Task> tasks = {task(1), task(2, {.parentId = 1}), task(3, {.parentId = 2}),
                                     task(4, {.parentId = 1}), task(1, {.parentId = 3}), task(9)};
    // The ids come level by level: 2 and 4 under 1, and only then 3 under 2.
    EXPECT_EQ(taskTreeIds(1, tasks), (std::vector<qint64>{1, 2, 4, 3}));
    EXPECT_EQ(taskTreeIds(3, tasks), (std::vector<qint64>{3, 1, 2, 4}));
    // An id that is not in the list still gives itself.
    EXPECT_EQ(taskTreeIds(42, tasks), std::vector<qint64>{42});
}

TEST(TaskTreeIds, TitleForIdFallsBackInOrder)
{
    const Task current = task(1, {.title = u"Ana görev"_s});
    const std::vector<Task> tasks = {task(2, {.title = u"Listede"_s}), task(3, {.title = u"Eski"_s})};
    const std::map<qint64, QString> names = {{1, u"Haritada 1"_s}, {3, u"Haritada 3"_s}};
    EXPECT_EQ(taskTitleForId(1, &current, tasks, names), u"Ana görev"_s);
    // The current task does not match id 3, so the map is asked next; its name wins over the title
    // in the list.
    EXPECT_EQ(taskTitleForId(3, &current, tasks, names), u"Haritada 3"_s);
    EXPECT_EQ(taskTitleForId(2, nullptr, tasks, names), u"Listede"_s);
    // With no match anywhere a fixed text is returned, so the caller never gets an empty title.
    EXPECT_EQ(taskTitleForId(7, &current, tasks, names), u"Alt görev"_s);
}

TEST(TaskTreeProjection, KeepsSubtreeIdsAndTheLastTitlePerId)
{
    auto tasks = std::make_shared<const std::vector<Task>>(std::vector<Task>{
        task(1, {.title = u"eski"_s}), task(2, {.parentId = 1}), task(1, {.title = u"yeni"_s})});
    const TaskTreeProjection projection(1, tasks);
    EXPECT_EQ(projection.treeIds(), (std::vector<qint64>{1, 2}));
    // Both calls must return the same object: the projection keeps the ids and hands out a
    // reference instead of building a new list.
    EXPECT_EQ(&projection.treeIds(), &projection.treeIds());
    // Of the two tasks with id 1 the later one gives the title, while treeIds lists the id once.
    EXPECT_EQ(projection.names().at(1), u"yeni"_s);
    EXPECT_EQ(projection.names().size(), 2u);
}
