#pragma once

#include "application/tasks/task_visible_section.h"
#include "domain/models/category.h"
#include "domain/models/task.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// A drag on the tasks page, ready for TaskCommands::reorder: the whole sibling group in
// the order the screen saw it and in the new order.
struct TaskReorderPlan {
    std::optional<qint64> parentId;
    std::vector<qint64> expectedOrder;
    std::vector<qint64> newOrder;
    bool operator==(const TaskReorderPlan &other) const = default;
};

// A category moved in front of `beforeId` among the children of `parentId` (the end when
// there is no `beforeId`).
struct CategorySiblingMove {
    qint64 id;
    std::optional<qint64> parentId;
    std::optional<qint64> beforeId;
    bool operator==(const CategorySiblingMove &other) const = default;
};

// The plan for dropping `dragged` on `target`, or nothing when the drop changes nothing or
// is not allowed. `roots` are the page's roots without parent or routine that are not
// archived; a task moves only among the visible siblings of its own lane (its prioritised
// flag), the others keep their places.
std::optional<TaskReorderPlan> planTaskDropReorder(const std::vector<Task> &roots,
                                                   const std::map<qint64, std::vector<Task>> &childrenByParent,
                                                   const std::vector<TaskVisibleSection> &visibleSections,
                                                   const Task &dragged, int draggedSectionIndex, const Task &target,
                                                   int targetSectionIndex, const std::set<qint64> &visibleTaskIds);

// The same for indexes into the visible siblings, with all candidate siblings given.
std::optional<TaskReorderPlan> planTaskSiblingReorder(const std::vector<Task> &candidates, int targetIndex,
                                                      int draggedIndex, std::optional<qint64> parentId,
                                                      const std::vector<Task> &visibleSiblings);

// A sorted copy in the store's manual order: sort key, tasks with a sync id first, sync
// id, creation time, id.
std::vector<Task> canonicalManualRootTaskOrder(const std::vector<Task> &tasks);

// The move of a category dropped on another (after it with `insertAfter`), or nothing
// when the order would not change or the drop is not allowed.
std::optional<CategorySiblingMove> planCategorySiblingMove(const std::vector<Category> &categories, bool insertAfter,
                                                           qint64 movedId, qint64 targetId);

} // namespace orvel
