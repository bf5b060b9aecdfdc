#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_production_stage_repository.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;
class SqlRow;

// The production stages (written only by synchronisation) and an idea's metadata. The
// static operations run on an executor or transaction the caller already holds.
class SqliteCreatorProductionStageRepository : public CreatorProductionStageRepository {
public:
    // The clock stamps the custom field values a metadata save writes.
    explicit SqliteCreatorProductionStageRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<CreatorProductionStage> loadStages() override;
    std::optional<CreatorContentIdea> loadIdeaMetadata(qint64 ideaId) override;
    CreatorContentIdea saveIdeaMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                        const CreatorContentIdea &edited, const CreatorContentIdea &opened) override;

    // The active idea joined with its stage's name.
    static std::optional<CreatorContentIdea> readIdeaMetadata(SqlConnection &executor, qint64 ideaId);
    // Rows of creator_content_ideas with `production_stage_name` set from their stage;
    // rows without any stage come back untouched, without a read.
    static std::vector<SqlRow> withStageNames(SqlConnection &executor, std::vector<SqlRow> rows);
    // Refuses a stage that is missing, of another status, or archived (unless it is
    // `retainedSyncId`, the stage the idea already has).
    static void validateSelection(SqlConnection &transaction, const CreatorContentIdea &idea,
                                  const std::optional<QString> &retainedSyncId = std::nullopt);

private:
    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
