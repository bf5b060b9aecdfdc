#include "domain/services/task_category_sections.h"

#include "domain/services/task_tree.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

bool contains(const std::vector<qint64> &ids, qint64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool visible(const Task &task, const std::set<qint64> &visibleIds) { return task.id() && visibleIds.contains(*task.id()); }

} // namespace

std::vector<qint64> taskCategoryIdsWithAncestors(const std::vector<Category> &categories,
                                                 const std::vector<qint64> &categoryIds)
{
    std::unordered_map<qint64, std::optional<qint64>> parents;
    for (const Category &category : categories) {
        if (category.id() && *category.id() > 0)
            parents[*category.id()] = category.parentId();
    }
    std::vector<qint64> result;
    std::unordered_set<qint64> added;
    for (const qint64 start : categoryIds) {
        std::unordered_set<qint64> met;
        qint64 current = start;
        while (current > 0 && met.insert(current).second) {
            if (added.insert(current).second)
                result.push_back(current);
            const auto parent = parents.find(current);
            if (parent == parents.end() || !parent->second || *parent->second < 1)
                break;
            current = *parent->second;
        }
    }
    return result;
}

std::vector<TaskCategorySection> buildTaskCategorySections(const std::vector<Category> &categories,
                                                           const std::vector<Task> &tasks)
{
    std::map<std::optional<qint64>, std::vector<Task>> rootsByCategory;
    for (Task &root : taskTreeRoots(tasks))
        rootsByCategory[root.categoryId()].push_back(std::move(root));

    std::map<std::optional<qint64>, std::vector<const Category *>> children;
    for (const Category &category : categories)
        children[category.parentId()].push_back(&category);
    for (auto &[parent, siblings] : children) {
        std::stable_sort(siblings.begin(), siblings.end(), [](const Category *a, const Category *b) {
            if (a->sortOrder() != b->sortOrder())
                return a->sortOrder() < b->sortOrder();
            return a->id().value_or(0) < b->id().value_or(0);
        });
    }
    const auto childrenOf = [&](qint64 id) -> const std::vector<const Category *> & {
        static const std::vector<const Category *> none;
        const auto found = children.find(id);
        return found == children.end() ? none : found->second;
    };

    std::unordered_map<qint64, bool> hasTasksMemo;
    std::unordered_set<qint64> inProgress;
    const auto hasTasks = [&](auto &&self, qint64 id) -> bool {
        if (const auto memo = hasTasksMemo.find(id); memo != hasTasksMemo.end())
            return memo->second;
        if (!inProgress.insert(id).second)
            return false; // met again through a loop of parent links
        bool result = rootsByCategory.contains(id);
        for (const Category *child : childrenOf(id)) {
            if (child->id() && self(self, *child->id()))
                result = true;
        }
        inProgress.erase(id);
        hasTasksMemo[id] = result;
        return result;
    };

    std::vector<TaskCategorySection> sections;
    std::unordered_set<qint64> visited;
    const auto appendCategory = [&](auto &&self, const Category &category, qint64 depth) -> void {
        if (!category.id() || !visited.insert(*category.id()).second)
            return;
        const qint64 id = *category.id();
        if (!hasTasks(hasTasks, id))
            return;
        const auto roots = rootsByCategory.find(id);
        sections.push_back({.category = category,
                            .depth = depth,
                            .tasks = roots == rootsByCategory.end() ? std::vector<Task>() : roots->second});
        for (const Category *child : childrenOf(id))
            self(self, *child, depth + 1);
    };
    if (const auto topLevel = children.find(std::nullopt); topLevel != children.end()) {
        for (const Category *category : topLevel->second)
            appendCategory(appendCategory, *category, 0);
    }
    // Categories whose parent is not in the list, and members of parent cycles.
    for (const Category &category : categories)
        appendCategory(appendCategory, category, 0);

    if (const auto uncategorized = rootsByCategory.find(std::nullopt); uncategorized != rootsByCategory.end())
        sections.push_back({.tasks = uncategorized->second});
    return sections;
}

std::vector<TaskCategorySection> buildTaskWorkspaceSections(const std::vector<Category> &categories,
                                                            bool groupByCategory, const std::vector<Task> &orderedTasks,
                                                            TaskSortMode mode, const std::set<qint64> &visibleIds)
{
    std::vector<Task> prioritized;
    std::vector<Task> others;
    for (Task &root : taskTreeRoots(orderedTasks)) {
        if (!visible(root, visibleIds))
            continue;
        (root.isPrioritized() ? prioritized : others).push_back(std::move(root));
    }

    std::vector<TaskCategorySection> sections;
    if (!prioritized.empty()) {
        sections.push_back({.tasks = orderTaskSiblings(prioritized, mode == TaskSortMode::plannedDate,
                                                       mode == TaskSortMode::createdAt),
                            .title = u"Öncelikli görevler"_s});
    }
    if (!groupByCategory) {
        if (!others.empty())
            sections.push_back({.tasks = std::move(others), .title = u"Görevler"_s});
        return sections;
    }

    std::vector<qint64> shownCategoryIds;
    std::vector<Task> routineTasks;
    for (const Task &task : others) {
        if (task.routineId())
            routineTasks.push_back(task);
        else if (task.categoryId())
            shownCategoryIds.push_back(*task.categoryId());
    }
    const std::vector<qint64> used = taskCategoryIdsWithAncestors(categories, shownCategoryIds);

    std::vector<Task> withoutRoutine;
    for (const Task &task : orderedTasks) {
        if (!task.routineId())
            withoutRoutine.push_back(task);
    }
    for (TaskCategorySection &section : buildTaskCategorySections(categories, withoutRoutine)) {
        std::vector<Task> narrowed;
        for (Task &task : section.tasks) {
            if (!task.isPrioritized() && visible(task, visibleIds))
                narrowed.push_back(std::move(task));
        }
        const bool keepsAncestor = section.category && section.category->id() && contains(used, *section.category->id());
        if (narrowed.empty() && !keepsAncestor)
            continue;
        section.tasks = std::move(narrowed);
        sections.push_back(std::move(section));
    }
    if (!routineTasks.empty())
        sections.push_back({.tasks = std::move(routineTasks), .title = u"Rutin görevleri"_s});
    return sections;
}

} // namespace orvel
