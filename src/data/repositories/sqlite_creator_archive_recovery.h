#pragma once

#include "data/repositories/sqlite_creator_workspace_store.h"
#include "domain/repositories/creator_archive_recovery_port.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// Shows an archived content idea as a read-only document and brings it back to the active list
// when nothing changed since the preview; only the archive flag changes.
class SqliteCreatorArchiveRecovery : public CreatorArchiveRecoveryPort {
public:
    explicit SqliteCreatorArchiveRecovery(AppDatabase &database);

    CreatorArchivedDocumentPreview preview(const CreatorContentIdea &listed) override;
    CreatorContentIdea restore(const CreatorArchivedDocumentPreview &preview) override;

private:
    struct Archived;

    Archived _read(SqlConnection &transaction, const CreatorContentIdea &listed);

    AppDatabase &_database;
    SqliteCreatorWorkspaceStore _workspace;
};

} // namespace orvel
