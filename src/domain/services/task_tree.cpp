/*
 * Orders tasks as a forest, picks one root per tree and collects subtrees, from lists whose parent
 * links may dangle, repeat or run in circles. The work is done on pointers and positions into the
 * caller's list; the overloads over whole tasks wrap it and copy the tasks at the end. One sibling
 * comparison serves both the flat and the tree order. Picking roots drops archived tasks first,
 * then joins the rest along their parent links and chooses a representative for each joined set.
 */
#include "domain/services/task_tree.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Compares calendar days only, so 09:00 and 17:00 on one day give 0 and the next criterion
// decides.
int compareDays(const Instant &a, const Instant &b)
{
    const QDate left = a.date();
    const QDate right = b.date();
    return left < right ? -1 : (right < left ? 1 : 0);
}

// The planned date wins; the routine date counts only for a task that has no planned date.
const std::optional<Instant> &datedBy(const Task &task)
{
    return task.plannedDate() ? task.plannedDate() : task.routineDate();
}

// Negative puts `a` first. Each criterion is reached only when those before it tie, so the order
// of the blocks is the order of importance.
int compareSiblings(const Task &a, const Task &b, bool byPlannedDate, bool sortByCreatedAt)
{
    if (a.isPrioritized() != b.isPrioritized())
        return a.isPrioritized() ? -1 : 1;
    // Creation order takes precedence: when both flags are set, planned dates are not looked at.
    // The operands are swapped here to put the newest first, while the tie-break further down puts
    // the oldest first.
    if (sortByCreatedAt) {
        if (const int newestFirst = b.createdAt().compareTo(a.createdAt()))
            return newestFirst;
    } else if (byPlannedDate) {
        const std::optional<Instant> &left = datedBy(a);
        const std::optional<Instant> &right = datedBy(b);
        // A dated task goes before an undated one; two undated tasks fall through to the sort
        // order.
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
    // A missing id counts as 0, so among otherwise equal tasks it comes before id 1.
    const qint64 leftId = a.id().value_or(0);
    const qint64 rightId = b.id().value_or(0);
    return leftId < rightId ? -1 : (leftId > rightId ? 1 : 0);
}

// The sort is stable, so tasks that tie on every criterion keep their list order.
void sortSiblings(std::vector<const Task *> &tasks, bool byPlannedDate, bool sortByCreatedAt)
{
    std::stable_sort(tasks.begin(), tasks.end(), [&](const Task *a, const Task *b) {
        return compareSiblings(*a, *b, byPlannedDate, sortByCreatedAt) < 0;
    });
}

// The pointers lead into `tasks`, which must stay alive and unresized while they are used.
std::vector<const Task *> treeTaskPointers(const std::vector<Task> &tasks)
{
    std::vector<const Task *> pointers;
    pointers.reserve(tasks.size());
    for (const Task &task : tasks)
        pointers.push_back(&task);
    return pointers;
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
    // Each position starts as its own parent, which is how `find` recognizes a root.
    explicit PositionSets(std::size_t size) : _parent(size) { std::iota(_parent.begin(), _parent.end(), 0); }

    // The first loop finds the root, the second links every position on the way directly to it.
    // With parents 1, 2, 2, find(0) returns 2 and leaves the parents as 2, 2, 2.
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

// The vector is taken by value, so the caller's own order stays as it was.
std::vector<const Task *> orderTaskSiblings(std::vector<const Task *> tasks, bool byPlannedDate, bool sortByCreatedAt)
{
    sortSiblings(tasks, byPlannedDate, sortByCreatedAt);
    return tasks;
}

std::vector<Task> orderTaskSiblings(const std::vector<Task> &tasks, bool byPlannedDate, bool sortByCreatedAt)
{
    return copied(orderTaskSiblings(treeTaskPointers(tasks), byPlannedDate, sortByCreatedAt));
}

// Resolves keys and parents, sorts the roots, gathers and sorts the children of each key, then
// walks the branches. The result can be shorter than the input, since only one of the tasks that
// repeat an id is placed.
std::vector<const Task *> orderTaskTree(const std::vector<const Task *> &tasks, bool sortByCreatedAt,
                                        bool rootsByPlannedDate, bool childrenByPlannedDate)
{
    // Everything by place in `tasks`. A task's placement key is its id, held by the first place
    // with that id (a task without id stands for itself); a parent id names that place too.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    const std::size_t count = tasks.size();
    std::unordered_map<qint64, std::size_t> firstPlace;
    firstPlace.reserve(count);
    std::vector<std::size_t> keyOf(count);
    // try_emplace leaves an existing entry alone, so ids 5, 7, 5 give the keys 0, 1, 0.
    for (std::size_t place = 0; place < count; ++place)
        keyOf[place] = tasks[place]->id() ? firstPlace.try_emplace(*tasks[place]->id(), place).first->second : place;
    // A parent id that no task in the list has stays `none`, which makes the task a root. A task
    // that names itself as parent gets its own key here and is therefore not a root.
    std::vector<std::size_t> parentKey(count, none);
    for (std::size_t place = 0; place < count; ++place) {
        if (const std::optional<qint64> &parent = tasks[place]->parentId()) {
            if (const auto found = firstPlace.find(*parent); found != firstPlace.end())
                parentKey[place] = found->second;
        }
    }
    const auto sortPlaces = [&](std::vector<std::size_t>::iterator first, std::vector<std::size_t>::iterator last,
                                bool byPlannedDate) {
        const auto before = [&](std::size_t a, std::size_t b) {
            return compareSiblings(*tasks[a], *tasks[b], byPlannedDate, sortByCreatedAt) < 0;
        };
        // Both ways of sorting are stable, so the limit of 16 changes the speed and not the order.
        if (last - first > 16) {
            std::stable_sort(first, last, before);
            return;
        }
        // Most groups of siblings are small: a stable insertion sort needs no buffer.
        for (auto next = first; next != last; ++next)
            for (auto at = next; at != first && before(*at, *(at - 1)); --at)
                std::iter_swap(at, at - 1);
    };

    std::vector<std::size_t> roots;
    for (std::size_t place = 0; place < count; ++place) {
        if (parentKey[place] == none)
            roots.push_back(place);
    }
    sortPlaces(roots.begin(), roots.end(), rootsByPlannedDate);

    // The children of each key, in list order, then ordered as siblings once.
    std::vector<std::size_t> childStart(count + 1, 0);
    // Counts are stored one slot to the right, so that the running sum makes childStart[key] the
    // start and childStart[key + 1] the end of a key's children. Parent keys none, 0, 0, 1 give
    // the counts 0, 2, 1, 0, 0 and the sums 0, 2, 3, 3, 3.
    for (std::size_t place = 0; place < count; ++place) {
        if (parentKey[place] != none)
            ++childStart[parentKey[place] + 1];
    }
    for (std::size_t key = 0; key < count; ++key)
        childStart[key + 1] += childStart[key];
    std::vector<std::size_t> children(childStart[count]);
    // The next free index for each key. It is a copy because childStart must keep the range starts
    // for the sort and the walk below.
    std::vector<std::size_t> filled(childStart.begin(), childStart.end() - 1);
    for (std::size_t place = 0; place < count; ++place) {
        if (parentKey[place] != none)
            children[filled[parentKey[place]]++] = place;
    }
    for (std::size_t key = 0; key < count; ++key) {
        if (childStart[key + 1] - childStart[key] > 1)
            sortPlaces(children.begin() + std::ptrdiff_t(childStart[key]),
                       children.begin() + std::ptrdiff_t(childStart[key + 1]), childrenByPlannedDate);
    }

    // Marked by key rather than by place, so that all tasks with one id share a single mark.
    std::vector<char> placed(count, 0);
    std::vector<const Task *> order;
    order.reserve(count);
    std::vector<std::size_t> pending;
    const auto placeBranch = [&](std::size_t branch) {
        // Depth first, parent before children, without recursion: deep chains are legal.
        pending.push_back(branch);
        while (!pending.empty()) {
            const std::size_t place = pending.back();
            pending.pop_back();
            const std::size_t key = keyOf[place];
            // Ends cycles and drops repeated ids. The copy reached first is the one placed, which
            // after sorting need not be the first in the list; the children hang on the key and
            // follow whichever copy that is.
            if (placed[key])
                continue;
            placed[key] = 1;
            order.push_back(tasks[place]);
            // No parent id can name a task without an id, so it has no children to add.
            if (!tasks[place]->id())
                continue;
            // Pushed in reverse because the stack gives back the last one first: children 3 and 8
            // go in as 8, 3, and 3 comes out with its whole subtree before 8.
            pending.insert(pending.end(), std::make_reverse_iterator(children.begin() + std::ptrdiff_t(childStart[key + 1])),
                           std::make_reverse_iterator(children.begin() + std::ptrdiff_t(childStart[key])));
        }
    };
    for (const std::size_t root : roots)
        placeBranch(root);
    // Members of parent cycles are reached only here; the first in list order acts as a root.
    for (std::size_t place = 0; place < count; ++place)
        placeBranch(place);
    return order;
}

std::vector<Task> orderTaskTree(const std::vector<Task> &tasks, bool sortByCreatedAt, bool rootsByPlannedDate,
                                bool childrenByPlannedDate)
{
    return copied(orderTaskTree(treeTaskPointers(tasks), sortByCreatedAt, rootsByPlannedDate, childrenByPlannedDate));
}

std::vector<const Task *> orderTaskTreeByMode(const std::vector<const Task *> &tasks, TaskSortMode mode)
{
    // A mode that is neither plannedDate nor createdAt sets no flag, which leaves priority and
    // then the sort order to decide.
    const bool byPlannedDate = mode == TaskSortMode::plannedDate;
    return orderTaskTree(tasks, mode == TaskSortMode::createdAt, byPlannedDate, byPlannedDate);
}

std::vector<Task> orderTaskTreeByMode(const std::vector<Task> &tasks, TaskSortMode mode)
{
    return copied(orderTaskTreeByMode(treeTaskPointers(tasks), mode));
}

namespace {

// Positions, within the tasks that are not archived, of the roots taskTreeRoots returns.
std::vector<std::size_t> taskRootRepresentativeIndexes(const std::vector<const Task *> &tasks)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::unordered_map<qint64, std::size_t> firstPosition;
    firstPosition.reserve(tasks.size());
    // Only the first task with an id can be named as a parent. Later copies are not joined to it
    // by their id, so two copies without parent or children count as two trees.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i]->id())
            firstPosition.try_emplace(*tasks[i]->id(), i);
    }
    std::vector<std::size_t> parentPosition(tasks.size(), none);
    PositionSets sets(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!tasks[i]->parentId())
            continue;
        if (const auto found = firstPosition.find(*tasks[i]->parentId()); found != firstPosition.end()) {
            parentPosition[i] = found->second;
            sets.unite(i, found->second);
        }
    }

    // Groups in the order of their smallest position. Each keeps its best member without a
    // parent and, for a cycle that has none (possibly with subtrees hanging off it), its best
    // member of all; members come in ascending position, so ties go to the earlier one.
    std::vector<std::size_t> groupOfSet(tasks.size(), none);
    std::vector<std::size_t> bestRoot;
    std::vector<std::size_t> bestMember;
    const auto better = [&](std::size_t candidate, std::size_t best) {
        return best == none || representsBefore(*tasks[candidate], candidate, *tasks[best], best);
    };
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // A reference into groupOfSet, so that the number given to a new group is stored for the
        // later members of the same set.
        std::size_t &group = groupOfSet[sets.find(i)];
        if (group == none) {
            group = bestRoot.size();
            bestRoot.push_back(none);
            bestMember.push_back(none);
        }
        if (better(i, bestMember[group]))
            bestMember[group] = i;
        // Having no parent position covers both a task without a parent id and one whose parent is
        // not among `tasks`.
        if (parentPosition[i] == none && better(i, bestRoot[group]))
            bestRoot[group] = i;
    }

    std::vector<std::size_t> representatives;
    representatives.reserve(bestRoot.size());
    // For tasks 4 and 9 that name each other as parent, bestRoot stays `none` and bestMember, the
    // task with id 4, stands for the tree.
    for (std::size_t group = 0; group < bestRoot.size(); ++group)
        representatives.push_back(bestRoot[group] != none ? bestRoot[group] : bestMember[group]);
    return representatives;
}

} // namespace

std::vector<std::size_t> taskTreeRootPositions(const std::vector<const Task *> &tasks)
{
    // Archived tasks go before any link is resolved, so the child of an archived task becomes a
    // root of its own.
    std::vector<const Task *> live;
    std::vector<std::size_t> livePositions;
    live.reserve(tasks.size());
    livePositions.reserve(tasks.size());
    for (std::size_t position = 0; position < tasks.size(); ++position) {
        if (tasks[position]->status() != TaskStatus::archived) {
            live.push_back(tasks[position]);
            livePositions.push_back(position);
        }
    }
    std::vector<std::size_t> roots;
    // The indexes returned count within `live` and must be mapped back. With place 1 of three
    // archived, livePositions is 0, 2, and live index 1 means place 2.
    for (const std::size_t position : taskRootRepresentativeIndexes(live))
        roots.push_back(livePositions[position]);
    return roots;
}

std::vector<const Task *> taskTreeRoots(const std::vector<const Task *> &tasks)
{
    std::vector<const Task *> roots;
    for (const std::size_t position : taskTreeRootPositions(tasks))
        roots.push_back(tasks[position]);
    return roots;
}

std::vector<Task> taskTreeRoots(const std::vector<Task> &tasks) { return copied(taskTreeRoots(treeTaskPointers(tasks))); }

TaskRootCounts countTaskRoots(const std::vector<Task> &tasks, const std::set<qint64> &ids)
{
    TaskRootCounts counts;
    // Roots are found over the whole list before `ids` is applied, so a subtask in `ids` is not
    // counted even when its root is not in there.
    for (const Task &root : taskTreeRoots(tasks)) {
        if (!root.id() || !ids.contains(*root.id()))
            continue;
        // Archived tasks are never roots, so open means any status other than completed and
        // archived.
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
    // The starting id is in the result even when no task in the list has it.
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
            // The insert succeeds once per id, which keeps repeats out and ends the walk on a
            // cycle. The child added last is expanded first: if 1 has 2 and 3, 2 has 4 and 3 has
            // 5, the result is 1, 2, 3, 5, 4.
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
    // The current task is asked first, so its title wins over the one in `names` or the list. A
    // task without an id compares unequal to every id.
    if (currentTask && currentTask->id() == id)
        return currentTask->title();
    if (const auto found = names.find(id); found != names.end())
        return found->second;
    // A linear search, reached only when `names` has no entry for the id; the first match gives
    // the title.
    for (const Task &task : tasks) {
        if (task.id() == id)
            return task.title();
    }
    return u"Alt görev"_s;
}

} // namespace orvel
