/*
 * Brings the timer tables up to date in two steps: missing columns are added to each time-entry
 * table, then one script creates the trash table and its index. Existence checks in both steps let
 * it run again on a database that already has some or all of this.
 */
#include "core/database/schema/timer_history_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

void addTimerHistoryManagement(SqlConnection &database)
{
    static const QStringList tables = {
        QStringLiteral("time_entries"),
        QStringLiteral("routine_time_entries"),
        QStringLiteral("category_time_entries"),
        QStringLiteral("creator_time_entries"),
    };
    for (const QString &table : tables) {
        addColumn(database, table, QStringLiteral("note"), QStringLiteral("TEXT NOT NULL DEFAULT ''"),
                  ColumnAddition::UnlessPresentOrNoTable);
        // Rows already there take the default 'timer', which passes the CHECK; SQLite adds a NOT
        // NULL column only with a non-null default.
        addColumn(database, table, QStringLiteral("source"),
                  QStringLiteral("TEXT NOT NULL DEFAULT 'timer' "
                                 "CHECK (source IN ('timer','manual','edited','restored'))"),
                  ColumnAddition::UnlessPresentOrNoTable);
    }
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS timer_entry_trash (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  record_type TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  deleted_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_timer_entry_trash_deleted ON timer_entry_trash(deleted_at DESC);
)sql"));
}

} // namespace orvel
