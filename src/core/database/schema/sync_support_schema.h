#pragma once

#include <QStringList>

namespace orvel {

class SqlConnection;

// The 43 synchronised tables, in the order the sync support visits them.
const QStringList &synchronisedTables();

struct SyncSupportOptions {
    // Queue an upsert for every existing row of the synchronised tables (while an
    // account is bound), for a file that had rows before sync support.
    bool seedExistingRows = false;
};

// sync_metadata with its row, the outbox with its indexes, and for every synchronised
// table that exists its sync_id column, backfilled identities, identity index, the
// seeded upserts when asked for, and outbox triggers; ends with the canonical triggers
// of the creator link tables. Repeatable.
void createSyncSupport(SqlConnection &database, const SyncSupportOptions &options = {});
// The sync_id column, backfilled identities and unique identity index of each of
// `tables` that exists, without touching triggers or the outbox.
void addSyncIdentities(SqlConnection &database, const QStringList &tables);
void createSyncOutboxTable(SqlConnection &database);
// Rebuilds an outbox of the first shape into the current one, keeping its rows and
// their ids; without an outbox it is the plain sync support step.
void upgradeSyncOutbox(SqlConnection &database);
void addSyncRetrySupport(SqlConnection &database);
void ensureSyncRequestIdSupport(SqlConnection &database);
// Rebuilds an outbox whose state CHECK lacks "blocked_local_only", keeping every row;
// an outbox that admits it is left alone, no outbox means the plain sync support step.
void addSyncBlockedLocalOnlyState(SqlConnection &database);
// While no account is bound the outbox queues nothing worth keeping: empties it.
void clearDormantSyncOutbox(SqlConnection &database);
void createSyncSnapshotSupport(SqlConnection &database);
void createSyncConflictSupport(SqlConnection &database);
void createSyncInboxSupport(SqlConnection &database);
// Receipts of another shape are dropped and the table made anew.
void createSyncAcknowledgedMutationReceipts(SqlConnection &database);
// daily_records, focus_sessions and routine_platforms never travel: their sync
// triggers and queued outbox rows go.
void removeNonTransportedSyncArtifacts(SqlConnection &database);

} // namespace orvel
