#include "application/tasks/task_visible_rows.h"

#include <algorithm>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class RowBuilder {
public:
    RowBuilder(const std::map<qint64, std::vector<Task>> &childrenByParent, const std::set<qint64> &visibleTaskIds)
        : _childrenByParent(childrenByParent), _visibleTaskIds(visibleTaskIds)
    {
    }

    void addSection(const TaskVisibleSection &visible, int index)
    {
        const auto section = std::make_shared<const TaskCategorySection>(visible.section);
        _rows.push_back(TaskVisibleRow{std::nullopt, section, 0, index});
        for (const Task &root : visible.roots)
            add(root, section, int(visible.section.depth), index);
    }

    // Rows hold whole tasks: growing the list in steps would copy them again and again.
    void reserve(std::size_t rows)
    {
        _rows.reserve(rows);
        _addedIds.reserve(rows);
    }
    std::vector<TaskVisibleRow> take() { return std::move(_rows); }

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

    void add(const Task &task, const std::shared_ptr<const TaskCategorySection> &section, int depth, int index)
    {
        if (isOnChain(task) || !markAdded(task))
            return;
        _rows.push_back(TaskVisibleRow{task, section, depth, index});
        if (!task.id())
            return;
        const auto children = _childrenByParent.find(*task.id());
        if (children == _childrenByParent.end())
            return;
        _chain.push_back(&task);
        for (const Task &child : children->second) {
            if (child.id() && _visibleTaskIds.count(*child.id()))
                add(child, section, depth + 1, index);
        }
        _chain.pop_back();
    }

    const std::map<qint64, std::vector<Task>> &_childrenByParent;
    const std::set<qint64> &_visibleTaskIds;
    std::vector<const Task *> _chain;
    std::unordered_set<qint64> _addedIds;
    std::unordered_set<const Task *> _addedRecords;
    std::vector<TaskVisibleRow> _rows;
};

} // namespace

std::vector<TaskVisibleRow> buildTaskVisibleRows(const std::map<qint64, std::vector<Task>> &childrenByParent,
                                                 const std::vector<TaskVisibleSection> &visibleSections,
                                                 const std::set<qint64> &visibleTaskIds)
{
    RowBuilder builder(childrenByParent, visibleTaskIds);
    std::size_t rootCount = 0;
    for (const TaskVisibleSection &section : visibleSections)
        rootCount += section.roots.size();
    builder.reserve(visibleSections.size() + rootCount + visibleTaskIds.size());
    for (std::size_t i = 0; i < visibleSections.size(); ++i)
        builder.addSection(visibleSections[i], int(i));
    return builder.take();
}

QString taskVisibleSectionIdentity(const TaskCategorySection &section)
{
    if (!section.category)
        return u"synthetic-"_s + section.title.value_or(u"Kategorisiz"_s);
    const Category &category = *section.category;
    if (category.id())
        return u"category-"_s + QString::number(*category.id());
    const QString parent = category.parentId() ? QString::number(*category.parentId()) : u"root"_s;
    return u"category-"_s + parent + u'-' + category.name();
}

} // namespace orvel
