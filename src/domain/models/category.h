/*
 * Models a planner category as a value, with its data in a plain struct and read access through a
 * class. Deletion is a flag on the category, so code that lists categories has to look at it.
 * copyWith can change the id, name and sort order; parent, priority and the deletion flag carry
 * over.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CategoryFields {
    std::optional<qint64> id{};
    QString name{};
    // Refers to another category by its id; nothing here checks that it exists.
    std::optional<qint64> parentId{}; // the parent of a subcategory
    Instant createdAt{};
    // Fractional, so a category can be placed between two others: 1.5 falls between 1 and 2.
    double sortOrder = 0.0;
    // Also the value fromDatabaseMap uses when a row has none.
    qint64 priority = 3;
    bool isDeleted = false; // soft-deleted
    bool operator==(const CategoryFields &other) const = default;
};

// Unset keeps the field.
struct CategoryChanges {
    std::optional<qint64> id{};
    std::optional<QString> name{};
    std::optional<double> sortOrder{};
};

// A planner category (a row of `categories`).
class Category {
public:
    explicit Category(CategoryFields fields) : _f(std::move(fields)) {}

    static Category fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    Category copyWith(const CategoryChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    const std::optional<qint64> &parentId() const { return _f.parentId; }
    const Instant &createdAt() const { return _f.createdAt; }
    double sortOrder() const { return _f.sortOrder; }
    qint64 priority() const { return _f.priority; }
    bool isDeleted() const { return _f.isDeleted; }

    bool operator==(const Category &other) const = default;

private:
    CategoryFields _f;
};

} // namespace orvel
