#pragma once

#include "domain/models/category.h"

#include <vector>

namespace orvel {

// One row of the quick-task window's category list: a category and its depth in the tree
// (0 for a top-level row).
struct WidgetCategoryRow {
    Category category;
    int depth = 0;
    bool operator==(const WidgetCategoryRow &) const = default;
};

// The usable categories (id above 0, not deleted; the first of two with one id) as a tree walked
// depth first, each level by sort order, then lower-cased trimmed name, then id. A category
// whose parent is missing or deleted is top-level. Those caught in a parent cycle come last:
// each still unvisited one in the same order starts a walk at depth 0, so none is lost and the
// walk ends.
std::vector<WidgetCategoryRow> flattenWidgetCategories(const std::vector<Category> &categories);

} // namespace orvel
