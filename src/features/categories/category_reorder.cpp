/*
 * Turns finished drags into at most one CategoryMove and changes nothing itself. The narrow list
 * works from row indexes, the cards from a dragged and a target category; an empty result means
 * there is nothing to store.
 */
#include "features/categories/category_reorder.h"

#include <algorithm>
#include <unordered_set>

namespace orvel {

std::optional<CategoryMove> narrowCategoryReorder(const CategoryTree &tree, int oldIndex, int newIndex)
{
    const std::vector<FlatCategoryRow> &rows = tree.rows();
    if (newIndex == oldIndex || oldIndex < 0 || oldIndex >= int(rows.size()))
        return std::nullopt;
    const Category &dragged = rows[std::size_t(oldIndex)].category;
    if (!dragged.id())
        return std::nullopt;
    const qint64 draggedId = *dragged.id();
    const std::vector<qint64> subtree = tree.subtreeIds(draggedId);
    const std::unordered_set<qint64> moving(subtree.begin(), subtree.end());
    // The dragged row's descendants travel with it, so they cannot mark the drop place.
    std::vector<const Category *> remaining;
    for (const FlatCategoryRow &row : rows) {
        if (!row.category.id() || !moving.contains(*row.category.id()))
            remaining.push_back(&row.category);
    }
    const int start = std::clamp(newIndex, 0, int(remaining.size()));
    std::optional<qint64> beforeId;
    for (std::size_t at = std::size_t(start); at < remaining.size(); ++at) {
        if (remaining[at]->parentId() == dragged.parentId()) {
            beforeId = remaining[at]->id();
            break;
        }
    }
    std::vector<qint64> siblings;
    for (const Category &sibling : tree.childrenOf(dragged.parentId())) {
        if (sibling.id())
            siblings.push_back(*sibling.id());
    }
    // An only child has no other place among its siblings.
    const auto current = std::ranges::find(siblings, draggedId);
    if (current == siblings.end() || siblings.size() < 2)
        return std::nullopt;
    const auto currentPosition = current - siblings.begin();
    siblings.erase(current);
    auto targetPosition = std::ptrdiff_t(siblings.size());
    if (beforeId) {
        const auto before = std::ranges::find(siblings, *beforeId);
        if (before == siblings.end())
            return std::nullopt;
        targetPosition = before - siblings.begin();
    }
    // Both positions are comparable because the dragged id is already erased. With rows A, A1
    // (child of A), B, dragging B from 2 to 1 finds no sibling after the drop place; the target is
    // the end of [A], 1, which equals B's old position, so no move results.
    if (targetPosition == currentPosition)
        return std::nullopt;
    return CategoryMove{.id = draggedId, .parentId = dragged.parentId(), .beforeId = beforeId};
}

bool acceptsCategoryDrop(const Category &dragged, CategoryDragIntent intent, const Category &target)
{
    if (dragged.id() == target.id())
        return false;
    return intent == CategoryDragIntent::reparent || dragged.parentId() == target.parentId();
}

std::optional<CategoryMove> categoryDropMove(const Category &dragged, CategoryDragIntent intent,
                                             const Category &target)
{
    if (!dragged.id() || !target.id() || !acceptsCategoryDrop(dragged, intent, target))
        return std::nullopt;
    // `beforeId` stays empty here, which puts the category after the target's last child.
    if (intent == CategoryDragIntent::reparent)
        return CategoryMove{.id = *dragged.id(), .parentId = target.id()};
    return CategoryMove{.id = *dragged.id(), .parentId = dragged.parentId(), .beforeId = target.id()};
}

} // namespace orvel
