#include "application/tasks/task_workspace_view.h"

#include "core/utils/total_order.h"

#include <algorithm>

namespace orvel {

std::vector<Task> buildTaskWorkspaceView(const std::vector<Task> &routineTasks, const std::vector<Task> &workspaceTasks)
{
    // The places are sorted and each task copied once: moving whole records about in the sort
    // costs most of a reload of a long list.
    std::vector<const Task *> order;
    order.reserve(workspaceTasks.size() + routineTasks.size());
    for (const std::vector<Task> *tasks : {&workspaceTasks, &routineTasks})
        for (const Task &task : *tasks)
            order.push_back(&task);
    std::stable_sort(order.begin(), order.end(), [](const Task *a, const Task *b) {
        if (a->isCurrentFocus() != b->isCurrentFocus())
            return a->isCurrentFocus();
        if (const int bySortOrder = compareTotalOrder(a->sortOrder(), b->sortOrder()))
            return bySortOrder < 0;
        if (const int byCreation = a->createdAt().compareTo(b->createdAt()))
            return byCreation < 0;
        return a->id().value_or(0) < b->id().value_or(0);
    });
    std::vector<Task> view;
    view.reserve(order.size());
    for (const Task *task : order)
        view.push_back(*task);
    return view;
}

} // namespace orvel
