#pragma once

#include "data/repositories/document_recovery_sync_transaction.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/sync/sync_change.h"

#include <QSet>
#include <memory>

namespace orvel {

class AppDatabase;
class SqlConnection;

// What the sync apply store calls in each write transaction in which it applies remote
// changes: begin before the first change (while the account is still bound), before ahead
// of every applied change, retainUnapplied for every change refused for a pending local
// one, and finish before the commit. Creator documents the changes touch stay recoverable.
class SqliteCreatorSyncRecovery {
public:
    static std::unique_ptr<SqliteCreatorSyncRecovery> begin(AppDatabase &database, SqlConnection &transaction,
                                                            Clock clock = systemClock);

    void before(const SyncChange &change);
    void retainUnapplied(const SyncChange &change);
    void finish();

private:
    SqliteCreatorSyncRecovery(AppDatabase &database, SqlConnection &transaction, Clock clock);
    // The owner sync ids of the creator documents `change` touches, in a stable order.
    QStringList _owners(const SyncChange &change) const;

    SqlConnection &_transaction;
    SqliteDocumentRecoveryStore _store;
    std::unique_ptr<DocumentRecoverySyncTransaction> _capture;
};

} // namespace orvel
