/*
 * Holds an inventory record as a value that is filled from a row or a field struct and then read
 * through accessors. There is no copyWith, so a change means building a new record from a full set
 * of fields.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorDeviceFields {
    // Read from the row but not written by toDatabaseMap.
    std::optional<qint64> id{};
    QString name{};
    std::optional<Instant> dueDate{};
    std::optional<Instant> receivedDate{};
    std::optional<qint64> categoryId{};
    Instant createdAt{};
};

// One inventory record, a row of `creator_devices`; it carries no sync id.
class CreatorDevice {
public:
    explicit CreatorDevice(CreatorDeviceFields fields) : _f(std::move(fields)) {}

    static CreatorDevice fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;

    const std::optional<qint64> &id() const { return _f.id; }
    // The reference points into this record and is valid only while the record lives.
    const QString &name() const { return _f.name; }
    const std::optional<Instant> &dueDate() const { return _f.dueDate; }
    const std::optional<Instant> &receivedDate() const { return _f.receivedDate; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const Instant &createdAt() const { return _f.createdAt; }

private:
    CreatorDeviceFields _f;
};

} // namespace orvel
