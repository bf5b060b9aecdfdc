/*
 * Finds the sync id of a local row from its table name and local id, checking the name against a
 * fixed list before joining it into the SQL, because a table name cannot be bound as a parameter.
 */
#include "sync/codec/sqlite_local_sync_id_resolver.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

#include <array>

namespace orvel {
namespace {

// The tables whose rows a payload names by sync id; only these names reach SQL text.
const std::array<const char16_t *, 12> kReferencedTables = {
    u"tasks", u"categories", u"creator_platforms", u"routines", u"task_recurrence_series", u"tags",
    u"creator_content_ideas", u"creator_idea_tasks", u"creator_devices", u"creator_collaborations",
    u"creator_device_categories", u"creator_platform_goals",
};

// The match is exact, case included: "Tasks" is refused although SQLite itself ignores case in
// table names.
bool isReferencedTable(const QString &table)
{
    for (const char16_t *known : kReferencedTables) {
        if (table == QStringView(known))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> SqliteLocalSyncIdResolver::resolve(const QString &table, qint64 localId)
{
    if (!isReferencedTable(table))
        throw ArgumentError(QStringLiteral("Not a table that payloads refer to: ") + table, QStringLiteral("table"),
                            table);
    const std::vector<SqlRow> rows =
        _connection.query(QStringLiteral("SELECT sync_id FROM ") + table + QStringLiteral(" WHERE id = ?"), {localId});
    // The emptiness test has to come first, as front() needs a row. An empty text still counts as
    // text and is returned, leaving blank ids to the caller.
    if (rows.empty() || !rows.front().value(QStringLiteral("sync_id")).isText())
        return std::nullopt;
    return rows.front().text(QStringLiteral("sync_id"));
}

} // namespace orvel
