#pragma once

#include "core/database/sqlite/sql_value.h"
#include "domain/models/creator/creator_content_status.h"

#include <QString>
#include <optional>

namespace orvel {

struct CreatorProductionStageFields {
    std::optional<QString> syncId{};
    QString name{};
    CreatorContentStatus baseStatus = CreatorContentStatus::idea; // the status the stage refines
    bool isArchived = false;
};

// A user-defined production step of one content status; a row of
// `creator_production_stages`, which only synchronisation writes.
class CreatorProductionStage {
public:
    explicit CreatorProductionStage(CreatorProductionStageFields fields) : _f(std::move(fields)) {}

    // Strict: a column of another type, an unknown base status or a time that does not
    // parse fails the read.
    static CreatorProductionStage fromDatabaseMap(const SqlRow &row);

    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &name() const { return _f.name; }
    CreatorContentStatus baseStatus() const { return _f.baseStatus; }
    bool isArchived() const { return _f.isArchived; }

private:
    CreatorProductionStageFields _f;
};

} // namespace orvel
