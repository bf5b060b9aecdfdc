#pragma once

#include "features/categories/category_tree.h"

#include <optional>

namespace orvel {

// One move of the category store: the category goes under `parentId` (none: the top level),
// directly before `beforeId` or after the last sibling when there is none.
struct CategoryMove {
    qint64 id = 0;
    std::optional<qint64> parentId{};
    std::optional<qint64> beforeId{};
    bool operator==(const CategoryMove &) const = default;
};

// What a drag from a card's handle asks for: the drag handle reorders among the siblings, the
// folder handle makes the category another one's last child.
enum class CategoryDragIntent { reorder, reparent };

// The narrow list's finished drag of the row at `oldIndex` to `newIndex` (its index once that
// row is taken out of its old place): the category moves among its own siblings only, before
// the first of them that follows the drop place, or to their end. Nothing when the order would
// not change.
std::optional<CategoryMove> narrowCategoryReorder(const CategoryTree &tree, int oldIndex, int newIndex);

// Whether a card of `target` takes a drag of `dragged` with `intent`: a reparent drag of any
// other category; a reorder drag of another category with the same parent.
bool acceptsCategoryDrop(const Category &dragged, CategoryDragIntent intent, const Category &target);
// The move a drop makes, when the card takes it.
std::optional<CategoryMove> categoryDropMove(const Category &dragged, CategoryDragIntent intent,
                                             const Category &target);

} // namespace orvel
