/*
 * Holds an inventory category as a value, filled from a row or a field struct and read through
 * accessors.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorDeviceCategoryFields {
    std::optional<qint64> id{};
    // Taken from the row when present; toDatabaseMap leaves it out, so a sync id set here does not
    // reach the table through that map.
    std::optional<QString> syncId{};
    QString name{};
    Instant createdAt{};
    // Also 0.0 when the row holds no sort order.
    double sortOrder = 0.0;
};

// One row of `creator_device_categories`: a category of the inventory.
class CreatorDeviceCategory {
public:
    explicit CreatorDeviceCategory(CreatorDeviceCategoryFields fields) : _f(std::move(fields)) {}

    static CreatorDeviceCategory fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &name() const { return _f.name; }
    const Instant &createdAt() const { return _f.createdAt; }
    double sortOrder() const { return _f.sortOrder; }

private:
    CreatorDeviceCategoryFields _f;
};

} // namespace orvel
