#pragma once

#include "application/tasks/task_visible_section.h"
#include "domain/models/task.h"
#include "domain/models/task_category_section.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace orvel {

// One row of the tasks page's scrolling list: a section header (no task) or a task at its depth.
struct TaskVisibleRow {
    std::optional<Task> task;
    std::shared_ptr<const TaskCategorySection> section; // shared by every row of the section
    int depth = 0;
    int sectionIndex = 0;
};

// Each section's header, then its roots depth first with their visible children. A task
// is listed once, where it is first reached; parent cycles end the descent.
std::vector<TaskVisibleRow> buildTaskVisibleRows(const std::map<qint64, std::vector<Task>> &childrenByParent,
                                                 const std::vector<TaskVisibleSection> &visibleSections,
                                                 const std::set<qint64> &visibleTaskIds);

// The same rows over pointers into the tasks the sections and the children point to: a header
// row has no task. `childrenOf` gives a task's children in order (those whose parent id is its
// id); a child is listed when `isVisible` says so.
struct TaskVisibleRowRef {
    const Task *task = nullptr;
    int depth = 0;
    int sectionIndex = 0;
};
std::vector<TaskVisibleRowRef>
buildTaskVisibleRows(const std::function<std::span<const Task *const>(const Task &parent)> &childrenOf,
                     const std::vector<TaskCategorySectionRoots> &sections,
                     const std::function<bool(const Task &)> &isVisible);

// The stable key of a section in the list.
QString taskVisibleSectionIdentity(const TaskCategorySection &section);

} // namespace orvel
