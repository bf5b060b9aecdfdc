#pragma once

#include "application/tasks/task_reorder_planner.h"
#include "features/tasks/task_tree_build.h"

#include <QString>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvel {

// What a task row carries into a drag, and what a row offers as a drop target.
struct TaskReorderDragData {
    Task task;
    int sectionIndex = 0;

    // Both tasks are real, outside routines, equally prioritised, of one parent, and for
    // top-level tasks of one section.
    bool canDropOn(const TaskReorderDragData &other) const;
};

// A task row's part in manual ordering for one build: whether it has a handle and drop target,
// and the siblings the arrow keys move it to.
struct TaskRowReorder {
    bool reorderable = false;
    std::optional<Task> moveUpTarget{};
    std::optional<Task> moveDownTarget{};
};
TaskRowReorder taskRowReorder(const TaskTreeBuild &build, const Task &task, int sectionIndex);

// `taskRowReorder` for every row of a long list: each group of siblings is gathered once, on
// first use, instead of once per row. Holds `build` by reference; one thread.
class TaskRowReorderIndex {
public:
    explicit TaskRowReorderIndex(const TaskTreeBuild &build);
    TaskRowReorder of(const Task &task, int sectionIndex) const;
    // `of(...).reorderable`, without copying the neighbours.
    bool isReorderable(const Task &task, int sectionIndex) const;

private:
    struct Group {
        std::vector<const Task *> siblings;
        std::unordered_map<qint64, std::size_t> positions;
    };
    // The task's group of siblings and its place in it, if it has one.
    std::pair<const Group *, std::size_t> _placeOf(const Task &task, int sectionIndex) const;

    const TaskTreeBuild &_build;
    mutable std::unordered_map<int, Group> _rootGroups;     // by section
    mutable std::unordered_map<qint64, Group> _childGroups; // by parent id and prioritized flag
};

// The plan of dropping `dragged` on `target` (a move by arrow key is a drop on the neighbour).
std::optional<TaskReorderPlan> planTaskRowDrop(const TaskTreeBuild &build, const TaskReorderDragData &dragged,
                                               const TaskReorderDragData &target);

// What a category section's header carries into a drag.
struct TaskGroupReorderDragData {
    qint64 categoryId = 0;
    std::optional<qint64> parentId{};
    QString label{};
    bool operator==(const TaskGroupReorderDragData &) const = default;
};

// A section header's part in manual ordering: its payload (sections with a category), whether
// the group can move, and the sections (indexes into the build's sections) it moves to.
struct TaskSectionReorder {
    std::optional<TaskGroupReorderDragData> payload{};
    bool canMove = false;
    std::optional<int> previousSection{};
    std::optional<int> nextSection{};
};
TaskSectionReorder taskSectionReorder(const TaskTreeBuild &build, int sectionIndex);

// The move of dropping one category group on another of the same parent.
std::optional<CategorySiblingMove> planTaskGroupDrop(const std::vector<Category> &categories,
                                                     const TaskTreeBuild &build,
                                                     const TaskGroupReorderDragData &dropped,
                                                     const TaskGroupReorderDragData &target);

// "Bu görev grubunu sona ertele": the section's category behind all its siblings, or nothing
// when grouping is off, the category has no id or it is already last.
std::optional<CategorySiblingMove> planCategoryDefer(const std::vector<Category> &categories, bool groupByCategory,
                                                     const TaskCategorySection &section);

// The header's label: its own, else its category's name, else "Kategorisiz".
QString taskSectionLabel(const TaskCategorySection &section);

} // namespace orvel
