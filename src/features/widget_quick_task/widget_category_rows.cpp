/*
 * Turns a flat list of categories into display rows in two steps that share one object. The
 * constructor filters the input and indexes it by id and by parent, then rows() walks that index
 * and collects the result. The index holds pointers into the caller's vector, so that vector must
 * outlive the walk, while the finished rows hold copies.
 */
#include "features/widget_quick_task/widget_category_rows.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace orvel {
namespace {

bool sortsBefore(const Category &a, const Category &b)
{
    return std::tuple(a.sortOrder(), a.name().trimmed().toLower(), *a.id())
           < std::tuple(b.sortOrder(), b.name().trimmed().toLower(), *b.id());
}

class CategoryWalk {
public:
    explicit CategoryWalk(const std::vector<Category> &categories)
    {
        for (const Category &category : categories) {
            // A missing id counts as 0 and is dropped, so later code may dereference id(). emplace
            // leaves an existing entry alone, which makes the first of two equal ids win.
            if (category.id().value_or(0) > 0 && !category.isDeleted())
                _byId.emplace(*category.id(), &category);
        }
        // This needs a second pass, because a parent may come after its child in the input.
        for (const auto &[id, category] : _byId) {
            const auto parent = category->parentId();
            _children[parent && _byId.contains(*parent) ? parent : std::nullopt].push_back(category);
            _all.push_back(category);
        }
        for (auto &[parent, group] : _children)
            std::ranges::sort(group, sortsBefore, [](const Category *c) -> const Category & { return *c; });
        std::ranges::sort(_all, sortsBefore, [](const Category *c) -> const Category & { return *c; });
    }

    std::vector<WidgetCategoryRow> rows()
    {
        for (const Category *top : _children[std::nullopt])
            _visit(*top, 0);
        // Rows already reached return at once. With 1 under 2 and 2 under 1, the first in order
        // gets depth 0 and the other depth 1.
        for (const Category *left : _all)
            _visit(*left, 0);
        return std::move(_rows);
    }

private:
    void _visit(const Category &category, int depth)
    {
        // Marking before the descent is what stops a parent cycle from recursing forever.
        if (!_visited.insert(*category.id()).second)
            return;
        _rows.push_back({category, depth});
        const auto children = _children.find(category.id());
        if (children == _children.end())
            return;
        for (const Category *child : children->second)
            _visit(*child, depth + 1);
    }

    std::map<qint64, const Category *> _byId;
    std::map<std::optional<qint64>, std::vector<const Category *>> _children;
    std::vector<const Category *> _all;
    std::set<qint64> _visited;
    std::vector<WidgetCategoryRow> _rows;
};

} // namespace

std::vector<WidgetCategoryRow> flattenWidgetCategories(const std::vector<Category> &categories)
{
    return CategoryWalk(categories).rows();
}

} // namespace orvel
