/*
 * Turns a drag and drop into a plan for a new sibling order, without storing anything itself. A
 * task drop is first checked and narrowed to its candidates and visible siblings, then passed on
 * as indexes to the sibling planner, which permutes one lane inside the whole group. Category
 * moves are planned separately and expressed as the sibling to stand before. An empty result
 * stands both for a refused drop and for one that changes nothing.
 */
#include "application/tasks/task_reorder_planner.h"

#include "core/utils/total_order.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace orvel {
namespace {

// The ids of tasks that all sit under `parentId`, each once; nothing otherwise.
std::optional<std::vector<qint64>> validatedSiblingIds(const std::vector<Task> &tasks, std::optional<qint64> parentId)
{
    std::vector<qint64> ids;
    std::unordered_set<qint64> seen;
    for (const Task &task : tasks) {
        // One bad entry (no id, an id below 1, another parent or a duplicate) rejects the whole
        // list instead of being skipped, so a plan never covers part of a group.
        if (!task.id() || *task.id() < 1 || task.parentId() != parentId || !seen.insert(*task.id()).second)
            return std::nullopt;
        ids.push_back(*task.id());
    }
    return ids;
}

bool isArchived(const Task &task) { return task.status() == TaskStatus::archived; }

std::vector<Task> withoutArchived(const std::vector<Task> &tasks)
{
    std::vector<Task> kept;
    std::copy_if(tasks.begin(), tasks.end(), std::back_inserter(kept), [](const Task &t) { return !isArchived(t); });
    return kept;
}

std::optional<int> indexOf(const std::vector<qint64> &ids, qint64 id)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return std::nullopt;
    return int(found - ids.begin());
}

bool hasSyncId(const Task &task) { return task.syncId() && !task.syncId()->isEmpty(); }

} // namespace

std::vector<Task> canonicalManualRootTaskOrder(const std::vector<Task> &tasks)
{
    std::vector<Task> sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Task &a, const Task &b) {
        if (const int bySortOrder = compareTotalOrder(a.sortOrder(), b.sortOrder()))
            return bySortOrder < 0;
        // An empty sync id counts as none here, the same as a missing one.
        if (hasSyncId(a) != hasSyncId(b))
            return hasSyncId(a);
        // Two tasks without a sync id both compare as empty strings and fall through to the
        // creation time.
        const QString syncA = a.syncId().value_or(QString());
        const QString syncB = b.syncId().value_or(QString());
        if (syncA != syncB)
            return syncA < syncB;
        if (const int byCreation = a.createdAt().compareTo(b.createdAt()))
            return byCreation < 0;
        return a.id().value_or(0) < b.id().value_or(0);
    });
    return sorted;
}

std::optional<TaskReorderPlan> planTaskDropReorder(const std::vector<Task> &roots,
                                                   const std::map<qint64, std::vector<Task>> &childrenByParent,
                                                   const std::vector<TaskVisibleSection> &visibleSections,
                                                   const Task &dragged, int draggedSectionIndex, const Task &target,
                                                   int targetSectionIndex, const std::set<qint64> &visibleTaskIds)
{
    if (!dragged.id() || !target.id() || *dragged.id() < 1 || *target.id() < 1 || *dragged.id() == *target.id())
        return std::nullopt;
    if (dragged.routineId() || target.routineId() || dragged.parentId() != target.parentId())
        return std::nullopt;
    const std::optional<qint64> parentId = dragged.parentId();
    // Roots must stay within one section, and the index is checked here because it is used on the
    // section list below. Subtasks ignore the section indexes.
    if (!parentId
        && (draggedSectionIndex != targetSectionIndex || draggedSectionIndex < 0
            || std::size_t(draggedSectionIndex) >= visibleSections.size()))
        return std::nullopt;

    std::vector<Task> candidates;
    std::vector<Task> visible;
    if (!parentId) {
        // Candidates are the roots of every section while only this section's roots can move, so
        // the plan still spells out the full root order.
        candidates = withoutArchived(roots);
        for (const Task &root : visibleSections[std::size_t(draggedSectionIndex)].roots) {
            if (!root.routineId() && !isArchived(root))
                visible.push_back(root);
        }
    } else {
        // An unknown parent leaves both lists empty, which ends at the size check below.
        const auto children = childrenByParent.find(*parentId);
        if (children != childrenByParent.end())
            candidates = withoutArchived(children->second);
        for (const Task &child : candidates) {
            if (!child.routineId() && child.id() && visibleTaskIds.count(*child.id()))
                visible.push_back(child);
        }
    }

    // The indexes passed on count positions in this filtered list, not in the section or the child
    // list it came from.
    const auto visibleIds = validatedSiblingIds(visible, parentId);
    if (!visibleIds || visibleIds->size() < 2)
        return std::nullopt;
    const auto draggedIndex = indexOf(*visibleIds, *dragged.id());
    const auto targetIndex = indexOf(*visibleIds, *target.id());
    if (!draggedIndex || !targetIndex)
        return std::nullopt;
    return planTaskSiblingReorder(candidates, *targetIndex, *draggedIndex, parentId, visible);
}

std::optional<TaskReorderPlan> planTaskSiblingReorder(const std::vector<Task> &candidates, int targetIndex,
                                                      int draggedIndex, std::optional<qint64> parentId,
                                                      const std::vector<Task> &visibleSiblings)
{
    const int count = int(visibleSiblings.size());
    if (count < 2 || targetIndex < 0 || draggedIndex < 0 || targetIndex >= count || draggedIndex >= count
        || targetIndex == draggedIndex)
        return std::nullopt;
    const auto visibleIds = validatedSiblingIds(visibleSiblings, parentId);
    // The expected order is the canonical order of all candidates, hidden ones included, not the
    // order on screen.
    const auto expected = validatedSiblingIds(canonicalManualRootTaskOrder(candidates), parentId);
    if (!visibleIds || !expected)
        return std::nullopt;
    // Each visible sibling needs a place in the expected order, otherwise its lane would have more
    // tasks than slots.
    for (qint64 id : *visibleIds) {
        if (!indexOf(*expected, id))
            return std::nullopt;
    }
    const Task &dragged = visibleSiblings[std::size_t(draggedIndex)];
    const Task &target = visibleSiblings[std::size_t(targetIndex)];
    // Prioritised and other tasks form separate lanes, and a drop across them is refused.
    if (dragged.isPrioritized() != target.isPrioritized())
        return std::nullopt;

    std::vector<qint64> lane;
    for (const Task &task : visibleSiblings) {
        if (task.isPrioritized() == dragged.isPrioritized())
            lane.push_back(*task.id());
    }
    // Both lookups succeed because the two tasks share the flag the lane was filtered by.
    const int from = *indexOf(lane, *dragged.id());
    const int to = *indexOf(lane, *target.id());
    lane.erase(lane.begin() + from);
    // The target's index is taken before the removal, so the direction decides the side. In lane
    // 1, 2, 3, 4, dropping 1 on 3 gives 2, 3, 1, 4 (after the target), while dropping 4 on 2 gives
    // 1, 4, 2, 3 (before it).
    lane.insert(lane.begin() + to, *dragged.id());

    const std::unordered_set<qint64> laneIds(lane.begin(), lane.end());
    std::vector<qint64> newOrder;
    newOrder.reserve(expected->size());
    std::size_t placed = 0;
    // Lane tasks refill the slots the lane already held, and all other ids stay put. With expected
    // order 1, 9, 2, 3 and lane 2, 3, 1 the result is 2, 9, 3, 1.
    for (qint64 id : *expected)
        newOrder.push_back(laneIds.count(id) ? lane[placed++] : id);
    if (placed != lane.size() || newOrder == *expected)
        return std::nullopt;
    return TaskReorderPlan{parentId, *expected, newOrder};
}

std::optional<CategorySiblingMove> planCategorySiblingMove(const std::vector<Category> &categories, bool insertAfter,
                                                           qint64 movedId, qint64 targetId)
{
    std::map<qint64, const Category *> byId;
    for (const Category &category : categories) {
        if (category.isDeleted())
            continue;
        // Deleted categories are skipped before this check, so only a live one with a missing,
        // invalid or repeated id rejects the move. The map keeps pointers into the caller's
        // vector.
        if (!category.id() || *category.id() < 1 || !byId.emplace(*category.id(), &category).second)
            return std::nullopt;
    }
    const auto moved = byId.find(movedId);
    const auto target = byId.find(targetId);
    if (moved == byId.end() || target == byId.end() || movedId == targetId
        || moved->second->parentId() != target->second->parentId())
        return std::nullopt;
    const std::optional<qint64> parentId = moved->second->parentId();

    std::vector<const Category *> siblings;
    for (const auto &[id, category] : byId) {
        if (category->parentId() == parentId)
            siblings.push_back(category);
    }
    std::stable_sort(siblings.begin(), siblings.end(), [](const Category *a, const Category *b) {
        if (const int bySortOrder = compareTotalOrder(a->sortOrder(), b->sortOrder()))
            return bySortOrder < 0;
        return *a->id() < *b->id();
    });
    std::vector<qint64> order;
    for (const Category *category : siblings)
        order.push_back(*category->id());

    std::vector<qint64> moving = order;
    moving.erase(std::find(moving.begin(), moving.end(), movedId));
    // The position is looked up after the moved id is taken out, so it needs no correction for
    // direction. For order 1, 2, 3, moving 1 after 3 searches 2, 3 and gives position 2, the end,
    // so there is no following id; moving 1 before 3 gives position 1 and following id 3.
    const std::size_t position = std::size_t(*indexOf(moving, targetId)) + (insertAfter ? 1 : 0);
    // Must be read before the insertion, which would put the moved id itself at this position.
    const std::optional<qint64> beforeId = position < moving.size() ? std::optional(moving[position]) : std::nullopt;
    moving.insert(moving.begin() + std::ptrdiff_t(position), movedId);
    // Dropping 1 before 2 in 1, 2, 3 rebuilds the same order, so no move is returned.
    if (moving == order)
        return std::nullopt;
    return CategorySiblingMove{movedId, parentId, beforeId};
}

} // namespace orvel
