#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorCollaborationStatusFields {
    std::optional<qint64> id{};      // none before insert
    std::optional<QString> syncId{}; // none before insert; the database fills it
    QString name{};
    double sortOrder = 0.0;
    Instant createdAt{};
    Instant updatedAt{};

    bool operator==(const CreatorCollaborationStatusFields &other) const = default;
};

// Unset keeps the field.
struct CreatorCollaborationStatusChanges {
    std::optional<QString> name{};
};

// A user-defined status of collaborations; a row of `creator_collaboration_statuses`.
class CreatorCollaborationStatus {
public:
    explicit CreatorCollaborationStatus(CreatorCollaborationStatusFields fields) : _f(std::move(fields)) {}

    static CreatorCollaborationStatus fromDatabaseMap(const SqlRow &row);
    // `sync_id` only when present; times as UTC text.
    SqlRow toDatabaseMap() const;
    CreatorCollaborationStatus copyWith(const CreatorCollaborationStatusChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &name() const { return _f.name; }
    double sortOrder() const { return _f.sortOrder; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    bool operator==(const CreatorCollaborationStatus &other) const = default;

private:
    CreatorCollaborationStatusFields _f;
};

} // namespace orvel
