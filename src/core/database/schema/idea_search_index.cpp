/*
 * Maintains an optional full-text index over the titles of content ideas, using FTS5 where SQLite
 * offers it and FTS4 otherwise. The index reads its text from the ideas table, and three triggers
 * pass on inserts, deletes and title changes. Creation picks a module and undoes its work on
 * failure; the runtime repair first probes an existing index and recreates it only when it cannot
 * be read.
 */
#include "core/database/schema/idea_search_index.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {
namespace {

enum class FullTextModule { none, fts4, fts5 };

// Both modules use these names, so one list is enough to remove the triggers of either.
const QString kTriggerNames[] = {QStringLiteral("creator_content_ideas_fts_ai"),
                                 QStringLiteral("creator_content_ideas_fts_ad"),
                                 QStringLiteral("creator_content_ideas_fts_au")};

// No value means there is no such table, while an empty string means there is one without readable
// SQL. The text is lowercased because declaredModule looks for lowercase words.
std::optional<QString> indexSql(SqlConnection &database)
{
    const auto rows = database.query(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'creator_content_ideas_fts' LIMIT 1"));
    if (rows.empty())
        return std::nullopt;
    const SqlValue &sql = rows.front().value(QStringLiteral("sql"));
    return sql.isText() ? sql.toText().toLower() : QString();
}

FullTextModule declaredModule(const QString &lowerSql)
{
    if (lowerSql.contains(QStringLiteral("using fts5")))
        return FullTextModule::fts5;
    if (lowerSql.contains(QStringLiteral("using fts4")))
        return FullTextModule::fts4;
    return FullTextModule::none;
}

QStringList libraryCompileOptions(SqlConnection &database)
{
    QStringList options;
    for (const SqlRow &row : database.query(QStringLiteral("PRAGMA compile_options"))) {
        for (const auto &[column, value] : row.entries()) {
            if (value.isText())
                options << value.toText();
        }
    }
    return options;
}

// A given compileOptions function replaces the query to the library. FTS5 wins when both are
// offered, and ENABLE_FTS3 counts as FTS4 because that SQLite option builds both versions.
FullTextModule offeredModule(SqlConnection &database, const SqliteCompileOptions &compileOptions)
{
    const QStringList options = compileOptions ? compileOptions(database) : libraryCompileOptions(database);
    const auto offers = [&](const QString &name) {
        for (const QString &option : options) {
            if (option.toUpper().contains(name))
                return true;
        }
        return false;
    };
    if (offers(QStringLiteral("ENABLE_FTS5")))
        return FullTextModule::fts5;
    if (offers(QStringLiteral("ENABLE_FTS4")) || offers(QStringLiteral("ENABLE_FTS3")))
        return FullTextModule::fts4;
    return FullTextModule::none;
}

// The statements use IF NOT EXISTS, so an existing table or trigger keeps its definition. Without
// rebuild, a new index learns only of titles written from then on.
void createIndex(SqlConnection &database, FullTextModule module, bool rebuild)
{
    if (module == FullTextModule::fts5) {
        database.execute(QStringLiteral(
            "CREATE VIRTUAL TABLE IF NOT EXISTS creator_content_ideas_fts USING fts5("
            "title, content='creator_content_ideas', content_rowid='id')"));
        database.execute(QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_ai AFTER INSERT ON creator_content_ideas BEGIN\n"
            "  INSERT INTO creator_content_ideas_fts(rowid, title) VALUES (new.id, new.title);\n"
            "END"));
        // An FTS5 index with external content is told to forget a row by this special insert,
        // which must carry the exact title that was indexed; otherwise stale words stay behind.
        database.execute(QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_ad AFTER DELETE ON creator_content_ideas BEGIN\n"
            "  INSERT INTO creator_content_ideas_fts(creator_content_ideas_fts, rowid, title) "
            "VALUES ('delete', old.id, old.title);\n"
            "END"));
        // The old title is removed before the new one is added, because both use the same rowid.
        database.execute(QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_au AFTER UPDATE OF title ON creator_content_ideas "
            "BEGIN\n"
            "  INSERT INTO creator_content_ideas_fts(creator_content_ideas_fts, rowid, title) "
            "VALUES ('delete', old.id, old.title);\n"
            "  INSERT INTO creator_content_ideas_fts(rowid, title) VALUES (new.id, new.title);\n"
            "END"));
        if (rebuild)
            database.execute(
                QStringLiteral("INSERT INTO creator_content_ideas_fts(creator_content_ideas_fts) VALUES ('rebuild')"));
        return;
    }
    // FTS4 reads the title it removes from the ideas row itself, so its removals run
    // before that row changes.
    database.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS creator_content_ideas_fts USING fts4("
                                    "title, content='creator_content_ideas')"));
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_ai AFTER INSERT ON creator_content_ideas BEGIN\n"
        "  INSERT INTO creator_content_ideas_fts(rowid, title) VALUES (new.id, new.title);\n"
        "END"));
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_ad BEFORE DELETE ON creator_content_ideas BEGIN\n"
        "  DELETE FROM creator_content_ideas_fts WHERE docid = old.id;\n"
        "END"));
    database.execute(QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS creator_content_ideas_fts_au BEFORE UPDATE OF title ON creator_content_ideas "
        "BEGIN\n"
        "  DELETE FROM creator_content_ideas_fts WHERE docid = old.id;\n"
        "  INSERT INTO creator_content_ideas_fts(docid, title) VALUES (new.id, new.title);\n"
        "END"));
    if (rebuild) {
        database.execute(QStringLiteral("DELETE FROM creator_content_ideas_fts"));
        database.execute(QStringLiteral(
            "INSERT INTO creator_content_ideas_fts(docid, title) SELECT id, title FROM creator_content_ideas"));
    }
}

// Triggers go before the table, since one left behind would make writes to ideas fail on the
// missing index. Each drop has its own try, so one failure does not stop the rest.
void dropIndexIgnoringErrors(SqlConnection &database)
{
    for (const QString &trigger : kTriggerNames) {
        try {
            database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
        } catch (const std::exception &) {
        }
    }
    try {
        database.execute(QStringLiteral("DROP TABLE IF EXISTS creator_content_ideas_fts"));
    } catch (const std::exception &) {
    }
}

} // namespace

void createCreatorIdeaSearchIndex(SqlConnection &database, const CreatorIdeaSearchIndexOptions &options)
{
    // The index is optional: whatever fails here leaves the database without one, and
    // the idea search falls back to a pattern match.
    try {
        const std::optional<QString> existing = indexSql(database);
        // An existing table decides the module, because FTS4 and FTS5 need different triggers. A
        // table declared with neither is left alone.
        const FullTextModule module =
            existing ? declaredModule(*existing) : offeredModule(database, options.compileOptions);
        if (module == FullTextModule::none)
            return;
        createIndex(database, module, options.rebuild);
    } catch (const std::exception &) {
        dropIndexIgnoringErrors(database);
    }
}

// An index may have been made with a module this SQLite library lacks, and its triggers would then
// break writes to ideas.
void repairCreatorIdeaSearchIndexForRuntime(SqlConnection &database, const SqliteCompileOptions &compileOptions)
{
    const std::optional<QString> existing = indexSql(database);
    if (!existing || declaredModule(*existing) == FullTextModule::none)
        return;
    try {
        // Reading the table makes SQLite load its module, so a missing one shows up here as an
        // exception.
        database.query(QStringLiteral("SELECT rowid FROM creator_content_ideas_fts LIMIT 1"));
        return;
    } catch (const std::exception &) {
    }
    for (const QString &trigger : kTriggerNames)
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    try {
        database.execute(QStringLiteral("DROP TABLE IF EXISTS creator_content_ideas_fts"));
    } catch (const std::exception &) {
        // The triggers are already gone, so ideas can still be written even though the unusable
        // table remains.
        return;
    }
    // With the old table dropped, the module is chosen again from what the library offers, and
    // rebuild fills the new, empty index with the existing titles.
    createCreatorIdeaSearchIndex(database, {.rebuild = true, .compileOptions = compileOptions});
}

} // namespace orvel
