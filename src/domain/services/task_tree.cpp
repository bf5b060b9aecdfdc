#include "domain/services/task_tree.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

int compareDays(const Instant &a, const Instant &b)
{
    const QDate left = a.date();
    const QDate right = b.date();
    return left < right ? -1 : (right < left ? 1 : 0);
}

const std::optional<Instant> &datedBy(const Task &task)
{
    return task.plannedDate() ? task.plannedDate() : task.routineDate();
}

int compareSiblings(const Task &a, const Task &b, bool byPlannedDate, bool sortByCreatedAt)
{
    if (a.isPrioritized() != b.isPrioritized())
        return a.isPrioritized() ? -1 : 1;
    if (sortByCreatedAt) {
        if (const int newestFirst = b.createdAt().compareTo(a.createdAt()))
            return newestFirst;
    } else if (byPlannedDate) {
        const std::optional<Instant> &left = datedBy(a);
        const std::optional<Instant> &right = datedBy(b);
        if (left.has_value() != right.has_value())
            return left ? -1 : 1;
        if (left) {
            if (const int byDay = compareDays(*left, *right))
                return byDay;
        }
    }
    if (a.sortOrder() != b.sortOrder())
        return a.sortOrder() < b.sortOrder() ? -1 : 1;
    if (const int byCreation = a.createdAt().compareTo(b.createdAt()))
        return byCreation;
    const qint64 leftId = a.id().value_or(0);
    const qint64 rightId = b.id().value_or(0);
    return leftId < rightId ? -1 : (leftId > rightId ? 1 : 0);
}

void sortSiblings(std::vector<const Task *> &tasks, bool byPlannedDate, bool sortByCreatedAt)
{
    std::stable_sort(tasks.begin(), tasks.end(), [&](const Task *a, const Task *b) {
        return compareSiblings(*a, *b, byPlannedDate, sortByCreatedAt) < 0;
    });
}

std::vector<Task> copied(const std::vector<const Task *> &tasks)
{
    std::vector<Task> result;
    result.reserve(tasks.size());
    for (const Task *task : tasks)
        result.push_back(*task);
    return result;
}

// Union-find over list positions, with path compression.
class PositionSets {
public:
    explicit PositionSets(std::size_t size) : _parent(size) { std::iota(_parent.begin(), _parent.end(), 0); }

    std::size_t find(std::size_t position)
    {
        std::size_t root = position;
        while (_parent[root] != root)
            root = _parent[root];
        while (_parent[position] != root) {
            const std::size_t next = _parent[position];
            _parent[position] = root;
            position = next;
        }
        return root;
    }

    // The parent's set is linked under the child's.
    void unite(std::size_t child, std::size_t parent)
    {
        const std::size_t childRoot = find(child);
        const std::size_t parentRoot = find(parent);
        if (childRoot != parentRoot)
            _parent[parentRoot] = childRoot;
    }

private:
    std::vector<std::size_t> _parent;
};

// Whether candidate `a` represents its tree rather than `b`: the smaller id, an id
// before none, then the earlier position.
bool representsBefore(const Task &a, std::size_t positionA, const Task &b, std::size_t positionB)
{
    if (a.id().has_value() != b.id().has_value())
        return a.id().has_value();
    if (a.id() && *a.id() != *b.id())
        return *a.id() < *b.id();
    return positionA < positionB;
}

} // namespace

std::vector<Task> orderTaskSiblings(const std::vector<Task> &tasks, bool byPlannedDate, bool sortByCreatedAt)
{
    std::vector<const Task *> order;
    order.reserve(tasks.size());
    for (const Task &task : tasks)
        order.push_back(&task);
    sortSiblings(order, byPlannedDate, sortByCreatedAt);
    return copied(order);
}

std::vector<Task> orderTaskTree(const std::vector<Task> &tasks, bool sortByCreatedAt, bool rootsByPlannedDate,
                                bool childrenByPlannedDate)
{
    std::unordered_map<qint64, std::vector<const Task *>> children;
    std::unordered_set<qint64> ids;
    for (const Task &task : tasks) {
        if (task.parentId())
            children[*task.parentId()].push_back(&task);
        if (task.id())
            ids.insert(*task.id());
    }

    std::vector<const Task *> roots;
    for (const Task &task : tasks) {
        if (!task.parentId() || !ids.contains(*task.parentId()))
            roots.push_back(&task);
    }
    sortSiblings(roots, rootsByPlannedDate, sortByCreatedAt);

    // A task's placement key is its id; a task without id stands for itself.
    std::unordered_set<qint64> placedIds;
    std::unordered_set<const Task *> placedWithoutId;
    std::vector<const Task *> order;
    order.reserve(tasks.size());
    const auto placeBranch = [&](const Task *branch) {
        // Depth first, parent before children, without recursion: deep chains are legal.
        std::vector<const Task *> pending{branch};
        while (!pending.empty()) {
            const Task *task = pending.back();
            pending.pop_back();
            const bool fresh = task->id() ? placedIds.insert(*task->id()).second : placedWithoutId.insert(task).second;
            if (!fresh)
                continue;
            order.push_back(task);
            if (!task->id())
                continue;
            const auto found = children.find(*task->id());
            if (found == children.end())
                continue;
            std::vector<const Task *> siblings = found->second;
            sortSiblings(siblings, childrenByPlannedDate, sortByCreatedAt);
            pending.insert(pending.end(), siblings.rbegin(), siblings.rend());
        }
    };
    for (const Task *root : roots)
        placeBranch(root);
    // Members of parent cycles are reached only here; the first in list order acts as a root.
    for (const Task &task : tasks)
        placeBranch(&task);
    return copied(order);
}

std::vector<Task> orderTaskTreeByMode(const std::vector<Task> &tasks, TaskSortMode mode)
{
    const bool byPlannedDate = mode == TaskSortMode::plannedDate;
    return orderTaskTree(tasks, mode == TaskSortMode::createdAt, byPlannedDate, byPlannedDate);
}

namespace {

// Positions, within the tasks that are not archived, of the roots taskTreeRoots returns.
std::vector<std::size_t> taskRootRepresentativeIndexes(const std::vector<const Task *> &tasks)
{
    std::unordered_map<qint64, std::size_t> firstPosition;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i]->id())
            firstPosition.try_emplace(*tasks[i]->id(), i);
    }
    const auto parentPosition = [&](const Task &task) -> std::optional<std::size_t> {
        if (!task.parentId())
            return std::nullopt;
        const auto found = firstPosition.find(*task.parentId());
        return found == firstPosition.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    };

    PositionSets sets(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (const std::optional<std::size_t> parent = parentPosition(*tasks[i]))
            sets.unite(i, *parent);
    }

    // Groups in the order of their smallest position, each listing its positions ascending.
    std::unordered_map<std::size_t, std::size_t> groupOfRoot;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const auto [entry, inserted] = groupOfRoot.try_emplace(sets.find(i), groups.size());
        if (inserted)
            groups.emplace_back();
        groups[entry->second].push_back(i);
    }

    std::vector<std::size_t> representatives;
    representatives.reserve(groups.size());
    for (const std::vector<std::size_t> &group : groups) {
        std::vector<std::size_t> candidates;
        for (const std::size_t position : group) {
            if (!parentPosition(*tasks[position]))
                candidates.push_back(position);
        }
        if (candidates.empty())
            candidates = group; // a cycle, possibly with subtrees hanging off it
        std::size_t best = candidates.front();
        for (const std::size_t candidate : candidates) {
            if (representsBefore(*tasks[candidate], candidate, *tasks[best], best))
                best = candidate;
        }
        representatives.push_back(best);
    }
    return representatives;
}

} // namespace

std::vector<Task> taskTreeRoots(const std::vector<Task> &tasks)
{
    std::vector<const Task *> live;
    live.reserve(tasks.size());
    for (const Task &task : tasks) {
        if (task.status() != TaskStatus::archived)
            live.push_back(&task);
    }
    std::vector<const Task *> roots;
    for (const std::size_t position : taskRootRepresentativeIndexes(live))
        roots.push_back(live[position]);
    return copied(roots);
}

TaskRootCounts countTaskRoots(const std::vector<Task> &tasks, const std::set<qint64> &ids)
{
    TaskRootCounts counts;
    for (const Task &root : taskTreeRoots(tasks)) {
        if (!root.id() || !ids.contains(*root.id()))
            continue;
        if (root.status() == TaskStatus::completed)
            ++counts.completed;
        else
            ++counts.open;
    }
    return counts;
}

std::vector<qint64> taskTreeIds(qint64 taskId, const std::vector<Task> &tasks)
{
    std::unordered_map<qint64, std::vector<qint64>> children;
    for (const Task &task : tasks) {
        if (task.id() && task.parentId())
            children[*task.parentId()].push_back(*task.id());
    }
    std::vector<qint64> result{taskId};
    std::unordered_set<qint64> seen{taskId};
    std::vector<qint64> stack{taskId};
    while (!stack.empty()) {
        const qint64 id = stack.back();
        stack.pop_back();
        const auto found = children.find(id);
        if (found == children.end())
            continue;
        for (const qint64 child : found->second) {
            if (seen.insert(child).second) {
                result.push_back(child);
                stack.push_back(child);
            }
        }
    }
    return result;
}

QString taskTitleForId(qint64 id, const Task *currentTask, const std::vector<Task> &tasks,
                       const std::map<qint64, QString> &names)
{
    if (currentTask && currentTask->id() == id)
        return currentTask->title();
    if (const auto found = names.find(id); found != names.end())
        return found->second;
    for (const Task &task : tasks) {
        if (task.id() == id)
            return task.title();
    }
    return u"Alt görev"_s;
}

} // namespace orvel
