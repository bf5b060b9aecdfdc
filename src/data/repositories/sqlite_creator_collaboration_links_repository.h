#pragma once

#include "domain/repositories/creator_collaboration_links_repository.h"

#include <QStringList>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The links of collaborations to content ideas and inventory records. A link row's sync id
// is derived from both parents' sync ids, so every device removes the same row.
class SqliteCreatorCollaborationLinksRepository : public CreatorCollaborationLinksRepository {
public:
    explicit SqliteCreatorCollaborationLinksRepository(AppDatabase &database) : _database(database) {}

    CreatorCollaborationLinkSelection loadSelection(const std::optional<QString> &collaborationSyncId,
                                                    CreatorCollaborationLinkKind kind) override;

    // Applies one delta inside the collaboration save's transaction: every added target is
    // resolved before anything is written; adding a stored link or removing a missing one
    // changes nothing.
    static void applyChangesInTransaction(SqlConnection &transaction, const QStringList &addedSyncIds,
                                          const QString &collaborationSyncId, CreatorCollaborationLinkKind kind,
                                          const QStringList &removedSyncIds);

private:
    AppDatabase &_database;
};

} // namespace orvel
