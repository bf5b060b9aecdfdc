/*
 * Works out where a task row or a category section may move in the manual order of a finished tree
 * build, and turns a drop into a plan. Rows and sections follow the same path: gather the
 * siblings, find the own place among them, take the neighbours on both sides. The sibling lists
 * hold pointers into the build, so it must outlive them and stay unchanged. Nothing is changed
 * here; the planners' results are handed back to the caller.
 */
#include "features/tasks/task_reorder_wiring.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing id reads as 0 and fails the test just as an id of 0 does.
bool isRealNonRoutine(const Task &task) { return task.id().value_or(0) > 0 && !task.routineId(); }

bool isNonRoutineLive(const Task &task) { return !task.routineId() && task.status() != TaskStatus::archived; }

// The siblings a row moves among, in display order (pointers into the build).
std::vector<const Task *> rowSiblings(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    std::vector<const Task *> siblings;
    // Top-level tasks move within the section that shows them; for a subtask the section index
    // plays no part.
    if (!task.parentId()) {
        if (sectionIndex < 0 || sectionIndex >= int(build.sections.size()))
            return siblings;
        const std::vector<Task> &roots = build.sections[sectionIndex].roots;
        siblings.reserve(roots.size());
        for (const Task &root : roots)
            if (isNonRoutineLive(root))
                siblings.push_back(&root);
        return siblings;
    }
    const auto children = build.childrenById.find(*task.parentId());
    if (children == build.childrenById.end())
        return siblings;
    // Subtasks also need the same prioritized flag and a place among the visible ids, so a move by
    // one step never lands on a hidden row.
    for (const Task &child : children->second)
        if (isNonRoutineLive(child) && child.isPrioritized() == task.isPrioritized() && child.id() &&
            build.visibleTaskIds.count(*child.id()))
            siblings.push_back(&child);
    return siblings;
}

bool mayReorderTaskRow(const TaskTreeBuild &build, const Task &task)
{
    return build.manualOrderingAllowed && task.id().value_or(0) >= 1 && !task.routineId();
}

// The row at `index` among its siblings moves when it has at least one of them.
TaskRowReorder taskRowReorderAt(const std::vector<const Task *> &siblings, std::size_t index)
{
    TaskRowReorder reorder;
    // A lone row has nowhere to go, so it stays not reorderable and without targets.
    if (siblings.size() < 2)
        return reorder;
    reorder.reorderable = true;
    // The ends lack one target: of three siblings, index 0 gets only the one at 1 to move down to,
    // and index 2 only the one at 1 to move up to.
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
        const std::optional<Category> &category = build.sections[index].section.category;
        // Two empty parents compare equal, so an empty parentId gathers the sections of top-level
        // categories.
        if (category && category->parentId() == parentId)
            indexes.push_back(index);
    }
    return indexes;
}

// The index must be one of the build's sections; it is not checked here.
std::optional<qint64> sectionCategoryId(const TaskTreeBuild &build, int index)
{
    const std::optional<Category> &category = build.sections[index].section.category;
    return category ? category->id() : std::nullopt;
}

} // namespace

bool TaskReorderDragData::canDropOn(const TaskReorderDragData &other) const
{
    if (!isRealNonRoutine(task) || !isRealNonRoutine(other.task))
        return false;
    if (task.isPrioritized() != other.task.isPrioritized() || task.parentId() != other.task.parentId())
        return false;
    // Subtasks have already been found to share a parent, which settles it. Two top-level tasks
    // have equal, empty parents wherever they stand, so their sections must be compared too.
    return task.parentId() || sectionIndex == other.sectionIndex;
}

TaskRowReorder taskRowReorder(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    if (!mayReorderTaskRow(build, task))
        return {};
    const std::vector<const Task *> siblings = rowSiblings(build, task, sectionIndex);
    // Compared by id, since the caller's task may be a copy and not the object inside the build.
    const auto found =
        std::find_if(siblings.begin(), siblings.end(), [&](const Task *s) { return s->id() == task.id(); });
    // A task that its own sibling list leaves out, such as an archived one, gets no part in the
    // ordering.
    return found == siblings.end() ? TaskRowReorder{} : taskRowReorderAt(siblings, found - siblings.begin());
}

TaskRowReorderIndex::TaskRowReorderIndex(const TaskTreeBuild &build) : _build(build) {}

std::pair<const TaskRowReorderIndex::Group *, std::size_t> TaskRowReorderIndex::_placeOf(const Task &task,
                                                                                        int sectionIndex) const
{
    if (!mayReorderTaskRow(_build, task))
        return {nullptr, 0};
    // Finds the group under its key or gathers it on first use. It is generic because the two maps
    // have different key types.
    const auto gathered = [&](auto &groups, auto key) -> const Group & {
        auto found = groups.find(key);
        if (found == groups.end()) {
            Group group{rowSiblings(_build, task, sectionIndex), {}};
            // emplace keeps the first position of a repeated id, the same one the linear search in
            // taskRowReorder would find.
            for (std::size_t index = 0; index < group.siblings.size(); ++index)
                group.positions.emplace(*group.siblings[index]->id(), index);
            // An unordered_map keeps its elements in place when it grows, so pointers to a group
            // stay valid while further groups are added.
            found = groups.emplace(key, std::move(group)).first;
        }
        return found->second;
    };
    // Doubling the parent id leaves room for the flag: parent 7 gives key 14 for its ordinary
    // children and 15 for its prioritized ones, and no other parent gives either.
    const Group &group = task.parentId() ? gathered(_childGroups, *task.parentId() * 2 + (task.isPrioritized() ? 1 : 0))
                                         : gathered(_rootGroups, sectionIndex);
    // The id can be read without a test because mayReorderTaskRow has required one of at least 1.
    const auto position = group.positions.find(*task.id());
    if (position == group.positions.end())
        return {nullptr, 0};
    return {&group, position->second};
}

TaskRowReorder TaskRowReorderIndex::of(const Task &task, int sectionIndex) const
{
    const auto [group, index] = _placeOf(task, sectionIndex);
    return group ? taskRowReorderAt(group->siblings, index) : TaskRowReorder{};
}

bool TaskRowReorderIndex::isReorderable(const Task &task, int sectionIndex) const
{
    const Group *group = _placeOf(task, sectionIndex).first;
    // The same limit of two as in taskRowReorderAt; the two must change together or handles and
    // targets would disagree.
    return group && group->siblings.size() >= 2;
}

std::optional<TaskReorderPlan> planTaskRowDrop(const TaskTreeBuild &build, const TaskReorderDragData &dragged,
                                               const TaskReorderDragData &target)
{
    return planTaskDropReorder(build.reorderableRoots, build.childrenById, build.sections, dragged.task,
                               dragged.sectionIndex, target.task, target.sectionIndex, build.visibleTaskIds);
}

QString taskSectionLabel(const TaskCategorySection &section)
{
    // A title that is set wins even if its text is empty.
    if (section.title)
        return *section.title;
    return section.category ? section.category->name() : u"Kategorisiz"_s;
}

TaskSectionReorder taskSectionReorder(const TaskTreeBuild &build, int sectionIndex)
{
    TaskSectionReorder reorder;
    const TaskCategorySection &section = build.sections[sectionIndex].section;
    if (!section.category || !section.category->id())
        return reorder;
    // Filled before the neighbours are looked at, so a section that cannot move still has its
    // payload.
    reorder.payload = TaskGroupReorderDragData{*section.category->id(), section.category->parentId(),
                                               taskSectionLabel(section)};
    const std::vector<int> siblings = siblingSections(build, section.category->parentId());
    const auto found = std::find(siblings.begin(), siblings.end(), sectionIndex);
    if (found == siblings.end())
        return reorder;
    // Neighbours are the nearest sections of the same parent, not the nearest on the page: with
    // siblings at sections 0, 2 and 5, section 2 gets 0 and 5.
    const auto at = found - siblings.begin();
    if (at >= 1)
        reorder.previousSection = siblings[at - 1];
    if (at + 1 < qsizetype(siblings.size()))
        reorder.nextSection = siblings[at + 1];
    // The neighbours stay filled in when manual ordering is off, so canMove is the value to ask
    // before moving.
    reorder.canMove = build.manualOrderingAllowed && (reorder.previousSection || reorder.nextSection);
    return reorder;
}

std::optional<CategorySiblingMove> planTaskGroupDrop(const std::vector<Category> &categories,
                                                     const TaskTreeBuild &build,
                                                     const TaskGroupReorderDragData &dropped,
                                                     const TaskGroupReorderDragData &target)
{
    if (dropped.categoryId <= 0 || target.categoryId <= 0 || dropped.categoryId == target.categoryId ||
        dropped.parentId != target.parentId)
        return std::nullopt;
    // The order is that of the sections on the page, so a category without a section cannot be
    // dropped or be a target.
    std::vector<qint64> order;
    for (const int index : siblingSections(build, dropped.parentId))
        if (const std::optional<qint64> id = sectionCategoryId(build, index))
            order.push_back(*id);
    const auto c = std::find(order.begin(), order.end(), dropped.categoryId);
    const auto d = std::find(order.begin(), order.end(), target.categoryId);
    if (c == order.end() || d == order.end() || c == d)
        return std::nullopt;
    // The flag tells whether the dropped group stands above its target. In the order 4, 9, 6,
    // dropping 4 on 6 passes true and dropping 6 on 4 passes false.
    return planCategorySiblingMove(categories, c < d, dropped.categoryId, target.categoryId);
}

std::optional<CategorySiblingMove> planCategoryDefer(const std::vector<Category> &categories, bool groupByCategory,
                                                     const TaskCategorySection &section)
{
    if (!groupByCategory || !section.category || !section.category->id())
        return std::nullopt;
    // Taken from all categories and not from the sections, so siblings that have no section on the
    // page count as well.
    std::vector<Category> siblings;
    for (const Category &category : categories)
        if (!category.isDeleted() && category.parentId() == section.category->parentId())
            siblings.push_back(category);
    // Equal sort orders fall back to the id, which gives a fixed answer to which sibling is last.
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
    if (found == ids.end() || found + 1 == ids.end())
        return std::nullopt;
    // The last sibling is below this one by now, hence the fixed true, as for a downward drop in
    // planTaskGroupDrop.
    return planCategorySiblingMove(categories, true, id, ids.back());
}

} // namespace orvel
