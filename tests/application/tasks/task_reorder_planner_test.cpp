/*
 * Checks the planning functions that turn a drag and drop into a new manual order, without any
 * database. A task plan holds the parent id, the ids in their old order and the ids in their new
 * order; an empty result means the drop is refused or changes nothing. The examples stress that
 * the full order and the visible order can differ: hidden siblings and siblings in other sections
 * keep their place while the visible ones move around them. The canonical order and the moves of
 * categories are checked the same way.
 */
#include "application/tasks/task_reorder_planner.h"
#include "domain/services/builder_test_support.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::task;

// Roots 1..4 (A..D) in manual order.
std::vector<Task> fourRoots()
{
    return {task(1, {.sortOrder = 1.0}), task(2, {.sortOrder = 2.0}), task(3, {.sortOrder = 3.0}),
            task(4, {.sortOrder = 4.0})};
}

// Wraps roots in a section with a default heading, since these tests care only about which tasks
// share a section.
TaskVisibleSection sectionOf(std::vector<Task> roots) { return {std::move(roots), TaskCategorySection{}}; }

TEST(TaskReorderPlanner, DropsMoveATaskToTheTargetsPlaceInItsLane)
{
    const std::vector<Task> roots = fourRoots();
    const std::vector<TaskVisibleSection> oneSection{sectionOf(roots)};
    // Takes indexes into the roots, so index 0 is the task with id 1. The dragged task is always
    // taken from section 0.
    const auto drop = [&](const std::vector<TaskVisibleSection> &sections, std::size_t dragged, std::size_t target,
                          int targetSection = 0) {
        return planTaskDropReorder(roots, {}, sections, roots[dragged], 0, roots[target], targetSection, {});
    };
    // Dragged down, a task lands behind its target: 1 onto 3 gives 2, 3, 1, 4. Dragged up, as in
    // the next line, it lands in front: 4 onto 2 gives 1, 4, 2, 3.
    EXPECT_EQ(drop(oneSection, 0, 2), (TaskReorderPlan{std::nullopt, {1, 2, 3, 4}, {2, 3, 1, 4}}));
    EXPECT_EQ(drop(oneSection, 3, 1), (TaskReorderPlan{std::nullopt, {1, 2, 3, 4}, {1, 4, 2, 3}}));
    // B shows in another section: it keeps its place in the full order.
    const std::vector<TaskVisibleSection> split{sectionOf({roots[0], roots[2], roots[3]}), sectionOf({roots[1]})};
    // The section shows 1, 3, 4, which becomes 3, 1, 4. These fill the first, third and fourth
    // places of the full order, and 2 stays second.
    EXPECT_EQ(drop(split, 0, 2), (TaskReorderPlan{std::nullopt, {1, 2, 3, 4}, {3, 2, 1, 4}}));
    // The target sits in section 1 and the dragged task in section 0, so there is no plan.
    EXPECT_EQ(drop(split, 0, 1, 1), std::nullopt);
}

TEST(TaskReorderPlanner, RefusesDropsThatChangeNothingOrCrossABoundary)
{
    std::vector<Task> roots = fourRoots();
    // The priority flag puts this task in another lane than the four plain roots.
    roots.push_back(task(5, {.sortOrder = 5.0, .isPrioritized = true}));
    roots.push_back(task(6, {.sortOrder = 6.0, .routineId = 1, .routineDate = Instant::local(2024, 3, 1)}));
    const Task child = task(7, {.parentId = 1});
    const std::vector<TaskVisibleSection> sections{sectionOf(roots)};
    // The tasks are stored by value because some cases use a task that is not among the roots.
    const struct {
        const char *name;
        Task dragged;
        Task target;
    } cases[] = {
        {"onto itself", roots[0], roots[0]},
        {"onto a routine task", roots[0], roots[5]},
        {"onto a task with another parent", roots[0], child},
        {"across lanes", roots[4], roots[0]},
        {"a task without id", Task(TaskFields{.title = QStringLiteral("new")}), roots[1]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planTaskDropReorder(roots, {}, sections, c.dragged, 0, c.target, 0, {}), std::nullopt);
    }
    // A visible sibling the candidates do not hold.
    EXPECT_EQ(planTaskSiblingReorder({roots[0], roots[1]}, 1, 0, std::nullopt, {roots[0], roots[2]}), std::nullopt);
}

TEST(TaskReorderPlanner, ChildrenMoveAmongTheirVisibleSiblings)
{
    const std::vector<Task> children{task(11, {.sortOrder = 1.0, .parentId = 1}),
                                     task(12, {.sortOrder = 2.0, .parentId = 1}),
                                     task(13, {.sortOrder = 3.0, .parentId = 1})};
    const std::map<qint64, std::vector<Task>> byParent{{1, children}};
    // Only 11 and 13 are visible. Swapping them fills the first and third places, and the hidden
    // 12 stays between them.
    EXPECT_EQ(planTaskDropReorder({}, byParent, {}, children[2], 0, children[0], 0, {11, 13}),
              (TaskReorderPlan{1, {11, 12, 13}, {13, 12, 11}}));
    // The target 12 is hidden, so the drop has no visible place to go to.
    EXPECT_EQ(planTaskDropReorder({}, byParent, {}, children[2], 0, children[1], 0, {11, 13}), std::nullopt);
}

TEST(TaskReorderPlanner, CanonicalManualOrderMatchesTheStore)
{
    const std::vector<Task> tasks{
        task(1, {.syncId = QStringLiteral("b"), .sortOrder = 1.0}),
        task(2, {.syncId = QStringLiteral("a"), .sortOrder = 1.0}),
        task(3, {.sortOrder = 1.0}),
        task(4, {.sortOrder = std::nan("")}),
        task(5, {.sortOrder = 0.0}),
        task(6, {.sortOrder = -0.0}),
        task(7, {.createdAt = Instant::local(2024, 1, 1), .sortOrder = 1.0}),
    };
    // Negative zero goes ahead of zero, although the two compare equal, and the NaN goes last.
    // Among the tasks at 1.0, sync id "a" precedes "b", and 7 with its own creation time precedes
    // 3.
    EXPECT_EQ(test::idsOf(canonicalManualRootTaskOrder(tasks)), (std::vector<qint64>{6, 5, 2, 1, 7, 3, 4}));
}

TEST(TaskReorderPlanner, CategoryMovesNameTheSiblingInFront)
{
    const std::vector<Category> categories{test::category(1, QStringLiteral("X"), 9, 3, 1.0),
                                           test::category(2, QStringLiteral("Y"), 9, 3, 2.0),
                                           test::category(3, QStringLiteral("Z"), 9, 3, 3.0),
                                           test::category(4, QStringLiteral("elsewhere"), std::nullopt, 3, 0.5)};
    // The last field is the sibling that will stand in front, empty when the category becomes the
    // first one under parent 9.
    EXPECT_EQ(planCategorySiblingMove(categories, true, 1, 3), (CategorySiblingMove{1, 9, std::nullopt}));
    EXPECT_EQ(planCategorySiblingMove(categories, false, 3, 1), (CategorySiblingMove{3, 9, 1}));
    EXPECT_EQ(planCategorySiblingMove(categories, true, 2, 1), std::nullopt);
    // Category 4 has no parent while category 1 is under 9, so they are not siblings.
    EXPECT_EQ(planCategorySiblingMove(categories, false, 1, 4), std::nullopt);
    std::vector<Category> repeated = categories;
    // Id 2 now occurs twice. The call that gave a plan above is refused, because the sibling list
    // is no longer unambiguous.
    repeated.push_back(test::category(2, QStringLiteral("again"), 9));
    EXPECT_EQ(planCategorySiblingMove(repeated, true, 1, 3), std::nullopt);
}

} // namespace
} // namespace orvel
