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
    const auto found = std::find_if(loaded.begin(), loaded.end(), [&](const Task &task) { return task.id() == id; });
    const bool belongs = stored && inWorkspace(*stored);
    if (found == loaded.end()) {
        if (belongs)
            return std::nullopt;
        return loaded;
    }
    if (belongs && !samePlace(*found, *stored))
        return std::nullopt;
    std::vector<Task> patched = loaded;
    const auto at = patched.begin() + (found - loaded.begin());
    if (belongs)
        *at = *stored;
    else
        patched.erase(at);
    return patched;
}

} // namespace orvel
