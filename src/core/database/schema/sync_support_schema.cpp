/*
 * Creates and upgrades the SQLite side of synchronisation: the outbox of queued local changes, the
 * row holding this installation's device and account, and the tables that stage incoming data or
 * record conflicts and acknowledgements. createSyncSupport brings the outbox up to shape first,
 * then walks the synchronised tables and gives each existing one an identity, seeded rows if asked
 * for, and triggers. New columns are added in place, while a changed outbox CHECK needs a rebuild
 * that drops the triggers, copies the rows and restores the triggers. The steps share only the
 * database, so columns must exist before the indexes that name them.
 */
#include "core/database/schema/sync_support_schema.h"

#include "core/database/schema/creator_relation_triggers.h"
#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/instant.h"

#include <algorithm>

namespace orvel {

// The list order becomes queue order when createSyncSupport seeds the outbox: rows of an earlier
// table get lower outbox ids than rows of a later one. It is not a parent-before-child order,
// since tasks stands before categories.
const QStringList &synchronisedTables()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList tables = {
        QStringLiteral("note_folders"),
        QStringLiteral("note_documents"),
        QStringLiteral("note_links"),
        QStringLiteral("creator_custom_field_definitions"),
        QStringLiteral("creator_custom_field_values"),
        QStringLiteral("creator_workflow_applications"),
        QStringLiteral("creator_production_stages"),
        QStringLiteral("creator_workflow_packages"),
        QStringLiteral("creator_collaboration_ideas"),
        QStringLiteral("creator_collaboration_devices"),
        QStringLiteral("platform_time_entries"),
        QStringLiteral("creator_workspace_documents"),
        QStringLiteral("tags"),
        QStringLiteral("task_recurrence_series"),
        QStringLiteral("tasks"),
        QStringLiteral("task_tag_links"),
        QStringLiteral("task_recurrence_overrides"),
        QStringLiteral("task_recurrence_completion_tokens"),
        QStringLiteral("task_saved_filters"),
        QStringLiteral("task_saved_searches"),
        QStringLiteral("categories"),
        QStringLiteral("time_entries"),
        QStringLiteral("routines"),
        QStringLiteral("routine_completion_tokens"),
        QStringLiteral("routine_time_entries"),
        QStringLiteral("category_time_entries"),
        QStringLiteral("budget_entries"),
        QStringLiteral("budget_subscriptions"),
        QStringLiteral("budget_categories"),
        QStringLiteral("focus_weekly_goals"),
        QStringLiteral("creator_platform_goals"),
        QStringLiteral("creator_platform_goal_progress_events"),
        QStringLiteral("creator_device_categories"),
        QStringLiteral("creator_devices"),
        QStringLiteral("creator_platforms"),
        QStringLiteral("creator_content_ideas"),
        QStringLiteral("creator_idea_tasks"),
        QStringLiteral("creator_time_entries"),
        QStringLiteral("creator_collaboration_statuses"),
        QStringLiteral("creator_collaborations"),
        QStringLiteral("creator_platform_devices"),
        QStringLiteral("creator_platform_ideas"),
        QStringLiteral("creator_device_ideas"),
    };
    return tables;
}

namespace {

// Row 1 of sync_metadata (device and account of this installation), when there is one.
std::vector<SqlRow> installationRow(SqlConnection &database)
{
    // The table must exist, or SQLite rejects the statement. As id is the primary key, the result
    // holds one row at most, and callers test for an empty result before they use front().
    return database.query(QStringLiteral("SELECT device_id, account_id FROM sync_metadata WHERE id = 1"));
}

// Kept apart from createOutboxIndexes because it names next_attempt_at, which an older outbox
// gains only in addSyncRetrySupport.
void createOutboxRetryIndex(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sync_outbox_retry ON sync_outbox(state, next_attempt_at, changed_at, id)"));
}

// The lease index names lease_until, so the retry columns must be there first. The unique partial
// index allows one pending or blocked_local_only row per entity; in_flight, failed and dead_letter
// rows fall outside it, so a new change can be queued while an earlier one is still in flight.
// Creating it fails if the table already holds two such rows for one entity.
void createOutboxIndexes(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE INDEX IF NOT EXISTS idx_sync_outbox_state ON sync_outbox(state, changed_at, id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_outbox_pending_entity ON sync_outbox(entity_type, entity_key)
  WHERE state IN ('pending', 'blocked_local_only');
CREATE INDEX IF NOT EXISTS idx_sync_outbox_lease ON sync_outbox(state, lease_until, changed_at, id);
CREATE INDEX IF NOT EXISTS idx_sync_outbox_claim_order ON sync_outbox(changed_at, id)
  WHERE state IN ('pending', 'failed');
)sql"));
}

// Gives one synchronised table its identity column, backfilled ids and unique index.
void addSyncIdentity(SqlConnection &database, const QString &table, const SqlValue &deviceId)
{
    // Identifiers cannot be bound as parameters, so the table name goes into the SQL text in
    // quoted form.
    const QString quotedTable = quoteSqlIdentifier(table);
    // ALTER TABLE cannot add a UNIQUE column in SQLite, which is why uniqueness comes from a
    // separate index below.
    if (!tableColumnNames(database, table).contains(QStringLiteral("sync_id")))
        database.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN sync_id TEXT").arg(quotedTable));
    // randomblob runs anew for each row, so a row of tags on device ab12 gets "ab12:tags:" and its
    // own 32 hex digits. Rows that already have an identity keep it. A NULL device id would make
    // the whole concatenation NULL and leave the rows without identity.
    database.execute(QStringLiteral("UPDATE %1 SET sync_id = ? || ':' || ? || ':' || lower(hex(randomblob(16))) "
                                    "WHERE sync_id IS NULL OR trim(sync_id) = ''")
                         .arg(quotedTable),
                     {deviceId, table});
    // Must follow the backfill: two rows with an empty sync_id would collide in the index, whereas
    // NULLs do not. For tags the index is named idx_sync_tags_identity.
    database.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2(sync_id)")
                         .arg(quoteSqlIdentifier(QStringLiteral("idx_sync_%1_identity").arg(table)), quotedTable));
}

// Queues an upsert for every row of `table` whose entity has nothing pending or held.
void seedSyncOutbox(SqlConnection &database, const QString &table, const QString &now)
{
    // The NOT EXISTS test keeps the insert within the unique index on pending and
    // blocked_local_only rows, and makes a second seeding add nothing for entities still queued.
    // An entity whose only row is in_flight or failed does get a new one. entity_key is NOT NULL,
    // so the identities must be backfilled before this runs. Ordering by rowid hands out outbox
    // ids in row order.
    database.execute(QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, "
                                    "changed_at, created_at) "
                                    "SELECT ?, row.sync_id, 'upsert', '{}', ?, ? FROM %1 AS row "
                                    "WHERE NOT EXISTS (SELECT 1 FROM sync_outbox AS queued "
                                    "WHERE queued.entity_type = ? AND queued.entity_key = row.sync_id "
                                    "AND queued.state IN ('pending', 'blocked_local_only')) "
                                    "ORDER BY row.rowid")
                         .arg(quoteSqlIdentifier(table)),
                     {table, now, now, table});
}

// The fourteen outbox columns in table order.
const QStringList &outboxColumns()
{
    // Positions matter: upgradeSyncOutbox takes the first ten as the oldest shape and the eleventh
    // as request_id, leaving the three lease and retry columns at the end. A new column belongs
    // after these.
    static const QStringList columns = {
        QStringLiteral("id"),          QStringLiteral("entity_type"),   QStringLiteral("entity_key"),
        QStringLiteral("operation"),   QStringLiteral("payload_json"),  QStringLiteral("changed_at"),
        QStringLiteral("state"),       QStringLiteral("attempt_count"), QStringLiteral("last_error"),
        QStringLiteral("created_at"),  QStringLiteral("request_id"),    QStringLiteral("claim_token"),
        QStringLiteral("lease_until"), QStringLiteral("next_attempt_at"),
    };
    return columns;
}

// Moves the outbox aside as `formerName`, makes it anew and copies each of `columns`
// from the matching expression of `sources`, ids included, so the queue order stays.
// The triggers that write the outbox go first, or the rename would carry them along
// to the former table; every synchronised table gets its triggers back at the end.
void rebuildSyncOutbox(SqlConnection &database, const QString &formerName, const QStringList &columns,
                       const QStringList &sources, bool withRetryIndex)
{
    // The name must be free, since SQLite refuses to rename onto an existing table. The columns
    // and sources lists are matched by position and must have equal length.
    const QString former = quoteSqlIdentifier(formerName);
    dropSyncOutboxTriggers(database);
    database.execute(QStringLiteral("ALTER TABLE sync_outbox RENAME TO %1").arg(former));
    createSyncOutboxTable(database);
    // Columns left out of the list take their defaults. Writing explicit ids also moves the
    // AUTOINCREMENT counter up to the highest copied id, so later rows still queue behind the old
    // ones.
    database.execute(QStringLiteral("INSERT INTO sync_outbox (%1) SELECT %2 FROM %3 ORDER BY id")
                         .arg(columns.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), former));
    // The old indexes followed the renamed table and still hold their names. Until this drop
    // removes them, CREATE INDEX IF NOT EXISTS would find those names taken and leave the new
    // table without indexes.
    database.execute(QStringLiteral("DROP TABLE %1").arg(former));
    ensureSyncRequestIdSupport(database);
    createOutboxIndexes(database);
    // Without the flag, idx_sync_outbox_retry is gone with the former table until
    // addSyncRetrySupport creates it again.
    if (withRetryIndex)
        createOutboxRetryIndex(database);
    refreshSyncTriggers(database);
}

} // namespace

void createSyncSupport(SqlConnection &database, const SyncSupportOptions &options)
{
    // INSERT OR IGNORE makes the device id permanent: on a repeated run row 1 already exists, so
    // its device, account and cursor stay and the fresh random id is discarded.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS sync_metadata (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  device_id TEXT NOT NULL,
  account_id TEXT,
  server_cursor TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
INSERT OR IGNORE INTO sync_metadata (id, device_id, account_id, server_cursor, created_at, updated_at)
VALUES (1, lower(hex(randomblob(16))), NULL, NULL,
        strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
)sql"));
    // On an older outbox the first call changes nothing, so the next two add the columns it lacks.
    // Only then can createOutboxIndexes run, because it names lease_until.
    createSyncOutboxTable(database);
    addSyncRetrySupport(database);
    ensureSyncRequestIdSupport(database);
    createOutboxIndexes(database);

    const std::vector<SqlRow> metadata = installationRow(database);
    const SqlValue deviceId = metadata.empty() ? SqlValue() : metadata.front().value(QStringLiteral("device_id"));
    // Any account id but NULL means bound, the empty text included.
    const bool seed = options.seedExistingRows && !metadata.empty()
        && !metadata.front().value(QStringLiteral("account_id")).isNull();
    // One timestamp serves the whole seeding, so under an order by changed_at and id the seeded
    // rows tie on time and follow their ids: table by table, then by rowid.
    const QString now = seed ? Instant::now().toUtc().toIsoString() : QString();
    const QSet<QString> existing = tableNames(database);
    for (const QString &table : synchronisedTables()) {
        if (!existing.contains(table))
            continue;
        // Identity comes first because seeding copies sync_id into the outbox. The triggers come
        // last, so on a table that had none the backfill itself queues nothing.
        addSyncIdentity(database, table, deviceId);
        if (seed)
            seedSyncOutbox(database, table, now);
        createSyncTriggers(database, table);
    }
    // Runs after the loop so that the creator link tables end up with their canonical triggers and
    // not with what createSyncTriggers gave them.
    ensureCreatorRelationCanonicalTriggers(database);
}

void addSyncIdentities(SqlConnection &database, const QStringList &tables)
{
    // sync_metadata must already exist, as nothing here creates it.
    const std::vector<SqlRow> metadata = installationRow(database);
    const SqlValue deviceId = metadata.empty() ? SqlValue() : metadata.front().value(QStringLiteral("device_id"));
    const QSet<QString> existing = tableNames(database);
    for (const QString &table : tables) {
        // Names of absent tables are skipped silently, and the names need not be in
        // synchronisedTables().
        if (existing.contains(table))
            addSyncIdentity(database, table, deviceId);
    }
}

void createSyncOutboxTable(SqlConnection &database)
{
    // An existing outbox is left exactly as it is, whatever its shape; missing columns and states
    // are the work of the other functions here. AUTOINCREMENT keeps the id of a deleted row from
    // being reused, so ids keep rising in the order of queueing. A new state or operation must be
    // added to the CHECK, which SQLite can change only by rebuilding the table.
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS sync_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')),
  payload_json TEXT NOT NULL DEFAULT '{}',
  changed_at TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'pending'
    CHECK (state IN ('pending', 'in_flight', 'failed', 'dead_letter', 'blocked_local_only')),
  attempt_count INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  created_at TEXT NOT NULL,
  request_id TEXT,
  claim_token TEXT,
  lease_until TEXT,
  next_attempt_at TEXT
)
)sql"));
}

void addSyncRetrySupport(SqlConnection &database)
{
    const QStringList columns = tableColumnNames(database, QStringLiteral("sync_outbox"));
    // An empty column list means there is no outbox, and then there is nothing to extend.
    if (columns.isEmpty())
        return;
    if (!columns.contains(QStringLiteral("claim_token")))
        database.execute(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN claim_token TEXT"));
    if (!columns.contains(QStringLiteral("lease_until")))
        database.execute(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN lease_until TEXT"));
    if (!columns.contains(QStringLiteral("next_attempt_at")))
        database.execute(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN next_attempt_at TEXT"));
    // Last, because next_attempt_at may have been added just above.
    createOutboxRetryIndex(database);
}

void ensureSyncRequestIdSupport(SqlConnection &database)
{
    const QStringList columns = tableColumnNames(database, QStringLiteral("sync_outbox"));
    if (columns.isEmpty())
        return;
    if (!columns.contains(QStringLiteral("request_id")))
        database.execute(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN request_id TEXT"));
    // Blank ids go first, so that several of them cannot make the unique index fail.
    database.execute(QStringLiteral(
        "UPDATE sync_outbox SET request_id = NULL WHERE request_id IS NOT NULL AND trim(request_id) = ''"));
    // Rows without a request id stay outside the index, so any number of them may exist. A
    // nonblank id that occurs twice makes the creation fail.
    database.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_outbox_request_id "
                                    "ON sync_outbox(request_id) WHERE request_id IS NOT NULL"));
}

void upgradeSyncOutbox(SqlConnection &database)
{
    // createSyncSupport builds the current shape outright, so no copy is needed.
    if (!tableExists(database, QStringLiteral("sync_outbox"))) {
        createSyncSupport(database);
        return;
    }
    // The first shape's ten columns, and request_id where it was already added.
    const QStringList columns = outboxColumns().mid(0, 11);
    // Yields the SELECT list for the copy: the ten oldest columns, then request_id or the literal
    // NULL, because naming a column the old table lacks would fail the statement. An outbox
    // without request ids is thus read as "..., created_at, NULL".
    QStringList sources = outboxColumns().mid(0, 10);
    const bool hadRequestIds =
        tableColumnNames(database, QStringLiteral("sync_outbox")).contains(QStringLiteral("request_id"));
    sources << (hadRequestIds ? QStringLiteral("request_id") : QStringLiteral("NULL"));
    // Runs on every call that finds an outbox, with no test for the current shape. claim_token,
    // lease_until and next_attempt_at are not copied and start as NULL.
    rebuildSyncOutbox(database, QStringLiteral("sync_outbox_v24"), columns, sources, false);
}

void addSyncBlockedLocalOnlyState(SqlConnection &database)
{
    // A CHECK does not show in the column list, so the stored CREATE TABLE text is searched for
    // the state name instead.
    const std::vector<SqlRow> table = database.query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'sync_outbox'"));
    if (table.empty()) {
        createSyncSupport(database);
        return;
    }
    if (table.front().optionalText(QStringLiteral("sql")).value_or(QString()).toLower().contains(
            QStringLiteral("blocked_local_only")))
        return;
    // All fourteen columns are read by name, so the existing outbox must already have request_id
    // and the lease and retry columns.
    rebuildSyncOutbox(database, QStringLiteral("sync_outbox_v49"), outboxColumns(), outboxColumns(), true);
}

void clearDormantSyncOutbox(SqlConnection &database)
{
    const std::vector<SqlRow> metadata = installationRow(database);
    // Only a NULL account counts as unbound; an empty text counts as bound, as in
    // createSyncSupport. If the metadata row is missing, the queue is left alone. When it does
    // run, the delete takes rows in every state.
    if (!metadata.empty() && metadata.front().value(QStringLiteral("account_id")).isNull())
        database.execute(QStringLiteral("DELETE FROM sync_outbox"));
}

void createSyncSnapshotSupport(SqlConnection &database)
{
    // The CHECK on id limits the state table to one snapshot at a time. Items are keyed by sync_id
    // alone, so an entity staged for an earlier snapshot collides with the same one in a later
    // snapshot unless its row is removed or replaced. A delete must carry a NULL payload and an
    // upsert a non-NULL one.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS sync_snapshot_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  snapshot_id TEXT NOT NULL,
  snapshot_cursor TEXT NOT NULL,
  next_after_sync_id TEXT,
  is_complete INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_snapshot_items (
  sync_id TEXT PRIMARY KEY,
  snapshot_id TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')),
  payload_json TEXT,
  client_changed_at TEXT NOT NULL,
  source_device_id TEXT NOT NULL,
  source_request_id TEXT NOT NULL,
  CHECK ((operation = 'delete' AND payload_json IS NULL) OR (operation = 'upsert' AND payload_json IS NOT NULL))
);
CREATE INDEX IF NOT EXISTS idx_sync_snapshot_items_type ON sync_snapshot_items(snapshot_id, entity_type, sync_id);
)sql"));
}

void createSyncConflictSupport(SqlConnection &database)
{
    // The UNIQUE constraint stops a remote event that is handled again from recording the same
    // outcome twice, yet lets one event have rows with different resolutions. Unlike in the
    // staging tables, both payloads are NOT NULL even for a delete.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS sync_conflicts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  remote_event_id INTEGER NOT NULL,
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  source_device_id TEXT NOT NULL,
  local_operation TEXT NOT NULL CHECK (local_operation IN ('upsert', 'delete')),
  local_payload_json TEXT NOT NULL,
  local_changed_at TEXT NOT NULL,
  remote_operation TEXT NOT NULL CHECK (remote_operation IN ('upsert', 'delete')),
  remote_payload_json TEXT NOT NULL,
  remote_changed_at TEXT NOT NULL,
  resolution TEXT NOT NULL CHECK (resolution IN ('local_pending', 'remote_won', 'remote_delete_won')),
  created_at TEXT NOT NULL,
  UNIQUE (remote_event_id, entity_type, entity_key, resolution)
);
CREATE INDEX IF NOT EXISTS idx_sync_conflicts_created ON sync_conflicts(created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_sync_conflicts_entity ON sync_conflicts(entity_type, entity_key, id DESC);
)sql"));
}

void createSyncInboxSupport(SqlConnection &database)
{
    // The inbox holds one page at most, and its items carry no page reference, so they must be
    // cleared before items of another page are staged. server_event_id as primary key rejects an
    // event staged twice.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS sync_inbox_page (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  start_cursor TEXT NOT NULL,
  next_cursor TEXT NOT NULL,
  schema_version INTEGER NOT NULL,
  has_more INTEGER NOT NULL CHECK (has_more IN (0, 1)),
  state TEXT NOT NULL DEFAULT 'staged' CHECK (state IN ('staged', 'waiting_dependency', 'failed')),
  attempt_count INTEGER NOT NULL DEFAULT 0,
  waiting_dependencies_json TEXT NOT NULL DEFAULT '[]',
  last_error TEXT,
  received_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_inbox_items (
  server_event_id INTEGER PRIMARY KEY,
  sync_id TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')),
  payload_json TEXT,
  client_changed_at TEXT NOT NULL,
  source_device_id TEXT NOT NULL,
  source_request_id TEXT NOT NULL,
  CHECK ((operation = 'delete' AND payload_json IS NULL) OR (operation = 'upsert' AND payload_json IS NOT NULL))
);
CREATE INDEX IF NOT EXISTS idx_sync_inbox_items_entity ON sync_inbox_items(entity_type, sync_id, server_event_id);
)sql"));
    // A page staged under the narrower form of the table gets the later columns.
    const QStringList columns = tableColumnNames(database, QStringLiteral("sync_inbox_page"));
    // Each pair holds the name to look for and the definition to add. SQLite accepts a NOT NULL
    // column on an existing table only with a constant non-NULL default, hence the epoch text for
    // updated_at, which the CREATE above does without.
    const std::pair<QString, QString> additions[] = {
        {QStringLiteral("state"),
         QStringLiteral("state TEXT NOT NULL DEFAULT 'staged' CHECK (state IN ('staged', 'waiting_dependency', 'failed'))")},
        {QStringLiteral("attempt_count"), QStringLiteral("attempt_count INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("waiting_dependencies_json"),
         QStringLiteral("waiting_dependencies_json TEXT NOT NULL DEFAULT '[]'")},
        {QStringLiteral("last_error"), QStringLiteral("last_error TEXT")},
        {QStringLiteral("updated_at"), QStringLiteral("updated_at TEXT NOT NULL DEFAULT '1970-01-01T00:00:00.000Z'")},
    };
    for (const auto &[column, definition] : additions) {
        if (!columns.contains(column))
            database.execute(QStringLiteral("ALTER TABLE sync_inbox_page ADD COLUMN ") + definition);
    }
    // Swaps the epoch placeholder for the time the page arrived. On a table created above with
    // updated_at filled in, no row matches.
    database.execute(QStringLiteral(
        "UPDATE sync_inbox_page SET updated_at = received_at WHERE updated_at = '1970-01-01T00:00:00.000Z'"));
}

void createSyncAcknowledgedMutationReceipts(SqlConnection &database)
{
    static const QStringList expected = {
        QStringLiteral("request_id"),     QStringLiteral("entity_type"), QStringLiteral("entity_key"),
        QStringLiteral("operation"),      QStringLiteral("payload_sha256"), QStringLiteral("changed_at"),
        QStringLiteral("acknowledged_at"),
    };
    const QStringList columns = tableColumnNames(database, QStringLiteral("local_sync_ack_receipts"));
    // Column names are unique within a table, so equal counts plus every expected name present
    // means the same set, in whatever order. Types and constraints are not compared: changing only
    // a CHECK here would leave an existing table as it is.
    const bool sameShape = columns.size() == expected.size()
        && std::all_of(expected.begin(), expected.end(), [&](const QString &name) { return columns.contains(name); });
    // An empty column list means the table does not exist, and a DROP would then fail.
    if (!columns.isEmpty() && !sameShape)
        database.execute(QStringLiteral("DROP TABLE local_sync_ack_receipts"));
    // The key spans request and entity, so one request can acknowledge several entities. The hash
    // must be 64 characters long, which is a SHA-256 digest of 32 bytes at two hex digits each.
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS local_sync_ack_receipts (
  request_id TEXT NOT NULL CHECK (length(trim(request_id)) > 0),
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')),
  payload_sha256 TEXT NOT NULL CHECK (length(payload_sha256) = 64),
  changed_at TEXT NOT NULL,
  acknowledged_at TEXT NOT NULL,
  PRIMARY KEY (request_id, entity_type, entity_key)
);
CREATE INDEX IF NOT EXISTS idx_local_sync_ack_receipts_age ON local_sync_ack_receipts(acknowledged_at, request_id);
)sql"));
}

void removeNonTransportedSyncArtifacts(SqlConnection &database)
{
    // None of these names is in synchronisedTables(), so a later createSyncSupport or
    // refreshSyncTriggers does not bring their triggers back.
    for (const char *table : {"daily_records", "focus_sessions", "routine_platforms"})
        stopSyncingTable(database, QString::fromLatin1(table));
}

} // namespace orvel
