#pragma once

#include <QStringList>

namespace orvel {

class SqlConnection;

// The 43 synchronised tables, in the order the sync support visits them.
const QStringList &synchronisedTables();

// sync_metadata with its row, the outbox with its indexes, and for every synchronised
// table that exists its sync_id column, backfilled identities, identity index and
// outbox triggers; ends with the canonical triggers of the creator link tables.
// Repeatable.
void createSyncSupport(SqlConnection &database);
void createSyncOutboxTable(SqlConnection &database);
void addSyncRetrySupport(SqlConnection &database);
void ensureSyncRequestIdSupport(SqlConnection &database);
void createSyncSnapshotSupport(SqlConnection &database);
void createSyncConflictSupport(SqlConnection &database);
void createSyncInboxSupport(SqlConnection &database);
// Receipts of another shape are dropped and the table made anew.
void createSyncAcknowledgedMutationReceipts(SqlConnection &database);
// daily_records, focus_sessions and routine_platforms never travel: their sync
// triggers and queued outbox rows go.
void removeNonTransportedSyncArtifacts(SqlConnection &database);

} // namespace orvel
