/*
 * Creates the local tables for document recovery and moves their snapshot text into a shared table
 * keyed by hash. The create functions lay out revisions and conflicts with the snapshot JSON
 * inside each row. migrateDocumentSnapshotBlobs then copies both tables into _v89 twins that hold
 * hashes, swaps the twins in by drop and rename, restores the id counter and verifies the result.
 * It opens no transaction itself, so it relies on the caller's to undo a move that fails halfway.
 */
#include "core/database/schema/document_recovery_schema.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

namespace orvel {
namespace {

// Tells whether a row carries its snapshot text itself or only the hash of a row in
// local_document_snapshot_blobs.
enum class SnapshotForm { inlineJson, blobHash };

// Only the snapshot column depends on the form, so the old table and its copy cannot drift apart
// in the others. The name is pasted into the SQL because identifiers cannot be bound; pass fixed
// literals. The migration passes false for ifNotExists so that a leftover copy table stops it
// instead of mixing old rows with new ones.
QString revisionsTableSql(const QString &name, SnapshotForm form, bool ifNotExists)
{
    const QString snapshot = form == SnapshotForm::inlineJson
        ? QStringLiteral("  snapshot_json TEXT NOT NULL,\n")
        : QStringLiteral("  snapshot_hash TEXT NOT NULL REFERENCES local_document_snapshot_blobs(hash),\n");
    return QStringLiteral("CREATE TABLE ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + name
        + QStringLiteral(" (\n"
                         "  id TEXT PRIMARY KEY,\n"
                         "  owner_kind TEXT NOT NULL,\n"
                         "  owner_sync_id TEXT NOT NULL,\n"
                         "  owner_created_at TEXT NOT NULL,\n"
                         "  database_scope TEXT NOT NULL,\n"
                         "  account_scope TEXT NOT NULL,\n"
                         "  reason TEXT NOT NULL,\n")
        + snapshot
        + QStringLiteral("  fingerprint TEXT NOT NULL,\n"
                         "  created_at TEXT NOT NULL\n"
                         ")");
}

// Unlike a revision, a conflict may have no local snapshot, so the column is nullable in both
// forms and a null hash satisfies the foreign key. AUTOINCREMENT keeps SQLite from giving a
// deleted conflict's id to a new one, which is why the migration has to carry the counter over.
QString conflictsTableSql(const QString &name, SnapshotForm form, bool ifNotExists)
{
    const QString snapshot = form == SnapshotForm::inlineJson
        ? QStringLiteral("  local_snapshot_json TEXT,\n")
        : QStringLiteral("  local_snapshot_hash TEXT REFERENCES local_document_snapshot_blobs(hash),\n");
    return QStringLiteral("CREATE TABLE ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + name
        + QStringLiteral(" (\n"
                         "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  record_key TEXT NOT NULL UNIQUE,\n"
                         "  owner_sync_id TEXT NOT NULL,\n"
                         "  owner_created_at TEXT,\n"
                         "  database_scope TEXT NOT NULL,\n"
                         "  account_scope TEXT NOT NULL,\n"
                         "  title TEXT NOT NULL,\n")
        + snapshot
        + QStringLiteral("  local_intents_json TEXT NOT NULL DEFAULT '[]',\n"
                         "  remote_change_json TEXT NOT NULL,\n"
                         "  fingerprint TEXT NOT NULL,\n"
                         "  created_at TEXT NOT NULL\n"
                         ")");
}

// With the first three columns fixed, the entries of one owner are already sorted by created_at.
// Dropping a table drops its indexes, so the migration calls this again after the swap.
void createRevisionsIndex(SqlConnection &database)
{
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_local_document_revisions_owner "
        "ON local_document_revisions(database_scope, owner_kind, owner_sync_id, created_at)"));
}

void createConflictsIndex(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_document_sync_conflicts_owner "
                                    "ON local_document_sync_conflicts(database_scope, owner_sync_id, id)"));
}

// Collects just the integer keys, so the move loops hold one full row at a time instead of every
// snapshot at once. The alias gives the key a fixed name, also in the conflicts table, where rowid
// is the same column as id.
std::vector<qint64> rowids(SqlConnection &database, const QString &table)
{
    std::vector<qint64> result;
    for (const SqlRow &row : database.query(QStringLiteral("SELECT rowid AS r FROM ") + table
                                            + QStringLiteral(" ORDER BY rowid")))
        result.push_back(row.integer(QStringLiteral("r")));
    return result;
}

// The rowid must exist, since front() on an empty result is undefined. The callers take it from
// rowids() and do not change the source table in between.
SqlRow readRow(SqlConnection &database, const QString &table, qint64 rowid)
{
    return database
        .query(QStringLiteral("SELECT rowid AS source_rowid, * FROM ") + table + QStringLiteral(" WHERE rowid = ?"),
               {rowid})
        .front();
}

// The rowid is copied explicitly because the primary key here is text and SQLite would otherwise
// number the rows afresh; rows 3 and 7 stay 3 and 7.
void moveRevisions(SqlConnection &database)
{
    database.execute(revisionsTableSql(QStringLiteral("local_document_revisions_v89"), SnapshotForm::blobHash, false));
    for (const qint64 rowid : rowids(database, QStringLiteral("local_document_revisions"))) {
        const SqlRow row = readRow(database, QStringLiteral("local_document_revisions"), rowid);
        // The blob is stored before the row that refers to it, as the foreign key requires. The
        // hash is the blob table's primary key, so revisions with the same hash share one stored
        // text.
        const QString hash = storeDocumentSnapshotBlob(database, row.text(QStringLiteral("snapshot_json")));
        database.execute(
            QStringLiteral("INSERT INTO local_document_revisions_v89(rowid, id, owner_kind, owner_sync_id, "
                           "owner_created_at, database_scope, account_scope, reason, snapshot_hash, fingerprint, "
                           "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {rowid, row[QStringLiteral("id")], row[QStringLiteral("owner_kind")], row[QStringLiteral("owner_sync_id")],
             row[QStringLiteral("owner_created_at")], row[QStringLiteral("database_scope")],
             row[QStringLiteral("account_scope")], row[QStringLiteral("reason")], hash,
             row[QStringLiteral("fingerprint")], row[QStringLiteral("created_at")]});
    }
}

// Here id is the rowid itself, so copying id is enough to keep every conflict's number.
void moveConflicts(SqlConnection &database)
{
    database.execute(
        conflictsTableSql(QStringLiteral("local_document_sync_conflicts_v89"), SnapshotForm::blobHash, false));
    for (const qint64 rowid : rowids(database, QStringLiteral("local_document_sync_conflicts"))) {
        const SqlRow row = readRow(database, QStringLiteral("local_document_sync_conflicts"), rowid);
        const std::optional<QString> snapshot = row.optionalText(QStringLiteral("local_snapshot_json"));
        // A conflict without a snapshot stores no blob and keeps a null, which the final check
        // does not count as missing.
        const SqlValue hash = snapshot ? SqlValue(storeDocumentSnapshotBlob(database, *snapshot)) : SqlValue();
        database.execute(
            QStringLiteral("INSERT INTO local_document_sync_conflicts_v89(id, record_key, owner_sync_id, "
                           "owner_created_at, database_scope, account_scope, title, local_snapshot_hash, "
                           "local_intents_json, remote_change_json, fingerprint, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row[QStringLiteral("id")], row[QStringLiteral("record_key")], row[QStringLiteral("owner_sync_id")],
             row[QStringLiteral("owner_created_at")], row[QStringLiteral("database_scope")],
             row[QStringLiteral("account_scope")], row[QStringLiteral("title")], hash,
             row[QStringLiteral("local_intents_json")], row[QStringLiteral("remote_change_json")],
             row[QStringLiteral("fingerprint")], row[QStringLiteral("created_at")]});
    }
}

} // namespace

void createDocumentRecoveryTables(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS local_document_recovery_scope (\n"
                                    "  id INTEGER PRIMARY KEY CHECK (id = 1),\n"
                                    "  scope_id TEXT NOT NULL UNIQUE\n"
                                    ")"));
    // Gives the file a random scope id of 32 lowercase hex digits, once. On a later run row 1
    // already exists, so the newly generated value is ignored and the first one stays.
    database.execute(QStringLiteral("INSERT OR IGNORE INTO local_document_recovery_scope(id, scope_id) "
                                    "VALUES (1, lower(hex(randomblob(16))))"));
    // The CHECK holds saved_sequence between 0 and draft_sequence: with a draft at 5, saving 3 or
    // 5 is accepted and 6 is refused. A writer that advances both must do so in one statement or
    // raise draft_sequence first.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS local_document_drafts (\n"
        "  session_id TEXT PRIMARY KEY,\n"
        "  owner_kind TEXT NOT NULL,\n"
        "  owner_sync_id TEXT NOT NULL,\n"
        "  owner_created_at TEXT NOT NULL,\n"
        "  database_scope TEXT NOT NULL,\n"
        "  account_scope TEXT NOT NULL,\n"
        "  base_json TEXT NOT NULL,\n"
        "  draft_json TEXT,\n"
        "  draft_sequence INTEGER NOT NULL DEFAULT 0 CHECK (draft_sequence >= 0),\n"
        "  saved_sequence INTEGER NOT NULL DEFAULT 0 CHECK (saved_sequence >= 0 AND saved_sequence <= draft_sequence),\n"
        "  created_at TEXT NOT NULL,\n"
        "  updated_at TEXT NOT NULL\n"
        ")"));
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_local_document_drafts_owner "
        "ON local_document_drafts(database_scope, owner_kind, owner_sync_id, updated_at)"));
    // Stays in the inline form because migrateDocumentSnapshotBlobs recognises an unconverted file
    // by the absence of snapshot_hash. A table that is already converted is left as it is by IF
    // NOT EXISTS.
    database.execute(revisionsTableSql(QStringLiteral("local_document_revisions"), SnapshotForm::inlineJson, true));
    createRevisionsIndex(database);
}

void createDocumentSyncConflictTable(SqlConnection &database)
{
    database.execute(
        conflictsTableSql(QStringLiteral("local_document_sync_conflicts"), SnapshotForm::inlineJson, true));
    createConflictsIndex(database);
}

// Must exist before a row with a hash is written. The CHECKs refuse a hash that is not 64
// characters long and a snapshot that is empty or only spaces.
void createDocumentSnapshotBlobTable(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS local_document_snapshot_blobs (\n"
                                    "  hash TEXT PRIMARY KEY CHECK (length(hash) = 64),\n"
                                    "  snapshot_json TEXT NOT NULL CHECK (trim(snapshot_json) <> '')\n"
                                    ")"));
}

// Can be called again on a converted file, where it only makes sure the blob table exists.
void migrateDocumentSnapshotBlobs(SqlConnection &database)
{
    createDocumentSnapshotBlobTable(database);
    const QStringList revisionColumns = tableColumnNames(database, QStringLiteral("local_document_revisions"));
    // No columns means there is no revisions table to move; a snapshot_hash column means the move
    // is already done.
    if (revisionColumns.isEmpty() || revisionColumns.contains(QStringLiteral("snapshot_hash")))
        return;
    // Both tables move together, so a lone revisions table is refused before either one is
    // touched.
    if (tableColumnNames(database, QStringLiteral("local_document_sync_conflicts")).isEmpty())
        throw StateError(QStringLiteral("Belge çakışma tablosu bulunamadı; geçiş durduruldu."));

    const qint64 revisionCount = schemaRowCount(database, QStringLiteral("local_document_revisions"));
    const qint64 conflictCount = schemaRowCount(database, QStringLiteral("local_document_sync_conflicts"));
    // Read before the swap because SQLite deletes a table's sqlite_sequence entry when the table
    // is dropped. The entry appears only with the first insert, so a table that never held a
    // conflict has none.
    const auto sequenceRows = database.query(
        QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'local_document_sync_conflicts'"));
    const bool hasSequence = !sequenceRows.empty() && sequenceRows.front().value(QStringLiteral("seq")).isInteger();
    const qint64 sequence = hasSequence ? sequenceRows.front().integer(QStringLiteral("seq")) : 0;

    moveRevisions(database);
    moveConflicts(database);

    // The index is created only after the drop. While the old table exists its index holds the
    // same name, so IF NOT EXISTS would skip the new one and the drop would then leave the table
    // without any.
    database.execute(QStringLiteral("DROP TABLE local_document_revisions"));
    database.execute(QStringLiteral("ALTER TABLE local_document_revisions_v89 RENAME TO local_document_revisions"));
    createRevisionsIndex(database);
    database.execute(QStringLiteral("DROP TABLE local_document_sync_conflicts"));
    database.execute(
        QStringLiteral("ALTER TABLE local_document_sync_conflicts_v89 RENAME TO local_document_sync_conflicts"));
    createConflictsIndex(database);

    // Ids handed out before the move are never reused by later conflicts.
    if (hasSequence) {
        // The copy's own counter, which follows the rename, knows only the rows that were moved.
        // If the old counter was 12 and the highest remaining id is 9, max(9, 12) gives 12 and the
        // next conflict gets 13.
        database.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) "
                                        "WHERE name = 'local_document_sync_conflicts'"),
                         {sequence});
        // No row changed means the copy was empty and has no counter entry, so the old value is
        // inserted.
        if (database.changes() == 0)
            database.execute(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) "
                                            "VALUES ('local_document_sync_conflicts', ?)"),
                             {sequence});
    }

    // Counts both tables again and adds up the rows whose hash finds no blob. The joins catch a
    // dangling hash even on a connection that does not enforce foreign keys.
    const SqlRow check = database
                             .query(QStringLiteral(
                                 "SELECT (SELECT count(*) FROM local_document_revisions) AS revisions, "
                                 "(SELECT count(*) FROM local_document_sync_conflicts) AS conflicts, "
                                 "(SELECT count(*) FROM local_document_revisions AS r "
                                 "LEFT JOIN local_document_snapshot_blobs AS b ON b.hash = r.snapshot_hash "
                                 "WHERE b.hash IS NULL) + "
                                 "(SELECT count(*) FROM local_document_sync_conflicts AS c "
                                 "LEFT JOIN local_document_snapshot_blobs AS b ON b.hash = c.local_snapshot_hash "
                                 "WHERE c.local_snapshot_hash IS NOT NULL AND b.hash IS NULL) AS missing"))
                             .front();
    // Both counts must match those taken before the move. By now the old tables are gone, so only
    // a rollback of the caller's transaction brings them back after this throw.
    if (check.integer(QStringLiteral("revisions")) != revisionCount
        || check.integer(QStringLiteral("conflicts")) != conflictCount
        || check.integer(QStringLiteral("missing")) != 0)
        throw StateError(QStringLiteral("Belge kurtarma kopyaları doğrulanamadı; geçiş durduruldu."));
}

} // namespace orvel
