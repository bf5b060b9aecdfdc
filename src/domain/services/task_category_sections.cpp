/*
 * Groups root tasks into list sections, by category tree or in one flat block, with prioritized
 * roots pulled out in front. The work runs on places in the task list: `taskCategorySectionPlaces`
 * builds sections of indices, and its callers turn those into copied or pointed-to tasks.
 * `TaskWorkspaceSectionPlan` does the ordering and the category walk in its constructor, then
 * `sections` filters the stored places by visibility on each call. The list given to `sections`
 * must line up with the one the constructor saw, because places are looked up without a bounds
 * check.
 */
#include "domain/services/task_category_sections.h"

#include "domain/services/task_tree.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

bool sectionContains(const std::vector<qint64> &ids, qint64 id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool visible(const Task &task, const std::set<qint64> &visibleIds) { return task.id() && visibleIds.contains(*task.id()); }

// The plan keeps roots apart from the section they belong to, so `tasks` arrives empty and is
// filled here. The copies no longer depend on the list the pointers lead into.
std::vector<TaskCategorySection> taskSectionsWithCopiedRoots(const std::vector<TaskCategorySectionRoots> &sections)
{
    std::vector<TaskCategorySection> copies;
    copies.reserve(sections.size());
    for (const TaskCategorySectionRoots &section : sections) {
        copies.push_back(section.section);
        for (const Task *root : section.roots)
            copies.back().tasks.push_back(*root);
    }
    return copies;
}

// The pointers hold as long as `tasks` is neither resized nor destroyed, and pointer i leads to
// task i, so a place means the same in both lists.
std::vector<const Task *> sectionTaskPointers(const std::vector<Task> &tasks)
{
    std::vector<const Task *> pointers;
    pointers.reserve(tasks.size());
    for (const Task &task : tasks)
        pointers.push_back(&task);
    return pointers;
}

// A section of `buildTaskCategorySections` with its roots as places in the task list.
struct TaskSectionPlaces {
    TaskCategorySection section{};
    std::vector<std::size_t> roots{};
};

// `roots` are the places of `taskTreeRoots(tasks)`.
std::vector<TaskSectionPlaces> taskCategorySectionPlaces(const std::vector<Category> &categories,
                                                 const std::vector<const Task *> &tasks,
                                                 const std::vector<std::size_t> &roots)
{
    // No category is a key of its own, so uncategorized roots collect here too and are picked up
    // at the end.
    std::map<std::optional<qint64>, std::vector<std::size_t>> rootsByCategory;
    for (const std::size_t root : roots)
        rootsByCategory[tasks[root]->categoryId()].push_back(root);

    std::map<std::optional<qint64>, std::vector<const Category *>> children;
    for (const Category &category : categories)
        children[category.parentId()].push_back(&category);
    for (auto &[parent, siblings] : children) {
        // Equal sort orders go to the lower id, a missing id counting as 0; what still ties keeps
        // its list order.
        std::stable_sort(siblings.begin(), siblings.end(), [](const Category *a, const Category *b) {
            if (a->sortOrder() != b->sortOrder())
                return a->sortOrder() < b->sortOrder();
            return a->id().value_or(0) < b->id().value_or(0);
        });
    }
    // Returns a reference to a shared empty list for a childless category, so a lookup neither
    // copies nor adds an entry to `children`.
    const auto childrenOf = [&](qint64 id) -> const std::vector<const Category *> & {
        static const std::vector<const Category *> none;
        const auto found = children.find(id);
        return found == children.end() ? none : found->second;
    };

    std::unordered_map<qint64, bool> hasTasksMemo;
    std::unordered_set<qint64> inProgress;
    // True when the category or a descendant holds a root. The lambda receives itself as `self`
    // because it cannot name itself. Children are visited even after the answer is known, so one
    // call fills the memo for the subtree.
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

    std::vector<TaskSectionPlaces> sections;
    std::unordered_set<qint64> visited;
    const auto appendCategory = [&](auto &&self, const Category &category, qint64 depth) -> void {
        // A category is marked before its tasks are checked, so it is handled once whether or not
        // it gets a section, and a loop of parent links ends here.
        if (!category.id() || !visited.insert(*category.id()).second)
            return;
        const qint64 id = *category.id();
        if (!hasTasks(hasTasks, id))
            return;
        const auto roots = rootsByCategory.find(id);
        // The parent goes in before its children, which gives depth-first order. A category whose
        // roots are all further down still gets a section, with an empty root list, so the deeper
        // ones have their ancestor above them.
        sections.push_back({.section = {.category = category, .depth = depth},
                            .roots = roots == rootsByCategory.end() ? std::vector<std::size_t>() : roots->second});
        for (const Category *child : childrenOf(id))
            self(self, *child, depth + 1);
    };
    // Runs before the pass over the whole list so that trees are entered from the top with depth
    // 0. That pass then finds these categories in `visited` and adds just the leftovers.
    if (const auto topLevel = children.find(std::nullopt); topLevel != children.end()) {
        for (const Category *category : topLevel->second)
            appendCategory(appendCategory, *category, 0);
    }
    // Categories whose parent is not in the list, and members of parent cycles.
    for (const Category &category : categories)
        appendCategory(appendCategory, category, 0);

    if (const auto uncategorized = rootsByCategory.find(std::nullopt); uncategorized != rootsByCategory.end())
        sections.push_back({.roots = uncategorized->second});
    return sections;
}

} // namespace

// With 7 under 3 under 1, asking for {7, 3} gives 7, 3, 1; the second walk adds nothing. An id the
// list does not hold is still returned, without ancestors.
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
        // `met` starts afresh for each start and ends a loop of parent links, while `added` spans
        // all starts and keeps the result free of duplicates.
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
    std::vector<TaskCategorySection> sections;
    const std::vector<const Task *> pointers = sectionTaskPointers(tasks);
    // The root positions index `pointers`, which has the order of `tasks`, so they can be used on
    // `tasks` directly.
    for (TaskSectionPlaces &places : taskCategorySectionPlaces(categories, pointers, taskTreeRootPositions(pointers))) {
        sections.push_back(std::move(places.section));
        for (const std::size_t root : places.roots)
            sections.back().tasks.push_back(tasks[root]);
    }
    return sections;
}

TaskWorkspaceSectionPlan::TaskWorkspaceSectionPlan(std::vector<Category> categories, bool groupByCategory,
                                                   const std::vector<const Task *> &orderedTasks, TaskSortMode mode)
    : _categories(std::move(categories)), _groupByCategory(groupByCategory)
{
    std::vector<const Task *> prioritized;
    // Ordering works on pointers but the plan stores places, so this leads each ordered pointer
    // back to its place.
    std::unordered_map<const Task *, std::size_t> prioritizedPlaces;
    _roots = taskTreeRootPositions(orderedTasks);
    // A root goes to exactly one of the two lists, so the first section and the rest share no
    // task.
    for (const std::size_t root : _roots) {
        if (orderedTasks[root]->isPrioritized()) {
            prioritized.push_back(orderedTasks[root]);
            prioritizedPlaces.emplace(orderedTasks[root], root);
        } else {
            _others.push_back(root);
        }
    }
    // Ordering a subset keeps the order of the whole, so the visible ones are picked from this.
    for (const Task *task :
         orderTaskSiblings(std::move(prioritized), mode == TaskSortMode::plannedDate, mode == TaskSortMode::createdAt))
        _prioritized.push_back(prioritizedPlaces.at(task));
    // The flat layout needs no more than the two lists above, and `_categorySections` stays empty.
    if (!_groupByCategory)
        return;
    // Tasks with a routine get a section of their own, so they leave the list before the category
    // walk.
    std::vector<const Task *> withoutRoutine;
    std::vector<std::size_t> placesWithoutRoutine;
    withoutRoutine.reserve(orderedTasks.size());
    placesWithoutRoutine.reserve(orderedTasks.size());
    for (std::size_t place = 0; place < orderedTasks.size(); ++place) {
        if (!orderedTasks[place]->routineId()) {
            withoutRoutine.push_back(orderedTasks[place]);
            placesWithoutRoutine.push_back(place);
        }
    }
    // Without routine tasks the list is the same, and so are its roots.
    const bool allRegular = withoutRoutine.size() == orderedTasks.size();
    // Uses the member, as the `categories` parameter has been moved from.
    for (TaskSectionPlaces &places : taskCategorySectionPlaces(_categories, withoutRoutine,
                                                       allRegular ? _roots : taskTreeRootPositions(withoutRoutine))) {
        // Turns places in the shortened list back into places in the full one: with a routine task
        // second of three, `placesWithoutRoutine` is {0, 2} and root 1 becomes 2.
        for (std::size_t &root : places.roots)
            root = placesWithoutRoutine[root];
        _categorySections.push_back({std::move(places.section), std::move(places.roots)});
    }
}

std::vector<TaskCategorySectionRoots>
TaskWorkspaceSectionPlan::sections(const std::vector<const Task *> &orderedTasks,
                                   const std::function<bool(const Task &)> &isVisible) const
{
    // A task without an id is never shown, and `isVisible` is not asked about it.
    const auto shown = [&](std::size_t place) {
        const Task &task = *orderedTasks[place];
        return task.id() && isVisible(task);
    };
    const auto visibleOf = [&](const std::vector<std::size_t> &places) {
        std::vector<const Task *> kept;
        for (const std::size_t place : places) {
            if (shown(place))
                kept.push_back(orderedTasks[place]);
        }
        return kept;
    };
    std::vector<TaskCategorySectionRoots> sections;
    if (std::vector<const Task *> prioritized = visibleOf(_prioritized); !prioritized.empty())
        sections.push_back({.roots = std::move(prioritized), .section = {.title = u"Öncelikli görevler"_s}});
    std::vector<const Task *> others = visibleOf(_others);
    if (!_groupByCategory) {
        if (!others.empty())
            sections.push_back({.roots = std::move(others), .section = {.title = u"Görevler"_s}});
        return sections;
    }

    std::vector<qint64> shownCategoryIds;
    std::vector<const Task *> routineTasks;
    // `others` holds no prioritized roots, so a category whose visible roots are all prioritized
    // does not count as used, and a prioritized routine task stays in the first section.
    for (const Task *task : others) {
        if (task->routineId())
            routineTasks.push_back(task);
        else if (task->categoryId())
            shownCategoryIds.push_back(*task->categoryId());
    }
    const std::vector<qint64> used = taskCategoryIdsWithAncestors(_categories, shownCategoryIds);

    for (const Section &section : _categorySections) {
        std::vector<const Task *> narrowed;
        for (const std::size_t place : section.roots) {
            // The category sections were built from prioritized roots as well, so without this
            // test those would appear a second time.
            if (!orderedTasks[place]->isPrioritized() && shown(place))
                narrowed.push_back(orderedTasks[place]);
        }
        const TaskCategorySection &category = section.section;
        // With category 2 under 1 and a visible task in 2 alone, `used` is {2, 1}, so the section
        // of 1 stays as an empty parent. The section without a category never passes this test and
        // goes when it has no visible roots.
        const bool keepsAncestor =
            category.category && category.category->id() && sectionContains(used, *category.category->id());
        if (narrowed.empty() && !keepsAncestor)
            continue;
        sections.push_back({.roots = std::move(narrowed), .section = category});
    }
    if (!routineTasks.empty())
        sections.push_back({.roots = std::move(routineTasks), .section = {.title = u"Rutin görevleri"_s}});
    return sections;
}

std::vector<TaskCategorySection> buildTaskWorkspaceSections(const std::vector<Category> &categories,
                                                            bool groupByCategory, const std::vector<Task> &orderedTasks,
                                                            TaskSortMode mode, const std::set<qint64> &visibleIds)
{
    const std::vector<const Task *> pointers = sectionTaskPointers(orderedTasks);
    // The plan serves a single call here; building it and asking for its sections with the same
    // `pointers` keeps the places valid.
    const TaskWorkspaceSectionPlan plan(categories, groupByCategory, pointers, mode);
    return taskSectionsWithCopiedRoots(plan.sections(pointers, [&](const Task &task) { return visible(task, visibleIds); }));
}

} // namespace orvel
