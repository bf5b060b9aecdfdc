/*
 * Flattens sections of task trees into one list of header and task rows. The work is done over
 * pointers by a builder that walks each section's roots depth first and remembers what it has
 * listed across all sections. The overload taking whole tasks wraps its input in pointers, runs
 * the same walk and copies the referenced tasks into the final rows. A separate function derives a
 * string key for a section.
 */
#include "application/tasks/task_visible_rows.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Serves a single build: it keeps references to both callbacks, which must outlive it, and taking
// the rows moves them out.
class RowBuilder {
public:
    using ChildrenOf = std::function<std::span<const Task *const>(const Task &parent)>;
    using IsVisible = std::function<bool(const Task &)>;

    RowBuilder(const ChildrenOf &childrenOf, const IsVisible &isVisible) : _childrenOf(childrenOf), _isVisible(isVisible)
    {
    }

    void addSection(const std::vector<const Task *> &roots, int depth, int index)
    {
        // The header is added even when the section has no roots, and its depth is 0 whatever
        // depth the roots start at.
        _rows.push_back(TaskVisibleRowRef{nullptr, 0, index});
        for (const Task *root : roots)
            add(*root, depth, index);
    }

    void reserve(std::size_t rows)
    {
        // The count covers headers and roots only, so listed children can still make both
        // containers grow.
        _rows.reserve(rows);
        _addedIds.reserve(rows);
    }
    std::vector<TaskVisibleRowRef> take() { return std::move(_rows); }

private:
    // A task is known by its id, or by the record itself when it has none.
    bool isOnChain(const Task &task) const
    {
        return std::any_of(_chain.begin(), _chain.end(), [&](const Task *ancestor) {
            return task.id() ? ancestor->id() == task.id() : ancestor == &task;
        });
    }
    bool markAdded(const Task &task)
    {
        return task.id() ? _addedIds.insert(*task.id()).second : _addedRecords.insert(&task).second;
    }

    void add(const Task &task, int depth, int index)
    {
        // A task already listed is dropped together with its descent, also when it was reached in
        // an earlier section.
        if (isOnChain(task) || !markAdded(task))
            return;
        _rows.push_back(TaskVisibleRowRef{&task, depth, index});
        // Children are found through their parent's id, and the child lookup below dereferences
        // it, so a task without one ends here.
        if (!task.id())
            return;
        const std::span<const Task *const> children = _childrenOf(task);
        if (children.empty())
            return;
        _chain.push_back(&task);
        for (const Task *child : children) {
            // The id is tested first because the visibility callback may dereference it. A hidden
            // child is not descended into, so its own children stay out too. Roots are not put to
            // this test.
            if (child->id() && _isVisible(*child))
                add(*child, depth + 1, index);
        }
        // Keeps the chain equal to the ancestors of the task being visited, so siblings do not see
        // each other on it.
        _chain.pop_back();
    }

    const ChildrenOf &_childrenOf;
    const IsVisible &_isVisible;
    std::vector<const Task *> _chain;
    std::unordered_set<qint64> _addedIds;
    std::unordered_set<const Task *> _addedRecords;
    std::vector<TaskVisibleRowRef> _rows;
};

} // namespace

std::vector<TaskVisibleRowRef>
buildTaskVisibleRows(const std::function<std::span<const Task *const>(const Task &parent)> &childrenOf,
                     const std::vector<TaskCategorySectionRoots> &sections,
                     const std::function<bool(const Task &)> &isVisible)
{
    RowBuilder builder(childrenOf, isVisible);
    std::size_t rootCount = 0;
    for (const TaskCategorySectionRoots &section : sections)
        rootCount += section.roots.size();
    // One header for each section plus its roots.
    builder.reserve(sections.size() + rootCount);
    for (std::size_t i = 0; i < sections.size(); ++i)
        builder.addSection(sections[i].roots, int(sections[i].section.depth), int(i));
    return builder.take();
}

std::vector<TaskVisibleRow> buildTaskVisibleRows(const std::map<qint64, std::vector<Task>> &childrenByParent,
                                                 const std::vector<TaskVisibleSection> &visibleSections,
                                                 const std::set<qint64> &visibleTaskIds)
{
    // Holds pointers into the caller's map, which stays unchanged during the build, so no task is
    // copied before the final rows.
    std::unordered_map<qint64, std::vector<const Task *>> children;
    for (const auto &[parent, tasks] : childrenByParent) {
        std::vector<const Task *> &pointers = children[parent];
        for (const Task &task : tasks)
            pointers.push_back(&task);
    }
    std::vector<TaskCategorySectionRoots> sections;
    std::vector<std::shared_ptr<const TaskCategorySection>> shared;
    for (const TaskVisibleSection &visible : visibleSections) {
        // The walk reads only the depth from a section, so the rest is left at its defaults; the
        // full section goes into the shared list at the same index.
        sections.push_back({.section = {.depth = visible.section.depth}});
        for (const Task &root : visible.roots)
            sections.back().roots.push_back(&root);
        shared.push_back(std::make_shared<const TaskCategorySection>(visible.section));
    }
    const std::vector<TaskVisibleRowRef> refs = buildTaskVisibleRows(
        [&](const Task &parent) {
            const auto found = children.find(*parent.id());
            return found == children.end() ? std::span<const Task *const>() : std::span<const Task *const>(found->second);
        },
        sections, [&](const Task &task) { return visibleTaskIds.count(*task.id()) > 0; });
    std::vector<TaskVisibleRow> rows;
    rows.reserve(refs.size());
    for (const TaskVisibleRowRef &ref : refs)
        rows.push_back(TaskVisibleRow{ref.task ? std::optional<Task>(*ref.task) : std::nullopt,
                                      shared[std::size_t(ref.sectionIndex)], ref.depth, ref.sectionIndex});
    return rows;
}

QString taskVisibleSectionIdentity(const TaskCategorySection &section)
{
    if (!section.category)
        return u"synthetic-"_s + section.title.value_or(u"Kategorisiz"_s);
    const Category &category = *section.category;
    if (category.id())
        return u"category-"_s + QString::number(*category.id());
    // Without an id the key is built from the parent and the name: a category "Work" under parent
    // 7 gives "category-7-Work", and one without a parent "category-root-Work". Renaming or moving
    // such a category therefore changes its key.
    const QString parent = category.parentId() ? QString::number(*category.parentId()) : u"root"_s;
    return u"category-"_s + parent + u'-' + category.name();
}

} // namespace orvel
