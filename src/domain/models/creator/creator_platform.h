#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorPlatformFields {
    std::optional<qint64> id{};
    std::optional<QString> syncId{};
    QString name{};
    Instant createdAt{};
    qint64 priority = 3; // not clamped; readers clamp to 1..5 where they use it
};

// One row of `creator_platforms`.
class CreatorPlatform {
public:
    explicit CreatorPlatform(CreatorPlatformFields fields) : _f(std::move(fields)) {}

    static CreatorPlatform fromDatabaseMap(const SqlRow &row);
    // `sync_id` comes first, and only when the platform has one.
    SqlRow toDatabaseMap() const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &name() const { return _f.name; }
    const Instant &createdAt() const { return _f.createdAt; }
    qint64 priority() const { return _f.priority; }

private:
    CreatorPlatformFields _f;
};

} // namespace orvel
