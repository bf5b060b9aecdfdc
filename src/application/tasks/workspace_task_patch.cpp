#include "application/tasks/workspace_task_patch.h"

#include <algorithm>

namespace orvel {
namespace {

bool inWorkspace(const Task &task) { return !task.routineId() && task.status() != TaskStatus::archived; }

// The fields of the workspace list's order: the current focus first, then the manual order.
bool samePlace(const Task &a, const Task &b)
{
    return a.isCurrentFocus() == b.isCurrentFocus() && a.hasSortOrder() == b.hasSortOrder()
           && a.sortOrder() == b.sortOrder() && a.syncId() == b.syncId() && a.createdAt() == b.createdAt()
           && a.title() == b.title() && a.description() == b.description();
}

} // namespace

std::optional<std::vector<Task>> patchWorkspaceTask(const std::vector<Task> &loaded, qint64 id,
                                                    const std::optional<Task> &stored)
{
    const bool belongs = stored && inWorkspace(*stored);
    // The copy meets the row on its way: finding it first read every row of a long list once
    // more, and the list is patched twice per write (the loaded list and the view's).
    std::vector<Task> patched;
    patched.reserve(loaded.size());
    bool found = false;
    for (const Task &task : loaded) {
        if (found || task.id() != id) {
            patched.push_back(task);
            continue;
        }
        found = true;
        if (!belongs)
            continue;
        if (!samePlace(task, *stored))
            return std::nullopt;
        patched.push_back(*stored);
    }
    if (!found && belongs)
        return std::nullopt;
    return patched;
}

} // namespace orvel
