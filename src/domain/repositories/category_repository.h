#pragma once

#include "domain/models/category.h"

#include <optional>
#include <vector>

namespace orvel {

// The category tree: categories nest, are ordered among their siblings and are deleted
// softly, a whole subtree at a time.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;

    // Roots first, then by parent, sibling order and name.
    virtual std::vector<Category> list(bool includeDeleted = false) = 0;
    // Without a positive sort order the category goes after its siblings.
    virtual Category create(const Category &category) = 0;
    // Places the category under `parentId` (the root level without one) right before
    // `beforeId`, or last; the new siblings are renumbered 1..n.
    virtual void move(qint64 categoryId, std::optional<qint64> parentId, std::optional<qint64> beforeId) = 0;
    // The priority is limited to 1..5.
    virtual void updatePriority(qint64 categoryId, qint64 priority) = 0;
    // Soft-deletes the category and its descendants and takes them off tasks and routines.
    virtual void deleteCategory(qint64 categoryId) = 0;
};

} // namespace orvel
