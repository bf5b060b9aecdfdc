/*
 * Arranges a flat list of categories by parent and answers questions about the result. The
 * constructor sorts the list into the top level and one vector of children per parent id, then
 * _flatten walks these to fill the rows. The lookups only read what was stored then, so a changed
 * list needs a new tree. A category without an id stays among its parent's children but gets no
 * row.
 */
#include "features/categories/category_tree.h"

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

CategoryTree::CategoryTree(std::vector<Category> categories) : _categories(std::move(categories))
{
    std::unordered_set<qint64> seenParents;
    bool seenTop = false;
    for (std::size_t index = 0; index < _categories.size(); ++index) {
        const Category &category = _categories[index];
        // When an id occurs twice, try_emplace keeps the first category.
        if (category.id())
            _indexById.try_emplace(*category.id(), index);
        const std::optional<qint64> &parent = category.parentId();
        if (!parent) {
            if (!seenTop)
                _parentOrder.push_back(std::nullopt);
            seenTop = true;
            _topLevel.push_back(category);
            continue;
        }
        if (seenParents.insert(*parent).second)
            _parentOrder.push_back(parent);
        _childrenById[*parent].push_back(category);
    }
    _flatten();
}

const std::vector<Category> &CategoryTree::childrenOf(const std::optional<qint64> &parentId) const
{
    // Static because a reference is returned: a parent without children still needs a vector that
    // outlives the call.
    static const std::vector<Category> none;
    if (!parentId)
        return _topLevel;
    const auto found = _childrenById.find(*parentId);
    return found == _childrenById.end() ? none : found->second;
}

void CategoryTree::_flatten()
{
    std::unordered_set<qint64> visited;
    // Depth first without recursion: a long chain of parents must not exhaust the stack.
    struct Pending {
        const Category *category;
        int depth;
    };
    std::vector<Pending> stack;
    const auto visitFrom = [&](const Category &start) {
        stack.push_back({&start, 0});
        while (!stack.empty()) {
            const Pending next = stack.back();
            stack.pop_back();
            const std::optional<qint64> &id = next.category->id();
            // This ends loops of parents: if 1 has parent 2 and 2 has parent 1, a walk from 1 adds
            // both, meets 1 again and skips it.
            if (!id || !visited.insert(*id).second)
                continue;
            _rowById.emplace(*id, int(_rows.size()));
            _rows.push_back({*next.category, next.depth});
            const std::vector<Category> &children = childrenOf(id);
            // Pushed in reverse so that the first child is popped first: children 2 and 3 go on as
            // 3, 2.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back({&*child, next.depth + 1});
        }
    };
    for (const Category &category : _topLevel)
        visitFrom(category);
    // What the top level does not lead to: orphans and loops of parents, each from its first
    // category in the order the parents first occur.
    for (const std::optional<qint64> &parent : _parentOrder) {
        // visitFrom skips what already has a row, so the top level, itself a key here, adds
        // nothing the second time.
        for (const Category &category : childrenOf(parent))
            visitFrom(category);
    }
}

std::optional<int> CategoryTree::rowOf(qint64 categoryId) const
{
    const auto found = _rowById.find(categoryId);
    return found == _rowById.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::vector<int>> CategoryTree::branches() const
{
    std::vector<std::vector<int>> branches;
    for (int index = 0; index < int(_rows.size()); ++index) {
        if (_rows[std::size_t(index)].depth == 0 || branches.empty())
            branches.emplace_back();
        branches.back().push_back(index);
    }
    return branches;
}

std::vector<qint64> CategoryTree::subtreeIds(qint64 categoryId) const
{
    std::vector<qint64> ids{categoryId};
    std::unordered_set<qint64> taken{categoryId};
    // Breadth first, with ids as both queue and result. It grows inside the loop, so it is read by
    // index, as push_back may invalidate iterators.
    for (std::size_t next = 0; next < ids.size(); ++next) {
        for (const Category &child : childrenOf(ids[next])) {
            if (child.id() && taken.insert(*child.id()).second)
                ids.push_back(*child.id());
        }
    }
    return ids;
}

const Category *CategoryTree::_find(qint64 id) const
{
    const auto found = _indexById.find(id);
    return found == _indexById.end() ? nullptr : &_categories[found->second];
}

std::vector<qint64> CategoryTree::ancestorsOf(qint64 categoryId) const
{
    std::vector<qint64> chain;
    std::unordered_set<qint64> taken;
    // Starts with the category itself. A repeated id or an unlisted parent ends the climb, and an
    // unlisted start gives an empty chain.
    for (const Category *at = _find(categoryId); at && at->id() && taken.insert(*at->id()).second;
         at = at->parentId() ? _find(*at->parentId()) : nullptr)
        chain.push_back(*at->id());
    return chain;
}

QString formatCategoryTime(qint64 seconds)
{
    // Left-over seconds are dropped: 3900 leaves 300 after one hour, so "1 sa 05 dk", and 59 gives
    // "0 dk".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours == 0)
        return QString::number(minutes) + u" dk"_s;
    return QString::number(hours) + u" sa "_s + QString::number(minutes).rightJustified(2, u'0') + u" dk"_s;
}

} // namespace orvel
