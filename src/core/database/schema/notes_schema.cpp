/*
 * Builds the notes tables and indexes from one ordered list of CREATE statements, after checking
 * that no revision conversion was left half done. The statements match existing objects by name
 * only, so a column changed in these texts reaches fresh databases and leaves an existing table as
 * it was. local_note_revisions starts here in its first form, with the snapshot and wire texts in
 * its own columns; migrateNoteRevisionBlobs is the step that later turns it into the
 * blob-referencing form.
 */
#include "core/database/schema/notes_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

namespace orvel {

// The guard runs before the first CREATE, so a refusal leaves the schema untouched. With
// local_note_revisions_v90 present, an absent main table and a main name held by something else,
// such as a view, both throw, because neither compares equal to "table". With both tables present
// the call goes on, and without the temporary table the main name isn't looked at.
void createNotesTables(SqlConnection &database)
{
    // A temporary revision table without its main table means a conversion stopped half
    // way; creating a fresh first-form table beside it would lose the converted rows.
    if (schemaObjectType(database, QStringLiteral("local_note_revisions_v90"))
        && schemaObjectType(database, QStringLiteral("local_note_revisions")) != QStringLiteral("table"))
        throw StateError(QStringLiteral(
            "Not sürüm geçici tablosu kaldı ancak asıl tablo yok; geçiş güvenle tamamlanamıyor."));

    // Each index follows its table, because SQLite rejects an index on a table that doesn't exist
    // yet. With foreign keys enforced, RESTRICT means a folder can be deleted only after its
    // subfolders and notes, and a note only after its blocks. Identities, revisions and drafts
    // hold document_id without a foreign key, so they neither block deleting a note nor disappear
    // with it. Folders and notes must be written with sync_id equal to id, and the parent check
    // rejects only a folder that is its own direct parent.
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_folders (\n"
                       "  id TEXT NOT NULL PRIMARY KEY,\n"
                       "  sync_id TEXT NOT NULL UNIQUE CHECK (sync_id = id),\n"
                       "  name TEXT NOT NULL,\n"
                       "  parent_id TEXT REFERENCES note_folders(id) ON DELETE RESTRICT,\n"
                       "  revision INTEGER NOT NULL CHECK (revision > 0),\n"
                       "  created_at TEXT NOT NULL,\n"
                       "  updated_at TEXT NOT NULL,\n"
                       "  trashed_at TEXT,\n"
                       "  CHECK (parent_id IS NULL OR parent_id != id)\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_folders_parent "
                       "ON note_folders(parent_id, trashed_at, name, id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_documents (\n"
                       "  id TEXT NOT NULL PRIMARY KEY,\n"
                       "  sync_id TEXT NOT NULL UNIQUE CHECK (sync_id = id),\n"
                       "  title TEXT NOT NULL,\n"
                       "  title_search TEXT NOT NULL,\n"
                       "  folder_id TEXT REFERENCES note_folders(id) ON DELETE RESTRICT,\n"
                       "  revision INTEGER NOT NULL CHECK (revision > 0),\n"
                       "  columns_json TEXT NOT NULL,\n"
                       "  created_at TEXT NOT NULL,\n"
                       "  updated_at TEXT NOT NULL,\n"
                       "  trashed_at TEXT\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_documents_folder "
                       "ON note_documents(folder_id, trashed_at, updated_at DESC, id DESC)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_documents_recent "
                       "ON note_documents(trashed_at, updated_at DESC, id DESC)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_blocks (\n"
                       "  id TEXT PRIMARY KEY,\n"
                       "  document_id TEXT NOT NULL REFERENCES note_documents(id) ON DELETE RESTRICT,\n"
                       "  column_id TEXT NOT NULL,\n"
                       "  position INTEGER NOT NULL CHECK (position >= 0),\n"
                       "  block_json TEXT NOT NULL,\n"
                       "  search_text TEXT NOT NULL\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_blocks_document "
                       "ON note_blocks(document_id, column_id, position, id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_content_identities (\n"
                       "  id TEXT PRIMARY KEY,\n"
                       "  document_id TEXT NOT NULL\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_content_identities_document "
                       "ON note_content_identities(document_id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS local_note_revisions (\n"
                       "  id TEXT PRIMARY KEY,\n"
                       "  document_id TEXT NOT NULL,\n"
                       "  source_revision INTEGER NOT NULL CHECK (source_revision > 0),\n"
                       "  snapshot_json TEXT NOT NULL,\n"
                       "  wire_payload_json TEXT,\n"
                       "  reason TEXT NOT NULL,\n"
                       "  created_at TEXT NOT NULL\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_note_revisions_document "
                       "ON local_note_revisions(document_id, source_revision DESC, id DESC)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS local_note_drafts (\n"
                       "  id TEXT PRIMARY KEY,\n"
                       "  document_id TEXT NOT NULL,\n"
                       "  account_id TEXT,\n"
                       "  base_revision INTEGER NOT NULL CHECK (base_revision > 0),\n"
                       "  sequence INTEGER NOT NULL CHECK (sequence > 0),\n"
                       "  title TEXT NOT NULL,\n"
                       "  content_json TEXT NOT NULL,\n"
                       "  fingerprint TEXT NOT NULL,\n"
                       "  updated_at TEXT NOT NULL,\n"
                       "  acknowledged_at TEXT\n"
                       ")"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_note_drafts_document "
                       "ON local_note_drafts(document_id, account_id, acknowledged_at, updated_at DESC, id DESC)"),
    };
    // Running the list again is harmless: objects already present are skipped and absent ones are
    // created, so a list that stopped part way can be completed by a later call. An index that is
    // absent is still built on a table that already exists, so that table must have the indexed
    // columns; for local_note_revisions these are document_id, source_revision and id, whichever
    // form it is in.
    for (const QString &statement : statements)
        database.execute(statement);
}

} // namespace orvel
