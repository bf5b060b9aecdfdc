#pragma once

#include <QString>

namespace orvel {

class SqlConnection;

// (Re)creates the three outbox triggers of a synchronised table: the insert trigger
// gives a row without sync_id (or with an empty one) its identity (device id, ':' and 32 hex digits); while
// an account is bound each trigger replaces the entity's queued rows with one upsert
// or delete. The update trigger's change test covers the table's current columns.
// The table must exist.
void createSyncTriggers(SqlConnection &database, const QString &table);
// Drops the three outbox triggers of `table` where they exist.
void dropSyncTriggers(SqlConnection &database, const QString &table);
// `table` stops travelling: its outbox triggers and its queued outbox rows go.
void stopSyncingTable(SqlConnection &database, const QString &table);
// createSyncTriggers for every synchronised table that exists, in list order.
void refreshSyncTriggers(SqlConnection &database);
// Gives every synchronised table whose insert trigger differs from the current one the current
// one, creator relations aside (their insert triggers are their own); a file whose triggers are
// current is not written.
void refreshSyncInsertTriggers(SqlConnection &database);
// Drops every trigger whose SQL mentions the outbox (before the outbox is rebuilt).
void dropSyncOutboxTriggers(SqlConnection &database);
// Drops triggers that still write into a former copy of the outbox and recreates the
// triggers of their tables.
void repairStaleSyncOutboxTriggers(SqlConnection &database);
// Makes sure the time-entry tables have their note and source columns and that their
// update triggers see changes of both.
void repairTimerHistorySyncTriggers(SqlConnection &database);

} // namespace orvel
