#pragma once

#include "application/tasks/task_reorder_planner.h"
#include "features/tasks/tree/task_tree_build.h"

#include <QString>
#include <optional>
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
    using Group = std::vector<const Task *>;
    // A task's group and its place in it, by the task's index in the build's list; -1 until its
    // group is gathered, or when the group leaves it out.
    struct Place {
        int group = -1;
        int index = -1;
    };
    // The group of siblings of `task` (one of the build's list) and its place in it, if it has
    // one; the pointer holds until the next group is gathered.
    std::pair<const Group *, std::size_t> _placeOf(const Task &task, int sectionIndex) const;
    int _gather(std::vector<int> &groups, std::size_t key, const Task &task, int sectionIndex,
                std::vector<Place> &places) const;

    const TaskTreeBuild &_build;
    mutable std::vector<Group> _groups;
    mutable std::vector<int> _rootGroups;  // by section
    mutable std::vector<int> _childGroups; // by the first sibling's index, twice: plain, prioritized
    mutable std::vector<Place> _rootPlaces;
    mutable std::vector<Place> _childPlaces;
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

// What a screen reader says of a reorder handle: what it orders, and how to move it.
struct TaskReorderHandleSemantics {
    QString label;
    QString hint;
};
TaskReorderHandleSemantics taskHandleSemantics(const Task &task);
TaskReorderHandleSemantics groupHandleSemantics(const QString &groupLabel);

} // namespace orvel
