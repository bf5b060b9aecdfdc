/*
 * Holds a content idea as a value with read-only accessors. Reading a row or passing a filled
 * field struct creates one, and copyWith applies a set of changes to a copy, leaving the original
 * untouched.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/models/creator/creator_content_status.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorContentIdeaFields {
    // Read from the row but, like syncId, left out of toDatabaseMap, so a caller that updates a
    // row has to select it by other means.
    std::optional<qint64> id{};
    std::optional<QString> syncId{};
    QString title{};
    // Stands for two columns, the status text and the completion flag.
    CreatorContentStatus status = CreatorContentStatus::idea;
    std::optional<Instant> plannedDate{};
    bool isCritical = false;
    QString markdownBody{};
    std::optional<QString> productionStageSyncId{};
    std::optional<QString> productionStageName{}; // joined in by the store, never written
    Instant createdAt{};
};

// Unset or null keeps the first five; the production stage fields are cleared by null.
struct CreatorContentIdeaChanges {
    std::optional<QString> title{};
    std::optional<CreatorContentStatus> status{};
    // Has no state for clearing, since an unset value already means keep.
    std::optional<Instant> plannedDate{};
    std::optional<bool> isCritical{};
    std::optional<QString> markdownBody{};
    // Nullable separates a change to null from no change, which a plain optional cannot do.
    Nullable<QString> productionStageSyncId{};
    Nullable<QString> productionStageName{};
};

// One row of `creator_content_ideas`.
class CreatorContentIdea {
public:
    // Takes the fields as they are, without any check.
    explicit CreatorContentIdea(CreatorContentIdeaFields fields) : _f(std::move(fields)) {}

    static CreatorContentIdea fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    CreatorContentIdea copyWith(const CreatorContentIdeaChanges &changes) const;

    // The production stage's name, or the Turkish name of the status.
    QString productionLabel() const;

    // The accessors that return references point into this object, so a reference taken from a
    // temporary, such as the result of copyWith, must not outlive the expression.
    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &title() const { return _f.title; }
    CreatorContentStatus status() const { return _f.status; }
    const std::optional<Instant> &plannedDate() const { return _f.plannedDate; }
    bool isCritical() const { return _f.isCritical; }
    const QString &markdownBody() const { return _f.markdownBody; }
    const std::optional<QString> &productionStageSyncId() const { return _f.productionStageSyncId; }
    const std::optional<QString> &productionStageName() const { return _f.productionStageName; }
    const Instant &createdAt() const { return _f.createdAt; }

private:
    CreatorContentIdeaFields _f;
};

} // namespace orvel
