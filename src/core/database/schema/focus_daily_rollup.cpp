#include "core/database/schema/focus_rollup_schema.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"

namespace orvel {

namespace {

struct DailySource {
    QString table;
    bool isCreator;
};

// The rebuild order; core records fill core_seconds, creator records creator_seconds.
const std::vector<DailySource> &dailySources()
{
    static const std::vector<DailySource> sources = {
        {QStringLiteral("time_entries"), false},
        {QStringLiteral("routine_time_entries"), false},
        {QStringLiteral("category_time_entries"), false},
        {QStringLiteral("creator_time_entries"), true},
        {QStringLiteral("platform_time_entries"), true},
    };
    return sources;
}

// One statement that writes NEW's share of every local day it touches: the share of
// day d is floor(D * clamp(E(d)) / W) - floor(D * clamp(S(d)) / W), where S and E are
// the seconds from the start to the local midnights around d and W the wall seconds.
QString allocationStatement(const DailySource &source)
{
    return QStringLiteral(R"sql(
INSERT OR REPLACE INTO focus_daily_allocations (source_table, source_id, day, core_seconds, creator_seconds)
SELECT %1, NEW.id, day, %2 FROM (
  WITH RECURSIVE
    bounds(first_day, last_day, wall) AS (
      SELECT date(NEW.started_at, 'localtime'), date(NEW.ended_at, 'localtime'),
             CAST(round((julianday(NEW.ended_at) - julianday(NEW.started_at)) * 86400.0) AS INTEGER)),
    days(day) AS (
      SELECT first_day FROM bounds
      UNION ALL
      SELECT date(days.day, '+1 day') FROM days, bounds WHERE days.day < bounds.last_day)
  SELECT days.day AS day,
    CASE WHEN bounds.wall <= 0 THEN (CASE WHEN days.day = bounds.first_day THEN NEW.duration_seconds ELSE 0 END)
    ELSE NEW.duration_seconds * min(max(CAST(round((julianday(datetime(days.day, '+1 day', 'utc'))
                                                   - julianday(NEW.started_at)) * 86400.0) AS INTEGER), 0), bounds.wall) / bounds.wall
       - NEW.duration_seconds * min(max(CAST(round((julianday(datetime(days.day, 'utc'))
                                                   - julianday(NEW.started_at)) * 86400.0) AS INTEGER), 0), bounds.wall) / bounds.wall
    END AS share
  FROM days, bounds)
WHERE share > 0;
)sql")
        .arg(quoteSqlText(source.table),
             source.isCreator ? QStringLiteral("0, share") : QStringLiteral("share, 0"));
}

void createAllocationTriggers(SqlConnection &database)
{
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS focus_daily_allocations_insert"));
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS focus_daily_allocations_delete"));
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER focus_daily_allocations_insert AFTER INSERT ON focus_daily_allocations
BEGIN
  INSERT INTO focus_daily_totals (day, core_seconds, creator_seconds)
  VALUES (NEW.day, NEW.core_seconds, NEW.creator_seconds)
  ON CONFLICT(day) DO UPDATE SET
    core_seconds = MAX(0, core_seconds + excluded.core_seconds),
    creator_seconds = MAX(0, creator_seconds + excluded.creator_seconds);
END
)sql"));
    database.execute(QStringLiteral(R"sql(
CREATE TRIGGER focus_daily_allocations_delete AFTER DELETE ON focus_daily_allocations
BEGIN
  UPDATE focus_daily_totals SET
    core_seconds = MAX(0, core_seconds - OLD.core_seconds),
    creator_seconds = MAX(0, creator_seconds - OLD.creator_seconds)
  WHERE day = OLD.day;
  DELETE FROM focus_daily_totals WHERE day = OLD.day AND core_seconds = 0 AND creator_seconds = 0;
END
)sql"));
}

void createSourceTriggers(SqlConnection &database, const DailySource &source)
{
    const QString table = quoteSqlIdentifier(source.table);
    const QString name = source.table + QStringLiteral("_focus_daily");
    const QString insertName = quoteSqlIdentifier(name + QStringLiteral("_insert"));
    const QString deleteName = quoteSqlIdentifier(name + QStringLiteral("_delete"));
    const QString updateName = quoteSqlIdentifier(name + QStringLiteral("_update"));
    const QString removeOld = QStringLiteral("DELETE FROM focus_daily_allocations WHERE source_table = %1 AND source_id = OLD.id;")
                                  .arg(quoteSqlText(source.table));
    const QString allocate = allocationStatement(source);
    for (const QString &trigger : {insertName, deleteName, updateName})
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(insertName, table, allocate));
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(deleteName, table, removeOld));
    database.execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF started_at, ended_at, duration_seconds ON %2 "
                                    "BEGIN %3 %4 END")
                         .arg(updateName, table, removeOld, allocate));
}

qint64 wholeSeconds(const SqlValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal())
        return qint64(value.toReal());
    return 0;
}

void rebuildDailyAllocations(SqlConnection &database, const std::vector<DailySource> &sources)
{
    runAtomically(database, [&] {
        database.execute(QStringLiteral("DELETE FROM focus_daily_allocations"));
        database.execute(QStringLiteral("DELETE FROM focus_daily_totals"));
        SqlStatement insert = database.prepare(QStringLiteral(
            "INSERT INTO focus_daily_allocations (source_table, source_id, day, core_seconds, creator_seconds) "
            "VALUES (?, ?, ?, ?, ?)"));
        for (const DailySource &source : sources) {
            const std::vector<SqlRow> rows = database.query(
                QStringLiteral("SELECT id, started_at, ended_at, duration_seconds FROM %1")
                    .arg(quoteSqlIdentifier(source.table)));
            for (const SqlRow &row : rows) {
                const SqlValue &id = row.value(QStringLiteral("id"));
                const SqlValue &startText = row.value(QStringLiteral("started_at"));
                const SqlValue &endText = row.value(QStringLiteral("ended_at"));
                if (!id.isInteger() || !startText.isText() || !endText.isText())
                    continue;
                const std::optional<Instant> start = Instant::tryParse(startText.toText());
                const std::optional<Instant> end = Instant::tryParse(endText.toText());
                if (!start || !end)
                    continue;
                const qint64 seconds = wholeSeconds(row.value(QStringLiteral("duration_seconds")));
                for (const auto &[day, share] : distributeDurationByDate(seconds, *start, *end)) {
                    insert.bindAll({source.table, id, day, source.isCreator ? qint64(0) : share,
                                    source.isCreator ? share : qint64(0)});
                    insert.step();
                    insert.reset();
                }
            }
        }
    });
}

} // namespace

void createFocusDailyTotals(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_daily_totals (
  day TEXT PRIMARY KEY,
  core_seconds INTEGER NOT NULL DEFAULT 0 CHECK (core_seconds >= 0),
  creator_seconds INTEGER NOT NULL DEFAULT 0 CHECK (creator_seconds >= 0)
);
CREATE TABLE IF NOT EXISTS focus_daily_allocations (
  source_table TEXT NOT NULL,
  source_id INTEGER NOT NULL,
  day TEXT NOT NULL,
  core_seconds INTEGER NOT NULL DEFAULT 0 CHECK (core_seconds >= 0),
  creator_seconds INTEGER NOT NULL DEFAULT 0 CHECK (creator_seconds >= 0),
  PRIMARY KEY (source_table, source_id, day)
);
CREATE INDEX IF NOT EXISTS idx_focus_daily_allocations_day ON focus_daily_allocations(day);
)sql"));
    createAllocationTriggers(database);
    const QSet<QString> tables = tableNames(database);
    std::vector<DailySource> existing;
    for (const DailySource &source : dailySources()) {
        if (tables.contains(source.table))
            existing.push_back(source);
    }
    for (const DailySource &source : existing)
        createSourceTriggers(database, source);
    rebuildDailyAllocations(database, existing);
}

} // namespace orvel
