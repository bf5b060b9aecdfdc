/*
 * Creates the table that ties a note to either a category or an idea, and prepares those two
 * target tables for its foreign keys. The table's constraints and trigger hold the rules of a
 * link, so they apply to whatever code writes it. The second function inspects the existing
 * indexes of each target and builds a new one only where none can serve as a parent key.
 */
#include "core/database/schema/note_links_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

// A unique, non-partial index whose one key column is sync_id in the default collation:
// what SQLite takes as the parent key of a foreign key on that column.
bool hasFullSyncIdIndex(SqlConnection &database, const QString &table)
{
    for (const SqlRow &index :
         database.query(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?)"), {table})) {
        if (index.integer(QStringLiteral("unique")) != 1 || index.integer(QStringLiteral("partial")) != 0)
            continue;
        // index_xinfo also lists the rowid that SQLite appends to an index, with key = 0. The
        // filter leaves the declared key columns, so an index on sync_id alone yields exactly one
        // row.
        const std::vector<SqlRow> keys = database.query(
            QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1"), {index.value(QStringLiteral("name"))});
        if (keys.size() == 1 && keys.front().value(QStringLiteral("name")) == SqlValue(QStringLiteral("sync_id"))
            && keys.front().text(QStringLiteral("coll")).compare(QStringLiteral("BINARY"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void createNoteLinksTable(SqlConnection &database)
{
    // Exactly one of the two targets is set. An id is the 10 characters of 'note-link:' plus 64
    // lowercase hex digits, 74 in all. UNIQUE treats NULLs as distinct, so one note can have many
    // idea links although their category_sync_id is NULL in each.
    database.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS note_links (\n"
        "  id TEXT NOT NULL PRIMARY KEY,\n"
        "  sync_id TEXT NOT NULL UNIQUE CHECK (sync_id = id),\n"
        "  note_id TEXT NOT NULL REFERENCES note_documents(id) ON DELETE CASCADE,\n"
        "  category_sync_id TEXT REFERENCES categories(sync_id) ON DELETE CASCADE,\n"
        "  idea_sync_id TEXT REFERENCES creator_content_ideas(sync_id) ON DELETE CASCADE,\n"
        "  CHECK ((category_sync_id IS NOT NULL) != (idea_sync_id IS NOT NULL)),\n"
        "  CHECK (length(id) = 74 AND substr(id, 1, 10) = 'note-link:' AND substr(id, 11) NOT GLOB '*[^0-9a-f]*'),\n"
        "  UNIQUE(note_id, category_sync_id),\n"
        "  UNIQUE(note_id, idea_sync_id)\n"
        ")"));
    // The UNIQUE constraints start with note_id, so they do not help a search by target. This
    // index and the next do, for example when a deleted category cascades to its links.
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_note_links_category ON note_links(category_sync_id, note_id)"));
    database.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_note_links_idea ON note_links(idea_sync_id, note_id)"));
    // IS NOT also compares NULLs, so changing a target from NULL to a value is caught, where !=
    // would yield NULL and let it pass. An update that writes the same values goes through;
    // pointing a link elsewhere takes a delete and an insert.
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS trg_note_links_identity_update\n"
        "BEFORE UPDATE ON note_links\n"
        "WHEN NEW.id IS NOT OLD.id OR NEW.sync_id IS NOT OLD.sync_id OR NEW.note_id IS NOT OLD.note_id\n"
        "  OR NEW.category_sync_id IS NOT OLD.category_sync_id OR NEW.idea_sync_id IS NOT OLD.idea_sync_id\n"
        "BEGIN\n"
        "  SELECT RAISE(ABORT, 'note_link_identity_immutable');\n"
        "END"));
}

void ensureNoteLinkTargetIdentityIndexes(SqlConnection &database)
{
    for (const QString &table : {QStringLiteral("categories"), QStringLiteral("creator_content_ideas")}) {
        if (!tableExists(database, table) || hasFullSyncIdIndex(database, table))
            continue;
        const QString index = quoteSqlIdentifier(QStringLiteral("idx_sync_%1_identity").arg(table));
        // The name may already belong to an index that cannot serve, such as a partial one, so it
        // is dropped before the new one is created. Duplicate sync_id values make the creation
        // fail, and the unit ties the drop to that outcome.
        runAtomically(database, [&] {
            database.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));
            database.execute(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2(sync_id)").arg(index, table));
        });
    }
}

} // namespace orvel
