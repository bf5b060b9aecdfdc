/*
 * Derives the roots, descendant counts and descendant ids of a flat task list from the parent ids
 * alone. Both descendant functions first index the children by parent id, then walk that index:
 * one recursively with stored results, the other with an explicit stack. The index points into the
 * caller's vector, so it must not outlive the call that built it.
 */
#include "features/tasks/trash/task_trash_list.h"

#include <functional>

namespace orvel {
namespace {

// The children of each parent id, in list order.
std::map<qint64, std::vector<const Task *>> taskTrashChildren(const std::vector<Task> &tasks)
{
    std::map<qint64, std::vector<const Task *>> children;
    for (const Task &task : tasks) {
        if (task.parentId())
            children[*task.parentId()].push_back(&task);
    }
    return children;
}

} // namespace

std::vector<Task> taskTrashRoots(const std::vector<Task> &tasks)
{
    std::set<qint64> ids;
    for (const Task &task : tasks) {
        if (task.id())
            ids.insert(*task.id());
    }
    std::vector<Task> roots;
    for (const Task &task : tasks) {
        // An archived child whose parent was not loaded becomes a root too. A task in a parent
        // cycle does not, because its parent is in the list.
        if (!task.parentId() || !ids.contains(*task.parentId()))
            roots.push_back(task);
    }
    return roots;
}

std::map<qint64, qint64> taskTrashDescendantCounts(const std::vector<Task> &tasks)
{
    const auto children = taskTrashChildren(tasks);
    std::map<qint64, qint64> counts;
    std::set<qint64> onPath;
    // Each finished total is stored, so shared subtrees are walked once. A chain 1 > 2 > 3 stores
    // 3:0, 2:1, 1:2 during the first call, and the later calls for 2 and 3 return at once.
    const std::function<qint64(qint64)> count = [&](qint64 id) -> qint64 {
        if (const auto known = counts.find(id); known != counts.end())
            return known->second;
        if (onPath.contains(id))
            return 0; // a parent cycle: the task is already being counted further up
        onPath.insert(id);
        qint64 total = 0;
        if (const auto found = children.find(id); found != children.end()) {
            for (const Task *child : found->second) {
                if (child->id())
                    total += 1 + count(*child->id());
            }
        }
        onPath.erase(id);
        counts[id] = total;
        return total;
    };
    for (const Task &task : tasks) {
        if (task.id())
            count(*task.id());
    }
    return counts;
}

std::set<qint64> taskTrashDescendantIds(qint64 rootId, const std::vector<Task> &tasks)
{
    const auto children = taskTrashChildren(tasks);
    std::set<qint64> ids;
    std::vector<qint64> open{rootId};
    while (!open.empty()) {
        const qint64 parent = open.back();
        open.pop_back();
        const auto found = children.find(parent);
        if (found == children.end())
            continue;
        for (const Task *child : found->second) {
            // The insert fails for an id already collected, which ends the walk on a cycle.
            if (child->id() && ids.insert(*child->id()).second)
                open.push_back(*child->id());
        }
    }
    return ids;
}

} // namespace orvel
