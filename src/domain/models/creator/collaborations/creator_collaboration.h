#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/creator/collaborations/creator_collaboration_details.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorCollaborationFields {
    std::optional<qint64> id{};      // none before insert
    std::optional<QString> syncId{}; // none before insert; the database fills it
    QString title{};
    std::optional<QString> statusSyncId{}; // none: no status
    Instant createdAt{};
    Instant updatedAt{};
    CreatorCollaborationDetails details{};

    bool operator==(const CreatorCollaborationFields &other) const = default;
};

// Unset keeps the field; id, sync id and status stay.
struct CreatorCollaborationChanges {
    std::optional<QString> title{};
    std::optional<CreatorCollaborationDetails> details{};
    std::optional<Instant> createdAt{};
    std::optional<Instant> updatedAt{};
};

// A piece of joint work with another party; a row of `creator_collaborations`.
class CreatorCollaboration {
public:
    explicit CreatorCollaboration(CreatorCollaborationFields fields) : _f(std::move(fields)) {}

    // A missing or NULL `details_json` gives empty details; stored details that fail
    // CreatorCollaborationDetails::fromMap fail the read.
    static CreatorCollaboration fromDatabaseMap(const SqlRow &row);
    // `sync_id` only when present; details as the JSON text of their map; times as UTC text.
    SqlRow toDatabaseMap() const;
    CreatorCollaboration copyWith(const CreatorCollaborationChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &statusSyncId() const { return _f.statusSyncId; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }
    const CreatorCollaborationDetails &details() const { return _f.details; }

    bool operator==(const CreatorCollaboration &other) const = default;

private:
    CreatorCollaborationFields _f;
};

} // namespace orvel
