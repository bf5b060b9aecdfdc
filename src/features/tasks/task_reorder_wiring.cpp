#include "features/tasks/task_reorder_wiring.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isRealNonRoutine(const Task &task) { return task.id().value_or(0) > 0 && !task.routineId(); }

bool isNonRoutineLive(const Task &task) { return !task.routineId() && task.status() != TaskStatus::archived; }

// The siblings a row moves among, in display order.
std::vector<Task> rowSiblings(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    std::vector<Task> siblings;
    if (!task.parentId()) {
        if (sectionIndex < 0 || sectionIndex >= int(build.sections.size()))
            return siblings;
        for (const Task &root : build.sections[sectionIndex].roots)
            if (isNonRoutineLive(root))
                siblings.push_back(root);
        return siblings;
    }
    const auto children = build.childrenById.find(*task.parentId());
    if (children == build.childrenById.end())
        return siblings;
    for (const Task &child : children->second)
        if (isNonRoutineLive(child) && child.isPrioritized() == task.isPrioritized() && child.id() &&
            build.visibleTaskIds.count(*child.id()))
            siblings.push_back(child);
    return siblings;
}

// The sections with a category whose category has this parent, as indexes in page order.
std::vector<int> siblingSections(const TaskTreeBuild &build, std::optional<qint64> parentId)
{
    std::vector<int> indexes;
    for (int index = 0; index < int(build.sections.size()); ++index) {
        const std::optional<Category> &category = build.sections[index].section.category;
        if (category && category->parentId() == parentId)
            indexes.push_back(index);
    }
    return indexes;
}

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
    return task.parentId() || sectionIndex == other.sectionIndex;
}

TaskRowReorder taskRowReorder(const TaskTreeBuild &build, const Task &task, int sectionIndex)
{
    TaskRowReorder reorder;
    if (!build.manualOrderingAllowed || task.id().value_or(0) < 1 || task.routineId())
        return reorder;
    const std::vector<Task> siblings = rowSiblings(build, task, sectionIndex);
    const auto found = std::find_if(siblings.begin(), siblings.end(), [&](const Task &s) { return s.id() == task.id(); });
    if (found == siblings.end() || siblings.size() < 2)
        return reorder;
    reorder.reorderable = true;
    const auto index = found - siblings.begin();
    if (index > 0)
        reorder.moveUpTarget = siblings[index - 1];
    if (index + 1 < qsizetype(siblings.size()))
        reorder.moveDownTarget = siblings[index + 1];
    return reorder;
}

std::optional<TaskReorderPlan> planTaskRowDrop(const TaskTreeBuild &build, const TaskReorderDragData &dragged,
                                               const TaskReorderDragData &target)
{
    return planTaskDropReorder(build.reorderableRoots, build.childrenById, build.sections, dragged.task,
                               dragged.sectionIndex, target.task, target.sectionIndex, build.visibleTaskIds);
}

QString taskSectionLabel(const TaskCategorySection &section)
{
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
    reorder.payload = TaskGroupReorderDragData{*section.category->id(), section.category->parentId(),
                                               taskSectionLabel(section)};
    const std::vector<int> siblings = siblingSections(build, section.category->parentId());
    const auto found = std::find(siblings.begin(), siblings.end(), sectionIndex);
    if (found == siblings.end())
        return reorder;
    const auto at = found - siblings.begin();
    if (at >= 1)
        reorder.previousSection = siblings[at - 1];
    if (at + 1 < qsizetype(siblings.size()))
        reorder.nextSection = siblings[at + 1];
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
    std::vector<qint64> order;
    for (const int index : siblingSections(build, dropped.parentId))
        if (const std::optional<qint64> id = sectionCategoryId(build, index))
            order.push_back(*id);
    const auto c = std::find(order.begin(), order.end(), dropped.categoryId);
    const auto d = std::find(order.begin(), order.end(), target.categoryId);
    if (c == order.end() || d == order.end() || c == d)
        return std::nullopt;
    return planCategorySiblingMove(categories, c < d, dropped.categoryId, target.categoryId);
}

std::optional<CategorySiblingMove> planCategoryDefer(const std::vector<Category> &categories, bool groupByCategory,
                                                     const TaskCategorySection &section)
{
    if (!groupByCategory || !section.category || !section.category->id())
        return std::nullopt;
    std::vector<Category> siblings;
    for (const Category &category : categories)
        if (!category.isDeleted() && category.parentId() == section.category->parentId())
            siblings.push_back(category);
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
    return planCategorySiblingMove(categories, true, id, ids.back());
}

} // namespace orvel
