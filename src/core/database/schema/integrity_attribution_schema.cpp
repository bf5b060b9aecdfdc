/*
 * Gives older rows the category, title and platform data that the later columns hold. One atomic
 * unit adds the columns, fills them in SQL where a subquery is enough, and then walks the creator
 * time entries row by row, because their titles need fallbacks and their seconds need splitting.
 * The columns come first since both later steps write to them. The values are read from the tables
 * as they stand now, so an entry gets the present title, category and platforms of its target.
 */
#include "core/database/schema/integrity_attribution_schema.h"

#include "core/database/schema/schema_indexes.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

void addIntegrityColumns(SqlConnection &database)
{
    struct Column {
        QString table;
        QString column;
        QString definition;
    };
    // SQLite adds a NOT NULL column to an existing table only with a non-null default, so each
    // such column here carries one. The nullable ones start as NULL in existing rows.
    static const Column columns[] = {
        {u"tasks"_s, u"status_before_archive"_s, u"TEXT"_s},
        {u"categories"_s, u"is_deleted"_s, u"INTEGER NOT NULL DEFAULT 0"_s},
        {u"creator_content_ideas"_s, u"is_deleted"_s, u"INTEGER NOT NULL DEFAULT 0"_s},
        {u"time_entries"_s, u"category_id"_s, u"INTEGER"_s},
        {u"routine_time_entries"_s, u"category_id"_s, u"INTEGER"_s},
        {u"creator_time_entries"_s, u"category_id"_s, u"INTEGER"_s},
        {u"creator_time_entries"_s, u"platform_attributions"_s, u"TEXT NOT NULL DEFAULT '[]'"_s},
        {u"creator_time_entries"_s, u"idea_title_snapshot"_s, u"TEXT NOT NULL DEFAULT ''"_s},
        {u"creator_time_entries"_s, u"target_title_snapshot"_s, u"TEXT NOT NULL DEFAULT ''"_s},
        {u"active_timer"_s, u"category_id_at_start"_s, u"INTEGER"_s},
        {u"active_timer"_s, u"creator_idea_id"_s, u"INTEGER"_s},
        {u"active_timer"_s, u"target_title_snapshot"_s, u"TEXT"_s},
        {u"active_timer"_s, u"creator_idea_title_snapshot"_s, u"TEXT"_s},
        {u"active_timer"_s, u"creator_platform_attributions"_s, u"TEXT NOT NULL DEFAULT '[]'"_s},
    };
    for (const Column &c : columns)
        addColumn(database, c.table, c.column, c.definition);
}

// Returns nullopt when no row has the id. A NULL id ends there too, because "id = NULL" is never
// true in SQL. The table name is spliced into the text, as names cannot be bound, so pass only
// fixed names.
std::optional<QString> titleOf(SqlConnection &database, const QString &table, const SqlValue &id)
{
    const std::vector<SqlRow> rows =
        database.query(QStringLiteral("SELECT title FROM %1 WHERE id = ? LIMIT 1").arg(table), {id});
    if (rows.empty())
        return std::nullopt;
    return rows.front().text(u"title"_s);
}

// The idea's platforms by ascending id, each with an equal share of `durationSeconds`;
// the odd seconds go to the lowest ids.
Json platformAttributions(SqlConnection &database, const SqlValue &ideaId, qint64 durationSeconds)
{
    const std::vector<SqlRow> platforms = database.query(QStringLiteral(
        "SELECT platform.id, platform.name, platform.priority FROM creator_platform_ideas AS link "
        "JOIN creator_platforms AS platform ON platform.id = link.platform_id "
        "WHERE link.idea_id = ? ORDER BY platform.id ASC"),
        {ideaId});
    Json attributions = Json::array();
    // An idea without platforms, or an entry without an idea, gets an empty array. Returning here
    // also keeps the division below from dividing by zero.
    if (platforms.empty())
        return attributions;
    const qint64 count = qint64(platforms.size());
    const qint64 base = durationSeconds / count;
    // With 100 seconds and 3 platforms, base is 33 and rest is 1, so the shares are 34, 33 and 33
    // and add up to 100 again.
    const qint64 rest = (durationSeconds % count + count) % count; // never negative
    for (qint64 i = 0; i < count; ++i) {
        const SqlRow &platform = platforms[std::size_t(i)];
        Json attribution = Json::object();
        attribution["platformId"] = platform.integer(u"id"_s);
        attribution["name"] = jsonString(platform.text(u"name"_s));
        // A platform whose priority is NULL is recorded with 3.
        attribution["priority"] = platform.optionalInteger(u"priority"_s).value_or(3);
        attribution["seconds"] = i < rest ? base + 1 : base;
        attributions.push_back(std::move(attribution));
    }
    return attributions;
}

// Overwrites the three snapshot columns of every creator time entry, whatever they held before.
void snapshotCreatorTimeEntries(SqlConnection &database)
{
    const std::vector<SqlRow> entries = database.query(QStringLiteral(
        "SELECT id, target_type, target_id, idea_id, duration_seconds FROM creator_time_entries ORDER BY id"));
    for (const SqlRow &entry : entries) {
        const SqlValue &ideaId = entry.value(u"idea_id"_s);
        const QString ideaTitle =
            titleOf(database, u"creator_content_ideas"_s, ideaId).value_or(u"İçerik fikri"_s);
        // Only a "task" entry looks up its own target. If that row is gone it takes the idea's
        // title, and if the idea is gone too, the fixed text above: a lost task under the idea
        // "Vlog" is stored as "Vlog".
        const QString targetTitle = entry.optionalText(u"target_type"_s) == u"task"_s
            ? titleOf(database, u"creator_idea_tasks"_s, entry.value(u"target_id"_s)).value_or(ideaTitle)
            : ideaTitle;
        const Json attributions = platformAttributions(database, ideaId, entry.integer(u"duration_seconds"_s));
        database.execute(QStringLiteral("UPDATE creator_time_entries SET platform_attributions = ?, "
                                        "idea_title_snapshot = ?, target_title_snapshot = ? WHERE id = ?"),
                         {writeJson(attributions), ideaTitle, targetTitle, entry.value(u"id"_s)});
    }
}

} // namespace

void addIntegrityAndAttributionSupport(SqlConnection &database)
{
    runAtomically(database, [&] {
        addIntegrityColumns(database);
        // An entry whose task or routine no longer exists gets a NULL category, since the subquery
        // finds no row. A task with a NULL status keeps its completed_at, because NOT IN then
        // yields NULL and the row is not selected.
        database.executeScript(QStringLiteral(R"sql(
UPDATE time_entries SET category_id = (SELECT tasks.category_id FROM tasks WHERE tasks.id = time_entries.task_id);
UPDATE routine_time_entries SET category_id =
  (SELECT routines.category_id FROM routines WHERE routines.id = routine_time_entries.routine_id);
UPDATE tasks SET completed_at = NULL WHERE status NOT IN ('completed', 'archived');
)sql"));
        snapshotCreatorTimeEntries(database);
    });
    // Called after the unit, when the new columns are already in place.
    createLatestIndexes(database);
}

} // namespace orvel
