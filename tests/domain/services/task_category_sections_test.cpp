/*
 * Checks how tasks are laid out in sections under titles and categories, and how category ids are
 * widened with their ancestors. The tests turn every section into a short string through describe,
 * so one comparison covers the order of the sections, their depth and the tasks they hold.
 * Workspace supplies the shared category tree and task list for the grouping tests; the remaining
 * tests build small lists of their own to reach ties, loops and unknown ids.
 */
#include "domain/services/task_category_sections.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

// A section as "<title or category id>@<depth>: <task ids>".
QString describe(const TaskCategorySection &section)
{
    // A title wins over a category, and a section with neither reads "none". The -1 stands in for
    // a missing id, so the helper never reads an empty optional.
    QString text = section.title ? *section.title
                   : section.category ? u"c"_s + QString::number(section.category->id().value_or(-1))
                                      : u"none"_s;
    text += u'@' + QString::number(section.depth) + u':';
    for (const Task &task : section.tasks)
        text += u' ' + QString::number(task.id().value_or(-1));
    return text;
}

std::vector<QString> describe(const std::vector<TaskCategorySection> &sections)
{
    std::vector<QString> result;
    for (const TaskCategorySection &section : sections)
        result.push_back(describe(section));
    return result;
}

std::set<qint64> allIds(const std::vector<Task> &tasks)
{
    // Every task passed in needs an id, because dereferencing an empty optional is undefined.
    std::set<qint64> ids;
    for (const Task &task : tasks)
        ids.insert(*task.id());
    return ids;
}

struct Workspace {
    // Category 2 lies under 1, while 4 names a parent that is not in the list. The last argument
    // orders siblings, so 3 comes before 5.
    std::vector<Category> categories = {
        category(1, u"Ev"_s),       category(2, u"Mutfak"_s, 1), category(3, u"İş"_s, std::nullopt, 3, 1),
        category(4, u"Yetim"_s, 99), category(5, u"Boş"_s, std::nullopt, 3, 2),
    };
    // 11 is prioritized, 13 is a subtask of 12, 15 has no category, 16 belongs to a routine and 17
    // is archived as the only task of category 5.
    std::vector<Task> tasks = {
        task(10, {.categoryId = 2}),
        task(11, {.isPrioritized = true, .categoryId = 3}),
        task(12, {.categoryId = 3}),
        task(13, {.parentId = 12}),
        task(14, {.categoryId = 4}),
        task(15),
        task(16, {.categoryId = 1, .routineId = 7}),
        task(17, {.status = TaskStatus::archived, .categoryId = 5}),
    };

    std::vector<QString> sections(bool grouped, std::set<qint64> visibleIds) const
    {
        return describe(buildTaskWorkspaceSections(categories, grouped, tasks, TaskSortMode::manual, visibleIds));
    }
};

} // namespace

TEST(TaskWorkspaceSections, GroupsVisibleRootsAlongTheCategoryTree)
{
    const Workspace w;
    // c1 has no tasks to show but stays because c2 below it holds 10. Task 16 goes to the routine
    // section despite its category 1, 13 is left out as a subtask, and 17 is left out as archived,
    // which leaves c5 without a section.
    EXPECT_EQ(w.sections(true, allIds(w.tasks)),
              (std::vector<QString>{u"Öncelikli görevler@0: 11"_s, u"c1@0:"_s, u"c2@1: 10"_s, u"c3@0: 12"_s,
                                    u"c4@0: 14"_s, u"none@0: 15"_s, u"Rutin görevleri@0: 16"_s}));
    // Without grouping the prioritized section still stands apart, but routine task 16 joins the
    // common list.
    EXPECT_EQ(w.sections(false, allIds(w.tasks)),
              (std::vector<QString>{u"Öncelikli görevler@0: 11"_s, u"Görevler@0: 10 12 14 15 16"_s}));
}

TEST(TaskWorkspaceSections, DropsCategoriesWhoseRootsAreHidden)
{
    const Workspace w;
    // Mutfak's only root is hidden: Ev goes with it; İş keeps no section for its prioritized root.
    EXPECT_EQ(w.sections(true, {11, 14, 15}),
              (std::vector<QString>{u"Öncelikli görevler@0: 11"_s, u"c4@0: 14"_s, u"none@0: 15"_s}));
    EXPECT_TRUE(w.sections(true, {}).empty());
    EXPECT_TRUE(w.sections(false, {}).empty());
    EXPECT_TRUE(w.sections(true, {13, 99}).empty()); // a visible subtask is no root
}

TEST(TaskWorkspaceSections, OrdersPrioritizedRootsByTheMode)
{
    Workspace w;
    w.tasks = {task(1, {.createdAt = Instant::local(2024, 3, 1), .isPrioritized = true}),
               task(2, {.createdAt = Instant::local(2024, 3, 5), .sortOrder = 5, .isPrioritized = true})};
    // Newest first: 2 was created on 5 March and 1 on 1 March.
    EXPECT_EQ(describe(buildTaskWorkspaceSections(w.categories, false, w.tasks, TaskSortMode::createdAt, {1, 2})),
              std::vector<QString>{u"Öncelikli görevler@0: 2 1"_s});
    // The same tasks turn round in manual mode, where the sort order 5 of task 2 puts it behind
    // task 1.
    EXPECT_EQ(describe(buildTaskWorkspaceSections(w.categories, false, w.tasks, TaskSortMode::manual, {1, 2})),
              std::vector<QString>{u"Öncelikli görevler@0: 1 2"_s});
}

TEST(TaskCategorySections, SortsSiblingsAndKeepsAncestorsOfTasks)
{
    // 8 and 9 tie on their order value, and 8 must win by its smaller id although 9 stands first
    // in the list and has the earlier name. 30 and 31 are each other's parent, and the last
    // category has no id at all.
    const std::vector<Category> categories = {
        category(7, u"a"_s, std::nullopt, 3, 2), category(9, u"b"_s, std::nullopt, 3, 1),
        category(8, u"c"_s, std::nullopt, 3, 1), category(20, u"üst"_s),
        category(21, u"alt"_s, 20),               category(30, u"döngü"_s, 31),
        category(31, u"döngü 2"_s, 30),           Category(CategoryFields{.name = u"kimliksiz"_s}),
    };
    const std::vector<Task> tasks = {task(1, {.categoryId = 7}), task(2, {.categoryId = 9}), task(3, {.categoryId = 8}),
                                     task(4, {.categoryId = 21}), task(5, {.categoryId = 31}),
                                     task(6, {.categoryId = 404}), task(7)};
    // The loop is entered at 30, its first member in the list, and 31 hangs below it once. Task 6
    // points at the unknown category 404 and appears nowhere, not even under "none", which takes
    // only task 7.
    EXPECT_EQ(describe(buildTaskCategorySections(categories, tasks)),
              (std::vector<QString>{u"c20@0:"_s, u"c21@1: 4"_s, u"c8@0: 3"_s, u"c9@0: 2"_s, u"c7@0: 1"_s,
                                    u"c30@0:"_s, u"c31@1: 5"_s, u"none@0: 7"_s}));
}

TEST(TaskCategorySections, CollectsIdsWithTheirAncestorsOnce)
{
    const std::vector<Category> categories = {category(1, u"kök"_s), category(2, u"a"_s, 1), category(3, u"b"_s, 2),
                                              category(5, u"x"_s, 6), category(6, u"y"_s, 5), category(8, u"z"_s, 0)};
    EXPECT_TRUE(taskCategoryIdsWithAncestors(categories, {0, -3}).empty());
    // 3 brings in 2 and then 1, so the 2 asked for next adds nothing. 42 is not in the list but is
    // kept as it was given.
    EXPECT_EQ(taskCategoryIdsWithAncestors(categories, {3, 2, 42}), (std::vector<qint64>{3, 2, 1, 42}));
    // 5 and 6 name each other as parent; the climb has to stop when it meets 5 again.
    EXPECT_EQ(taskCategoryIdsWithAncestors(categories, {5}), (std::vector<qint64>{5, 6}));
    // A parent id of 0 counts as no parent and is not added.
    EXPECT_EQ(taskCategoryIdsWithAncestors(categories, {8}), (std::vector<qint64>{8}));
}
