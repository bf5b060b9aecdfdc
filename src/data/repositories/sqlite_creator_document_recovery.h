#pragma once

#include "core/utils/clock.h"
#include "data/repositories/sqlite_creator_workspace_store.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/repositories/creator_document_recovery_port.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// Restores a creator document from a draft or revision of its history, or copies one out as
// a new content idea. Each runs in one write transaction that first checks the editor's
// session and the previewed entry, writes the idea, its blocks and its column layout, reads
// them back and rolls everything back unless they hold what was restored.
class SqliteCreatorDocumentRecovery : public CreatorDocumentRecoveryPort {
public:
    explicit SqliteCreatorDocumentRecovery(AppDatabase &database, Clock clock = systemClock);

    CreatorDocumentRecoveryTarget readTarget(const DocumentDraftSession &session) override;
    CreatorDocumentRecoveryResult restore(const std::optional<Json> &targetLayout,
                                          const QList<CreatorIdeaTask> &targetTasks,
                                          const DocumentRevisionSnapshot &previewed,
                                          const DocumentRevisionSnapshot &targetSnapshot,
                                          const DocumentDraftSession &session,
                                          const DocumentRecoveryReference &reference) override;
    CreatorDocumentRecoveryResult createCopy(const DocumentRevisionSnapshot &previewed,
                                             const DocumentDraftSession &session,
                                             const DocumentRecoveryReference &reference) override;

    // A new content idea made from `snapshot` inside the caller's write transaction.
    CreatorDocumentRecoveryResult createCopyInTransaction(SqlConnection &transaction,
                                                          const DocumentRevisionSnapshot &snapshot);

private:
    AppDatabase &_database;
    Clock _clock;
    SqliteDocumentRecoveryStore _store;
    SqliteCreatorWorkspaceStore _workspace;
};

} // namespace orvel
