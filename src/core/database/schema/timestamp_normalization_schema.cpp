/*
 * Converts stored text timestamps to UTC inside SQLite, with one UPDATE per table built from a
 * shared expression. Triggers on the record tables are dropped first, then the rows are rewritten,
 * and the rollup and outbox triggers are created last. Tables the database lacks are left out.
 */
#include "core/database/schema/timestamp_normalization_schema.h"

#include "core/database/schema/focus_rollup_schema.h"
#include "core/database/schema/schema_support.h"
#include "core/database/schema/sync_outbox_triggers.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

QString utcTimestampSql(const QString &column)
{
    const QString c = quoteSqlIdentifier(column);
    // A final Z, or a sign six characters from the end with a colon three from the end, marks a
    // zone: 2024-03-01T10:00:00+02:00 becomes 2024-03-01T08:00:00.000Z. The colon test keeps a
    // bare date, whose sixth character from the end is also '-', from counting as zoned. strftime
    // yields NULL for text it cannot read, and COALESCE then returns the column unchanged.
    return QStringLiteral("COALESCE(CASE WHEN substr(%1, -1) IN ('Z', 'z') "
                          "OR (substr(%1, -6, 1) IN ('+', '-') AND substr(%1, -3, 1) = ':') "
                          "THEN strftime('%Y-%m-%dT%H:%M:%fZ', %1) "
                          "ELSE strftime('%Y-%m-%dT%H:%M:%fZ', %1, 'utc') END, %1)")
        .arg(c);
}

void normalizeTimerTimestampsToUtc(SqlConnection &database)
{
    const QSet<QString> tables = tableNames(database);
    QStringList recordTables;
    for (const char *name : {"time_entries", "routine_time_entries", "category_time_entries", "creator_time_entries"}) {
        if (tables.contains(QString::fromLatin1(name)))
            recordTables << QString::fromLatin1(name);
    }

    // The rewrite is not a user change: it must neither travel nor move the day totals.
    for (const QString &table : recordTables) {
        // For time_entries the loop below drops time_entries_focus_daily_insert, _update and
        // _delete; IF EXISTS lets it pass where they were not created.
        dropSyncTriggers(database, table);
        for (const char *operation : {"insert", "update", "delete"})
            database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ")
                             + quoteSqlIdentifier(table + QStringLiteral("_focus_daily_") + QString::fromLatin1(operation)));
    }

    const auto rewrite = [&](const QString &table, const QString &assignments) {
        database.execute(QStringLiteral("UPDATE ") + quoteSqlIdentifier(table) + QStringLiteral(" SET ") + assignments);
    };
    const auto assign = [](const QString &column) {
        return quoteSqlIdentifier(column) + QStringLiteral(" = ") + utcTimestampSql(column);
    };
    for (const QString &table : recordTables)
        rewrite(table, assign(QStringLiteral("started_at")) + QStringLiteral(", ") + assign(QStringLiteral("ended_at")));
    if (tables.contains(QStringLiteral("active_timer")))
        rewrite(QStringLiteral("active_timer"),
                assign(QStringLiteral("started_at")) + QStringLiteral(", ") + assign(QStringLiteral("last_observed_at")));
    if (tables.contains(QStringLiteral("focus_sessions")))
        rewrite(QStringLiteral("focus_sessions"),
                assign(QStringLiteral("started_at")) + QStringLiteral(", ended_at = CASE WHEN ended_at IS NULL THEN NULL ELSE ")
                    + utcTimestampSql(QStringLiteral("ended_at")) + QStringLiteral(" END"));

    // Must follow the rewrites: triggers created earlier would fire for each rewritten row.
    createFocusDailyTotals(database);
    for (const QString &table : recordTables)
        createSyncTriggers(database, table);
}

} // namespace orvel
