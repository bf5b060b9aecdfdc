#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_sync_conflicts_port.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// The sync conflicts recorded for creator documents, read under the write path so that a page,
// a read and a copy never interleave with a sync apply that records them. Rows are never
// changed or deleted; only a copy writes, as a new idea.
class SqliteCreatorSyncConflicts : public CreatorSyncConflictsPort {
public:
    explicit SqliteCreatorSyncConflicts(AppDatabase &database, Clock clock = systemClock);

    CreatorStoredSyncConflictPage page(std::optional<qint64> beforeId = std::nullopt) override;
    CreatorStoredSyncConflictPreview read(const CreatorStoredSyncConflictItem &item) override;
    CreatorDocumentRecoveryResult createCopy(bool remoteSide, const CreatorStoredSyncConflictItem &item,
                                             const DocumentRevisionSnapshot &previewed) override;

private:
    CreatorStoredSyncConflictPreview _read(SqlConnection &transaction, const CreatorStoredSyncConflictItem &item);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
