#pragma once

#include "domain/models/category.h"
#include "domain/models/task.h"
#include "domain/models/task_category_section.h"
#include "domain/models/task_sort_mode.h"

#include <functional>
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

// The work of `buildTaskWorkspaceSections` that does not depend on which tasks are visible,
// done once for a list that is shown under many searches and switches. It keeps places in the
// ordered list, not tasks, so it also serves a reloaded list whose tasks differ only in what
// sections do not read (their order, parents, archiving, categories, routines and flags stay).
class TaskWorkspaceSectionPlan {
public:
    TaskWorkspaceSectionPlan(std::vector<Category> categories, bool groupByCategory,
                             const std::vector<const Task *> &orderedTasks, TaskSortMode mode);

    // The sections of the visible roots of `orderedTasks`, in the order `buildTaskWorkspaceSections`
    // gives them, pointing into it.
    std::vector<TaskCategorySectionRoots> sections(const std::vector<const Task *> &orderedTasks,
                                                   const std::function<bool(const Task &)> &isVisible) const;
    // The places of `taskTreeRoots(orderedTasks)`, worked out on the way.
    const std::vector<std::size_t> &roots() const { return _roots; }

private:
    struct Section {
        TaskCategorySection section{};
        std::vector<std::size_t> roots{};
    };

    std::vector<Category> _categories;
    bool _groupByCategory;
    std::vector<std::size_t> _roots;
    std::vector<std::size_t> _prioritized; // the prioritized roots, in sibling order for the mode
    std::vector<std::size_t> _others;      // the other roots, in tree order
    std::vector<Section> _categorySections; // of the tasks without routine, unfiltered
};

// One section per category that holds roots in its subtree, depth first by sort
// order, then the roots without category.
std::vector<TaskCategorySection> buildTaskCategorySections(const std::vector<Category> &categories,
                                                           const std::vector<Task> &tasks);

// The ids and all their ancestors, each once, in discovery order.
std::vector<qint64> taskCategoryIdsWithAncestors(const std::vector<Category> &categories,
                                                 const std::vector<qint64> &categoryIds);

} // namespace orvel
