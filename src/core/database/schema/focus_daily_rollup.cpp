#include "core/database/schema/focus_rollup_schema.h"
#include "core/database/schema/focus_daily_rollup_batch.h"

#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"

#include <algorithm>
#include <array>
#include <limits>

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

// The terms of one day's share, as SQL expressions; the julian days are SQLite's julianday().
struct ShareTerms {
    QString duration;
    QString start;        // of the record's start
    QString wall;         // the record's wall seconds
    QString firstDay;     // the local day of its start
    QString day;          // the day whose share this is
    QString dayStart;     // of the local midnight that begins the day
    QString nextDayStart; // of the local midnight that begins the day after
};

// The share of a day in a record's duration: floor(D * clamp(E(d)) / W) - floor(D * clamp(S(d)) / W),
// where S and E are the seconds from the start to the local midnights around d and W the wall
// seconds; a record without wall time puts all of it on its first day.
QString shareExpression(const ShareTerms &t)
{
    return QStringLiteral(R"sql(CASE WHEN %3 <= 0 THEN (CASE WHEN %5 = %4 THEN %1 ELSE 0 END)
    ELSE %1 * min(max(CAST(round((%7
                                                   - %2) * 86400.0) AS INTEGER), 0), %3) / %3
       - %1 * min(max(CAST(round((%6
                                                   - %2) * 86400.0) AS INTEGER), 0), %3) / %3
    END)sql")
        .arg(t.duration, t.start, t.wall, t.firstDay, t.day, t.dayStart, t.nextDayStart);
}

QString shareColumns(const DailySource &source)
{
    return source.isCreator ? QStringLiteral("0, share") : QStringLiteral("share, 0");
}

// One statement that writes NEW's share of every local day it touches.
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
    %3 AS share
  FROM days, bounds)
WHERE share > 0;
)sql")
        .arg(quoteSqlText(source.table), shareColumns(source),
             shareExpression({.duration = QStringLiteral("NEW.duration_seconds"),
                              .start = QStringLiteral("julianday(NEW.started_at)"),
                              .wall = QStringLiteral("bounds.wall"),
                              .firstDay = QStringLiteral("bounds.first_day"),
                              .day = QStringLiteral("days.day"),
                              .dayStart = QStringLiteral("julianday(datetime(days.day, 'utc'))"),
                              .nextDayStart = QStringLiteral("julianday(datetime(days.day, '+1 day', 'utc'))")}));
}

// The same rule as the insert trigger's, for the records of the source that a batch noted with
// ids above ?1 up to ?2. The records of one day share its two midnights, so each day's are worked
// out once: the same functions on the same text, so the same numbers as the trigger's.
QString pendingAllocationStatement(const DailySource &source)
{
    return QStringLiteral(R"sql(
INSERT OR REPLACE INTO focus_daily_allocations (source_table, source_id, day, core_seconds, creator_seconds)
SELECT %1, id, day, %2 FROM (
  WITH RECURSIVE
    bounds(id, start, duration, first_day, last_day, wall) AS (
      SELECT id, julianday(started_at), duration_seconds, date(started_at, 'localtime'), date(ended_at, 'localtime'),
             CAST(round((julianday(ended_at) - julianday(started_at)) * 86400.0) AS INTEGER)
      FROM %3 WHERE id > ?1 AND id <= ?2 AND id IN (SELECT source_id FROM temp.focus_daily_pending
                                                    WHERE source_table = %1 AND source_id > ?1 AND source_id <= ?2)),
    days(id, start, duration, first_day, wall, day, last_day) AS MATERIALIZED (
      SELECT id, start, duration, first_day, wall, first_day, last_day FROM bounds
      UNION ALL
      SELECT id, start, duration, first_day, wall, date(day, '+1 day'), last_day FROM days WHERE day < last_day),
    midnights(day, day_start, next_day_start) AS MATERIALIZED (
      SELECT day, julianday(datetime(day, 'utc')), julianday(datetime(day, '+1 day', 'utc'))
      FROM (SELECT DISTINCT day FROM days WHERE day IS NOT NULL))
  SELECT days.id AS id, days.day AS day, %4 AS share FROM days LEFT JOIN midnights ON midnights.day = days.day)
WHERE share > 0
)sql")
        .arg(quoteSqlText(source.table), shareColumns(source), quoteSqlIdentifier(source.table),
             shareExpression({.duration = QStringLiteral("days.duration"),
                              .start = QStringLiteral("days.start"),
                              .wall = QStringLiteral("days.wall"),
                              .firstDay = QStringLiteral("days.first_day"),
                              .day = QStringLiteral("days.day"),
                              .dayStart = QStringLiteral("midnights.day_start"),
                              .nextDayStart = QStringLiteral("midnights.next_day_start")}));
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

// The names of a source's insert, delete and update triggers, each after `stem` and quoted.
std::array<QString, 3> triggerNames(const QString &stem)
{
    return {quoteSqlIdentifier(stem + QStringLiteral("_insert")), quoteSqlIdentifier(stem + QStringLiteral("_delete")),
            quoteSqlIdentifier(stem + QStringLiteral("_update"))};
}

// The statements that create a trigger set of a source: the insert and update ones run
// `allocate` after the update one ran `removeOld`, the delete one runs `removeOld`; the update
// one fires only when the span changed, and all three only when `when` holds, if one is given.
std::array<QString, 3> triggerSetStatements(const QString &kind, const std::array<QString, 3> &names,
                                            const QString &table, const QString &when, const QString &removeOld,
                                            const QString &allocate)
{
    const auto &[insertName, deleteName, updateName] = names;
    const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN %1 ").arg(when);
    return {QStringLiteral("CREATE %1 %2 AFTER INSERT ON %3 %4BEGIN %5 END").arg(kind, insertName, table, condition, allocate),
            QStringLiteral("CREATE %1 %2 AFTER DELETE ON %3 %4BEGIN %5 END").arg(kind, deleteName, table, condition, removeOld),
            QStringLiteral("CREATE %1 %2 AFTER UPDATE OF started_at, ended_at, duration_seconds ON %3 %4"
                           "BEGIN %5 %6 END")
                .arg(kind, updateName, table, condition, removeOld, allocate)};
}

void createTriggerSet(SqlConnection &database, const std::array<QString, 3> &names,
                      const std::array<QString, 3> &statements)
{
    for (const QString &trigger : names)
        database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    for (const QString &statement : statements)
        database.execute(statement);
}

std::array<QString, 3> sourceTriggerNames(const DailySource &source)
{
    return triggerNames(source.table + QStringLiteral("_focus_daily"));
}

// The records' own triggers stand aside while this table holds its row, which only a batch's
// transaction writes and takes away again: no other connection ever sees it, and a rollback or
// a crash takes it with the rest of the batch.
const QString &deferralTable()
{
    static const QString table = QStringLiteral("focus_daily_rollup_deferral");
    return table;
}

void createDeferralTable(SqlConnection &database)
{
    database.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY CHECK (id = 1))")
                         .arg(deferralTable()));
}

std::array<QString, 3> sourceTriggerStatements(const DailySource &source)
{
    const QString removeOld = QStringLiteral("DELETE FROM focus_daily_allocations WHERE source_table = %1 AND source_id = OLD.id;")
                                  .arg(quoteSqlText(source.table));
    return triggerSetStatements(QStringLiteral("TRIGGER"), sourceTriggerNames(source), quoteSqlIdentifier(source.table),
                                QStringLiteral("NOT EXISTS (SELECT 1 FROM %1)").arg(deferralTable()), removeOld,
                                allocationStatement(source));
}

void createSourceTriggers(SqlConnection &database, const DailySource &source)
{
    createTriggerSet(database, sourceTriggerNames(source), sourceTriggerStatements(source));
}

// True when each of the source's triggers is stored as the current statement creates it; each
// statement names its trigger, so a former definition under the same name does not count.
bool sourceTriggersCurrent(SqlConnection &database, const DailySource &source)
{
    QSet<QString> stored;
    for (const SqlRow &row : database.query(
             QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?"), {source.table})) {
        if (row.value(QStringLiteral("sql")).isText())
            stored.insert(row.value(QStringLiteral("sql")).toText());
    }
    const std::array<QString, 3> statements = sourceTriggerStatements(source);
    return std::all_of(statements.begin(), statements.end(),
                       [&](const QString &statement) { return stored.contains(statement); });
}

std::array<QString, 3> pendingTriggerNames(const DailySource &source)
{
    return triggerNames(source.table + QStringLiteral("_focus_daily_pending"));
}

// Triggers of the connection's own temporary schema that note which records a batch changed.
void createPendingTriggers(SqlConnection &database, const DailySource &source)
{
    const QString note = QStringLiteral("INSERT OR IGNORE INTO focus_daily_pending (source_table, source_id) "
                                        "VALUES (%1, %2.id);");
    const QString table = quoteSqlText(source.table);
    const std::array<QString, 3> names = pendingTriggerNames(source);
    createTriggerSet(database, names,
                     triggerSetStatements(QStringLiteral("TEMP TRIGGER"), names,
                                          QStringLiteral("main.") + quoteSqlIdentifier(source.table), QString(),
                                          note.arg(table, QStringLiteral("OLD")), note.arg(table, QStringLiteral("NEW"))));
}

// The highest of the next `slice` ids noted for the source above `after`; NULL when none is left.
SqlValue pendingSliceEnd(SqlConnection &database, const DailySource &source, qint64 after, int slice)
{
    return database
        .query(QStringLiteral("SELECT MAX(source_id) AS last FROM (SELECT source_id FROM temp.focus_daily_pending "
                              "WHERE source_table = ? AND source_id > ? ORDER BY source_id LIMIT ?)"),
               {source.table, after, slice})
        .front()
        .value(QStringLiteral("last"));
}

std::vector<DailySource> existingDailySources(SqlConnection &database)
{
    const QSet<QString> tables = tableNames(database);
    std::vector<DailySource> existing;
    for (const DailySource &source : dailySources()) {
        if (tables.contains(source.table))
            existing.push_back(source);
    }
    return existing;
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
    createDeferralTable(database);
    createAllocationTriggers(database);
    const std::vector<DailySource> existing = existingDailySources(database);
    for (const DailySource &source : existing)
        createSourceTriggers(database, source);
    rebuildDailyAllocations(database, existing);
}

void refreshFocusDailySourceTriggers(SqlConnection &database)
{
    if (!tableExists(database, QStringLiteral("focus_daily_allocations")))
        return;
    createDeferralTable(database);
    const std::vector<DailySource> existing = existingDailySources(database);
    for (const DailySource &source : existing) {
        if (!sourceTriggersCurrent(database, source))
            runAtomically(database, [&] { createSourceTriggers(database, source); });
    }
    // A deferral row is only ever written inside a batch's own transaction; one that reached the
    // file would keep every record trigger silent, so it goes and the rollup is worked out again.
    if (!database.query(QStringLiteral("SELECT 1 FROM %1").arg(deferralTable())).empty()) {
        runAtomically(database, [&] { database.execute(QStringLiteral("DELETE FROM %1").arg(deferralTable())); });
        rebuildDailyAllocations(database, existing);
    }
}

FocusDailyRollupBatch::FocusDailyRollupBatch(SqlConnection &transaction, int sliceRecords)
    : _transaction(transaction), _sliceRecords(sliceRecords)
{
    transaction.execute(QStringLiteral("CREATE TEMP TABLE focus_daily_pending ("
                                       "source_table TEXT NOT NULL, source_id INTEGER NOT NULL, "
                                       "PRIMARY KEY (source_table, source_id)) WITHOUT ROWID"));
    for (const DailySource &source : existingDailySources(transaction))
        createPendingTriggers(transaction, source);
    transaction.execute(QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(deferralTable()));
}

void FocusDailyRollupBatch::finish()
{
    for (const DailySource &source : existingDailySources(_transaction)) {
        for (const QString &trigger : pendingTriggerNames(source))
            _transaction.execute(QStringLiteral("DROP TRIGGER temp.") + trigger);
        // The shares the noted records had before the batch go first, as each record's own
        // trigger would have taken them away.
        _transaction.execute(QStringLiteral("DELETE FROM focus_daily_allocations WHERE source_table = %1 AND source_id IN "
                                            "(SELECT source_id FROM temp.focus_daily_pending WHERE source_table = %1)")
                                 .arg(quoteSqlText(source.table)));
        // In slices of ids, so the days and midnights the statement holds stay the size of a slice
        // however many records the batch wrote.
        const QString allocate = pendingAllocationStatement(source);
        for (qint64 after = std::numeric_limits<qint64>::min();;) {
            const SqlValue last = pendingSliceEnd(_transaction, source, after, _sliceRecords);
            if (last.isNull())
                break;
            _transaction.execute(allocate, {after, last});
            after = last.toInteger();
        }
    }
    _transaction.execute(QStringLiteral("DELETE FROM ") + deferralTable());
    _transaction.execute(QStringLiteral("DROP TABLE temp.focus_daily_pending"));
}

} // namespace orvel
