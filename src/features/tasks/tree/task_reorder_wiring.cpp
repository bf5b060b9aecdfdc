/*
 * Works out which task rows and section headers may be reordered by hand, which neighbours they
 * can move past, and what a drop or a deferral should change. rowSiblings defines the group a row
 * moves in; the single lookup taskRowReorder and the caching TaskRowReorderIndex both build on it,
 * so they agree. Drops and deferrals are checked and reduced to the relevant siblings here, then
 * handed to the planners, whose result is returned to the caller. An empty result means there is
 * nothing to move.
 */
#include "features/tasks/tree/task_reorder_wiring.h"

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing id counts as 0 and fails, just like zero and negative ids.
bool isRealNonRoutine(const Task &task) { return task.id().value_or(0) > 0 && !task.routineId(); }

// Only archived tasks drop out by status; completed ones still count as siblings.
bool isNonRoutineLive(const Task &task) { return !task.routineId() && task.status() != TaskStatus::archived; }

// The siblings a row moves among, in display order (pointers into the build's list).
std::vector<const Task *> rowSiblings(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    std::vector<const Task *> siblings;
    // A top-level task moves among the roots of its section. An index outside the build gives an
    // empty group, which later reads as not reorderable.
    if (!task.parentId()) {
        if (sectionIndex < 0 || sectionIndex >= int(build.sections.size()))
            return siblings;
        const std::vector<const Task *> &roots = build.sections[sectionIndex].roots;
        siblings.reserve(roots.size());
        for (const Task *root : roots)
            if (isNonRoutineLive(*root))
                siblings.push_back(root);
        return siblings;
    }
    // A task object that belongs to the build finds its siblings directly; a copy has to go
    // through its parent's id.
    const std::span<const Task *const> children =
        build.shape->holds(task) ? build.shape->siblingsOf(task) : build.shape->childrenOfId(*task.parentId());
    // Children move only among visible siblings with an id and the same priority, so a prioritized
    // subtask never gets a plain one as its neighbour.
    for (const Task *child : children)
        if (isNonRoutineLive(*child) && child->isPrioritized() == task.isPrioritized() && child->id() &&
            build.isVisible(*child))
            siblings.push_back(child);
    return siblings;
}

std::vector<Task> reorderTaskCopies(std::span<const Task *const> tasks)
{
    std::vector<Task> copies;
    copies.reserve(tasks.size());
    for (const Task *task : tasks)
        copies.push_back(*task);
    return copies;
}

// Routine tasks and tasks without a positive id are refused before any siblings are looked up.
bool mayReorderTaskRow(const TaskTreeBuild &build, const Task &task)
{
    return build.manualOrderingAllowed && task.id().value_or(0) >= 1 && !task.routineId();
}

// The row at `index` among its siblings moves when it has at least one of them.
TaskRowReorder taskRowReorderAt(const std::vector<const Task *> &siblings, std::size_t index)
{
    TaskRowReorder reorder;
    // A row on its own has nowhere to go. In a group of three, the first row gets only a target
    // below, the middle one both, and the last only one above.
    if (siblings.size() < 2)
        return reorder;
    reorder.reorderable = true;
    if (index > 0)
        reorder.moveUpTarget = *siblings[index - 1];
    if (index + 1 < siblings.size())
        reorder.moveDownTarget = *siblings[index + 1];
    return reorder;
}

// The sections with a category whose category has this parent, as indexes in page order.
std::vector<int> siblingSections(const TaskTreeBuild &build, std::optional<qint64> parentId)
{
    std::vector<int> indexes;
    for (int index = 0; index < int(build.sections.size()); ++index) {
        // Two empty parent ids compare equal, so sections of top-level categories count as
        // siblings of each other.
        const std::optional<Category> &category = build.sections[index].section.category;
        if (category && category->parentId() == parentId)
            indexes.push_back(index);
    }
    return indexes;
}

std::optional<qint64> sectionCategoryId(const TaskTreeBuild &build, int index)
{
    const std::optional<Category> &category = build.sections[index].section.category;
    // Empty both for a section without a category and for a category without an id.
    return category ? category->id() : std::nullopt;
}

} // namespace

bool TaskReorderDragData::canDropOn(const TaskReorderDragData &other) const
{
    if (!isRealNonRoutine(task) || !isRealNonRoutine(other.task))
        return false;
    // Rows trade places only within the same parent and priority.
    if (task.isPrioritized() != other.task.isPrioritized() || task.parentId() != other.task.parentId())
        return false;
    // For subtasks the shared parent is enough; top-level tasks must also be in the same section.
    return task.parentId() || sectionIndex == other.sectionIndex;
}

TaskRowReorder taskRowReorder(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    if (!mayReorderTaskRow(build, task))
        return {};
    const std::vector<const Task *> siblings = rowSiblings(build, task, sectionIndex);
    // Compares ids, not addresses, so a copy of a task is found too. A task that rowSiblings
    // filtered out, such as an archived one, is not found and gets the default answer.
    const auto found =
        std::find_if(siblings.begin(), siblings.end(), [&](const Task *s) { return s->id() == task.id(); });
    return found == siblings.end() ? TaskRowReorder{} : taskRowReorderAt(siblings, found - siblings.begin());
}

// Prepares empty tables; groups are gathered on first request. A slot of -1 means not gathered
// yet. There is one root slot per section and two child slots per task, for plain and prioritized
// siblings. The groups hold pointers to the build's tasks, so the build must outlive the index and
// stay unchanged.
TaskRowReorderIndex::TaskRowReorderIndex(const TaskTreeBuild &build)
    : _build(build), _rootGroups(build.sections.size(), -1), _childGroups(2 * build.shape->tasks().size(), -1),
      _rootPlaces(build.shape->tasks().size()), _childPlaces(build.shape->tasks().size())
{
}

int TaskRowReorderIndex::_gather(std::vector<int> &groups, std::size_t key, const Task &task, int sectionIndex,
                                 std::vector<Place> &places) const
{
    // The first request for a group pays for the whole of it and records every member's place, so
    // later questions about its siblings need no search. An empty group gets a number as well and
    // is not gathered twice. As const calls fill these tables, threads must not share an index
    // without a lock.
    if (groups[key] < 0) {
        // Taken before the push, so the size is the position the new group will have.
        groups[key] = int(_groups.size());
        _groups.push_back(rowSiblings(_build, task, sectionIndex));
        const Group &group = _groups.back();
        for (std::size_t index = 0; index < group.size(); ++index)
            places[_build.shape->indexOf(*group[index])] = {groups[key], int(index)};
    }
    return groups[key];
}

// Finds a task's group and its position there, or a null pointer if it can't be moved. The pointer
// leads into _groups, and callers use it before another group can be added.
std::pair<const TaskRowReorderIndex::Group *, std::size_t> TaskRowReorderIndex::_placeOf(const Task &task,
                                                                                        int sectionIndex) const
{
    if (!mayReorderTaskRow(_build, task))
        return {nullptr, 0};
    int group = -1;
    Place place;
    if (!task.parentId()) {
        if (sectionIndex < 0 || sectionIndex >= int(_rootGroups.size()))
            return {nullptr, 0};
        group = _gather(_rootGroups, std::size_t(sectionIndex), task, sectionIndex, _rootPlaces);
        place = _rootPlaces[_build.shape->indexOf(task)];
    } else {
        const std::span<const Task *const> siblings = _build.shape->siblingsOf(task);
        // Guards the call to front() below.
        if (siblings.empty())
            return {nullptr, 0};
        // The first sibling stands for the whole family, whichever child is asked about. If it has
        // index 5, plain children share key 10 and prioritized ones key 11. For n tasks the
        // highest key is 2n - 1, which just fits the table. Roots need no such split, because
        // rowSiblings does not separate them by priority.
        const std::size_t key = 2 * _build.shape->indexOf(*siblings.front()) + (task.isPrioritized() ? 1 : 0);
        group = _gather(_childGroups, key, task, sectionIndex, _childPlaces);
        place = _childPlaces[_build.shape->indexOf(task)];
    }
    // Catches tasks that rowSiblings left out, and a root asked about with the index of a section
    // it is not in: its recorded place then belongs to another group or to none.
    if (place.group != group || place.index < 0)
        return {nullptr, 0};
    return {&_groups[std::size_t(group)], std::size_t(place.index)};
}

TaskRowReorder TaskRowReorderIndex::of(const Task &task, int sectionIndex) const
{
    // A task that is not a row of this build (a copy) is placed by its id.
    if (!_build.shape->holds(task))
        return taskRowReorder(_build, task, sectionIndex);
    const auto [group, index] = _placeOf(task, sectionIndex);
    return group ? taskRowReorderAt(*group, index) : TaskRowReorder{};
}

bool TaskRowReorderIndex::isReorderable(const Task &task, int sectionIndex) const
{
    if (!_build.shape->holds(task))
        return taskRowReorder(_build, task, sectionIndex).reorderable;
    // Gives the same answer as the reorderable flag of of(), without filling in the move targets.
    const Group *group = _placeOf(task, sectionIndex).first;
    return group && group->size() >= 2;
}

std::optional<TaskReorderPlan> planTaskRowDrop(const TaskTreeBuild &build, const TaskReorderDragData &dragged,
                                               const TaskReorderDragData &target)
{
    // The planner takes whole tasks: only the dragged row's group of siblings is handed over.
    std::vector<Task> roots;
    std::map<qint64, std::vector<Task>> children;
    // Keeps the build's number of sections, so the section indexes passed on stay valid although
    // at most one entry is filled.
    std::vector<TaskVisibleSection> sections(build.sections.size());
    std::set<qint64> visibleIds;
    // A subtask needs only its parent's children. All of them are copied, hidden ones included,
    // and visibleIds tells the planner which ones the user can see.
    if (const std::optional<qint64> parent = dragged.task.parentId()) {
        const std::span<const Task *const> siblings = build.shape->childrenOfId(*parent);
        children.emplace(*parent, reorderTaskCopies(siblings));
        for (const Task *sibling : siblings)
            if (sibling->id() && build.isVisible(*sibling))
                visibleIds.insert(*sibling->id());
    } else {
        // A top-level task needs the reorderable roots of the whole build, plus the roots shown in
        // its own section.
        roots = reorderTaskCopies(build.shape->reorderableRoots());
        if (dragged.sectionIndex >= 0 && dragged.sectionIndex < int(sections.size())) {
            const std::size_t section = std::size_t(dragged.sectionIndex);
            sections[section].roots = reorderTaskCopies(build.sections[section].roots);
        }
    }
    return planTaskDropReorder(roots, children, sections, dragged.task, dragged.sectionIndex, target.task,
                               target.sectionIndex, visibleIds);
}

QString taskSectionLabel(const TaskCategorySection &section)
{
    // An explicit title wins over the category's name; a section with neither gets the Turkish
    // word for uncategorised.
    if (section.title)
        return *section.title;
    return section.category ? section.category->name() : u"Kategorisiz"_s;
}

TaskReorderHandleSemantics taskHandleSemantics(const Task &task)
{
    return {task.title() + u" görevini sırala"_s, u"Sürükleyin veya ok tuşlarıyla kardeşler arasında taşıyın"_s};
}

TaskReorderHandleSemantics groupHandleSemantics(const QString &groupLabel)
{
    return {groupLabel + u" görev grubunu sırala"_s, u"Sürükleyin veya ok tuşlarıyla taşıyın"_s};
}

TaskSectionReorder taskSectionReorder(const TaskTreeBuild &build, int sectionIndex)
{
    TaskSectionReorder reorder;
    const TaskCategorySection &section = build.sections[sectionIndex].section;
    // Without a category id there is nothing to identify the group by, so the default answer has
    // no payload and can't move.
    if (!section.category || !section.category->id())
        return reorder;
    // Filled in before movability is known, so a section that can't move still carries its
    // identity.
    reorder.payload = TaskGroupReorderDragData{*section.category->id(), section.category->parentId(),
                                               taskSectionLabel(section)};
    const std::vector<int> siblings = siblingSections(build, section.category->parentId());
    const auto found = std::find(siblings.begin(), siblings.end(), sectionIndex);
    if (found == siblings.end())
        return reorder;
    // Neighbours are sections with the same parent, not simply the adjacent ones. With siblings at
    // 0, 3 and 5, section 3 gets 0 as previous and 5 as next, skipping what lies between.
    const auto at = found - siblings.begin();
    if (at >= 1)
        reorder.previousSection = siblings[at - 1];
    if (at + 1 < qsizetype(siblings.size()))
        reorder.nextSection = siblings[at + 1];
    // The neighbours are reported even when manual ordering is off; only this flag says whether
    // they may be used.
    reorder.canMove = build.manualOrderingAllowed && (reorder.previousSection || reorder.nextSection);
    return reorder;
}

std::optional<CategorySiblingMove> planTaskGroupDrop(const std::vector<Category> &categories,
                                                     const TaskTreeBuild &build,
                                                     const TaskGroupReorderDragData &dropped,
                                                     const TaskGroupReorderDragData &target)
{
    // Groups can only be reordered under the same parent, and dropping one on itself does nothing.
    if (dropped.categoryId <= 0 || target.categoryId <= 0 || dropped.categoryId == target.categoryId ||
        dropped.parentId != target.parentId)
        return std::nullopt;
    std::vector<qint64> order;
    // The order comes from the sections of the build, so a category without a section there can be
    // neither dragged nor a target.
    for (const int index : siblingSections(build, dropped.parentId))
        if (const std::optional<qint64> id = sectionCategoryId(build, index))
            order.push_back(*id);
    const auto c = std::find(order.begin(), order.end(), dropped.categoryId);
    const auto d = std::find(order.begin(), order.end(), target.categoryId);
    if (c == order.end() || d == order.end() || c == d)
        return std::nullopt;
    // The flag is true when the dragged group stands before its target, that is, when it moves
    // down. In the order 4, 7, 9, dropping 4 on 9 passes true and dropping 9 on 4 passes false.
    return planCategorySiblingMove(categories, c < d, dropped.categoryId, target.categoryId);
}

std::optional<CategorySiblingMove> planCategoryDefer(const std::vector<Category> &categories, bool groupByCategory,
                                                     const TaskCategorySection &section)
{
    if (!groupByCategory || !section.category || !section.category->id())
        return std::nullopt;
    // Taken from the full category list rather than the sections on the page, so deferring also
    // goes past siblings that have no section there.
    std::vector<Category> siblings;
    for (const Category &category : categories)
        if (!category.isDeleted() && category.parentId() == section.category->parentId())
            siblings.push_back(category);
    // Equal sort orders are settled by id, which gives the last place a definite owner.
    std::stable_sort(siblings.begin(), siblings.end(), [](const Category &a, const Category &b) {
        if (a.sortOrder() != b.sortOrder())
            return a.sortOrder() < b.sortOrder();
        return a.id().value_or(0) < b.id().value_or(0);
    });
    std::vector<qint64> ids;
    for (const Category &category : siblings)
        if (category.id())
            ids.push_back(*category.id());
    const qint64 id = *section.category->id();
    const auto found = std::find(ids.begin(), ids.end(), id);
    // A category that is already last has nowhere to go; one that is deleted or not in the list is
    // not found at all.
    if (found == ids.end() || found + 1 == ids.end())
        return std::nullopt;
    // The same call as a downward drop on the last sibling: with ids 4, 7, 9, deferring 4 targets
    // 9.
    return planCategorySiblingMove(categories, true, id, ids.back());
}

} // namespace orvel
