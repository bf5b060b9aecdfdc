#include "application/tasks/task_workspace_view.h"

#include "core/utils/total_order.h"

#include <algorithm>

namespace orvel {

std::vector<Task> buildTaskWorkspaceView(const std::vector<Task> &routineTasks, const std::vector<Task> &workspaceTasks)
{
    std::vector<Task> view;
    view.reserve(workspaceTasks.size() + routineTasks.size());
    view.insert(view.end(), workspaceTasks.begin(), workspaceTasks.end());
    view.insert(view.end(), routineTasks.begin(), routineTasks.end());
    std::stable_sort(view.begin(), view.end(), [](const Task &a, const Task &b) {
        if (a.isCurrentFocus() != b.isCurrentFocus())
            return a.isCurrentFocus();
        if (const int bySortOrder = compareTotalOrder(a.sortOrder(), b.sortOrder()))
            return bySortOrder < 0;
        if (const int byCreation = a.createdAt().compareTo(b.createdAt()))
            return byCreation < 0;
        return a.id().value_or(0) < b.id().value_or(0);
    });
    return view;
}

} // namespace orvel
