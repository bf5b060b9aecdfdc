#pragma once

#include "domain/repositories/category_repository.h"

namespace orvel {

class AppDatabase;

// The category tree of table `categories`. Siblings share a parent (NULL for the roots)
// and count soft-deleted rows too; a subtree holds a category and all its descendants,
// soft-deleted ones included. `move` and `deleteCategory` run in one transaction each;
// `create` and `updatePriority` are plain statements on the writer.
class SqliteCategoryRepository : public CategoryRepository {
public:
    explicit SqliteCategoryRepository(AppDatabase &database) : _database(database) {}

    std::vector<Category> list(bool includeDeleted = false) override;
    Category create(const Category &category) override;
    void move(qint64 categoryId, std::optional<qint64> parentId, std::optional<qint64> beforeId) override;
    void updatePriority(qint64 categoryId, qint64 priority) override;
    void deleteCategory(qint64 categoryId) override;

private:
    AppDatabase &_database;
};

} // namespace orvel
