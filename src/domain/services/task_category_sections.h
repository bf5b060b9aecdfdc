#pragma once

#include "domain/models/category.h"
#include "domain/models/task.h"
#include "domain/models/task_category_section.h"
#include "domain/models/task_sort_mode.h"

#include <set>
#include <vector>

namespace orvel {

// The tasks page's sections of visible root tasks: "Öncelikli görevler" first; then
// either one "Görevler" section or, grouped, one section per category of the tree (an
// ancestor of a category with visible tasks stays, empty), the tasks without category
// and "Rutin görevleri". `orderedTasks` are in tree order for the mode already.
std::vector<TaskCategorySection> buildTaskWorkspaceSections(const std::vector<Category> &categories,
                                                            bool groupByCategory, const std::vector<Task> &orderedTasks,
                                                            TaskSortMode mode, const std::set<qint64> &visibleIds);

// One section per category that holds roots in its subtree, depth first by sort
// order, then the roots without category.
std::vector<TaskCategorySection> buildTaskCategorySections(const std::vector<Category> &categories,
                                                           const std::vector<Task> &tasks);

// The ids and all their ancestors, each once, in discovery order.
std::vector<qint64> taskCategoryIdsWithAncestors(const std::vector<Category> &categories,
                                                 const std::vector<qint64> &categoryIds);

} // namespace orvel
