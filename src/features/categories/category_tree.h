#pragma once

#include "domain/models/category.h"

#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvel {

// One row of the flattened tree: a category and how deep it is shown (0 at the top).
struct FlatCategoryRow {
    Category category;
    int depth = 0;
};

// The category list as the categories page arranges it: the children of every parent in
// list order, and the tree flattened depth first so that each listed category with an id
// is one row, each parent directly above its children. A category whose parent is not
// listed, and categories whose parents form a loop, are shown at the top with their own
// sub-trees, so no category is lost and none repeats.
class CategoryTree {
public:
    explicit CategoryTree(std::vector<Category> categories = {});

    const std::vector<Category> &categories() const { return _categories; }
    const std::vector<FlatCategoryRow> &rows() const { return _rows; }
    // The categories with `parentId` (none: the top level), in list order.
    const std::vector<Category> &childrenOf(const std::optional<qint64> &parentId) const;
    // The row of a category, if it has one.
    std::optional<int> rowOf(qint64 categoryId) const;
    // The rows cut into branches: a row of depth 0 starts one, a deeper row joins it.
    std::vector<std::vector<int>> branches() const;
    // The id and the ids of every descendant, each once.
    std::vector<qint64> subtreeIds(qint64 categoryId) const;
    // The category and the ancestors it reaches through listed parents, each once.
    std::vector<qint64> ancestorsOf(qint64 categoryId) const;

private:
    void _flatten();
    const Category *_find(qint64 id) const;

    std::vector<Category> _categories;
    // The keys in the order of their first occurrence in the list; the top level is `nullopt`.
    std::vector<std::optional<qint64>> _parentOrder;
    std::unordered_map<qint64, std::vector<Category>> _childrenById;
    std::vector<Category> _topLevel;
    std::unordered_map<qint64, std::size_t> _indexById;
    std::vector<FlatCategoryRow> _rows;
    std::unordered_map<qint64, int> _rowById;
};

// A duration as the category screens write it: "0 dk", "45 dk", "1 sa 05 dk".
QString formatCategoryTime(qint64 seconds);

} // namespace orvel
