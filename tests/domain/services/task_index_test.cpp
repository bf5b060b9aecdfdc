#include "domain/services/task_index.h"

#include "builder_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;
using namespace Qt::StringLiterals;

namespace {

QStringList titlesOf(const std::vector<const Task *> &tasks)
{
    QStringList titles;
    for (const Task *task : tasks)
        titles << task->title();
    return titles;
}

} // namespace

// Children stand in the list's order and only under a parent the list holds; a repeated id
// keeps its last task, and its children are found under it.
TEST(TaskIndex, FindsTasksAndChildrenInListOrder)
{
    const std::vector<Task> tasks{
        task(1, {.title = u"Kök"_s}),
        task(3, {.title = u"İkinci çocuk"_s, .parentId = 1}),
        task(2, {.title = u"Birinci çocuk"_s, .parentId = 1}),
        task(4, {.title = u"Yetim"_s, .parentId = 99}),
        task(5, {.title = u"Torun"_s, .parentId = 3}),
        task(1, {.title = u"Kök, son hali"_s}),
        Task(TaskFields{.title = u"Kimliksiz"_s, .parentId = 1}),
    };
    const TaskIndex index(tasks);

    ASSERT_NE(index.find(1), nullptr);
    EXPECT_EQ(index.find(1)->title(), u"Kök, son hali"_s);
    EXPECT_EQ(index.find(4)->title(), u"Yetim"_s);
    EXPECT_EQ(index.find(99), nullptr);
    EXPECT_TRUE(index.contains(5));
    EXPECT_FALSE(index.contains(99));

    EXPECT_EQ(titlesOf(index.children(1)), (QStringList{u"İkinci çocuk"_s, u"Birinci çocuk"_s}));
    EXPECT_EQ(titlesOf(index.children(3)), QStringList{u"Torun"_s});
    EXPECT_TRUE(index.children(99).empty()) << "a parent the list does not hold has no children";
    EXPECT_TRUE(index.children(5).empty());
}

// Ids that share their low bits, and ids on both sides of zero, each find their own task; the
// ids between them find none, and every parent holds exactly its own children.
TEST(TaskIndex, FindsEveryTaskOfALargeListAndNoOther)
{
    std::vector<Task> tasks;
    for (qint64 n = -2000; n < 3000; ++n) {
        const std::optional<qint64> parent = n % 7 == 0 ? std::nullopt : std::optional(n / 7 * 7 * 4096);
        tasks.push_back(task(n * 4096, {.title = QString::number(n), .parentId = parent}));
    }
    const TaskIndex index(tasks);

    std::size_t children = 0, childTasks = 0;
    for (qint64 n = -2000; n < 3000; ++n) {
        const Task *found = index.find(n * 4096);
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ(found->title(), QString::number(n));
        EXPECT_FALSE(index.contains(n * 4096 + 1)) << n;
        for (const Task *child : index.children(n * 4096))
            EXPECT_EQ(*child->parentId(), n * 4096);
        children += index.children(n * 4096).size();
        childTasks += n % 7 != 0;
    }
    EXPECT_EQ(children, childTasks) << "every task off a multiple of seven hangs under one";
}
