/*
 * Builds tables of summed tracked time and installs SQLite triggers on the time-record tables that
 * keep those sums in step with later writes. The task, platform, routine, category and creator
 * builders share one shape: create the table, empty and refill it from the source records, then
 * recreate its insert, delete and update triggers. The weekly cache differs, since its triggers
 * only delete cached rows and nothing here fills it. Trigger bodies are assembled from templates
 * whose markers take a condition or a NEW. or OLD. prefix. addFocusSessionCounts runs three of the
 * builders and then stores the marker that focusSessionCountsNeedRepair reads.
 */
#include "core/database/schema/focus_rollup_schema.h"

#include "core/database/schema/planner_schema.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"

namespace orvel {

namespace {

// Both the writer and the reader of the marker use this key. Changing it makes
// focusSessionCountsNeedRepair answer true for files that were already marked.
const QString kRevisionKey = QStringLiteral("local.focus_session_rollups.revision");

// Dropping first makes a changed definition take effect, which CREATE TRIGGER IF NOT EXISTS would
// not do for a name already in the file. The name goes into the SQL as given, so a caller with a
// name that needs quoting must quote it first.
void recreateTrigger(SqlConnection &database, const QString &name, const QString &definition)
{
    database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    database.execute(QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + definition);
}

// Task records count as fallback (attributed later to the task's current category or
// platform) when they carry neither; older files have no platform column at all.
struct TaskRecordConditions {
    // Taken from the real columns of time_entries, because SQL that names a missing platform_id
    // would fail.
    bool withPlatform;
    // The row argument is a prefix such as "NEW." inside a trigger, or empty when a plain SELECT
    // reads the table. With "NEW." and a platform column the result is "NEW.category_id IS NULL
    // AND NEW.platform_id IS NULL".
    QString fallback(const QString &row) const
    {
        return withPlatform ? QStringLiteral("%1category_id IS NULL AND %1platform_id IS NULL").arg(row)
                            : QStringLiteral("%1category_id IS NULL").arg(row);
    }
    // Cannot hold together with fallback for the same row. With a platform column, a record that
    // has both a category and a platform meets neither condition and is counted by
    // createFocusTaskPlatformTotals instead, so its seconds are not credited twice.
    QString category(const QString &row) const
    {
        return withPlatform ? QStringLiteral("%1category_id IS NOT NULL AND %1platform_id IS NULL").arg(row)
                            : QStringLiteral("%1category_id IS NOT NULL").arg(row);
    }
};

// The dot is part of the prefix, so the same template also yields bare column names when the
// prefix is empty.
const QString kNew = QStringLiteral("NEW.");
const QString kOld = QStringLiteral("OLD.");

// Inserts and deletes adjust the stored sums, while updates throw away the affected rows and sum
// them again from time_entries. The conditions must be the ones rebuildTaskTotals used, otherwise
// the triggers would continue from differently divided sums.
void createTaskTotalTriggers(SqlConnection &database, const TaskRecordConditions &when)
{
    // The first marker is the fallback condition and the second restricts the rows. The text ends
    // with its own semicolon because the update trigger puts END straight after it. GROUP BY
    // matters here: a task with no records left forms no group and so gets no row, where a bare
    // SUM would return one row of NULLs.
    const QString taskAggregate = QStringLiteral(
        "INSERT INTO focus_task_totals (task_id, total_seconds, fallback_seconds, entry_count, fallback_entry_count, last_activity) "
        "SELECT task_id, SUM(duration_seconds), SUM(CASE WHEN %1 THEN duration_seconds ELSE 0 END), COUNT(*), "
        "SUM(CASE WHEN %1 THEN 1 ELSE 0 END), MAX(ended_at) FROM time_entries %2 GROUP BY task_id;");
    // The condition already fills the WHERE clause, so the second marker takes a further
    // restriction that begins with AND, unlike the one in taskAggregate.
    const QString categoryAggregate = QStringLiteral(
        "INSERT INTO focus_task_category_totals (category_id, total_seconds, entry_count) "
        "SELECT category_id, SUM(duration_seconds), COUNT(*) FROM time_entries WHERE %1 %2 GROUP BY category_id;");

    // The first record of a task creates its row and later ones add to it through the conflict
    // clause. For a task with 600 fallback seconds, a new 300-second record with a category gives
    // a total of 900, leaves the fallback at 600 and raises only entry_count. The two-argument MAX
    // compares last_activity as text, so a record entered late with an older end does not move it
    // back.
    recreateTrigger(database, QStringLiteral("time_entries_focus_task_insert"), QStringLiteral(
        "AFTER INSERT ON time_entries BEGIN "
        "INSERT INTO focus_task_totals (task_id, total_seconds, fallback_seconds, entry_count, fallback_entry_count, last_activity) "
        "VALUES (NEW.task_id, NEW.duration_seconds, CASE WHEN %1 THEN NEW.duration_seconds ELSE 0 END, 1, "
        "CASE WHEN %1 THEN 1 ELSE 0 END, NEW.ended_at) "
        "ON CONFLICT(task_id) DO UPDATE SET total_seconds = total_seconds + excluded.total_seconds, "
        "fallback_seconds = fallback_seconds + excluded.fallback_seconds, entry_count = entry_count + 1, "
        "fallback_entry_count = fallback_entry_count + excluded.fallback_entry_count, "
        "last_activity = MAX(last_activity, excluded.last_activity); END").arg(when.fallback(kNew)));
    // The deleted record is already gone when this runs, so the subquery finds the latest end
    // among those that remain. After the last one it finds nothing, and OLD.ended_at fills in
    // because last_activity is NOT NULL; the second statement then removes the row, whose
    // entry_count is 0. MAX(0, ...) keeps a subtraction from breaking the CHECK constraints, which
    // would make the deletion of the record itself fail.
    recreateTrigger(database, QStringLiteral("time_entries_focus_task_delete"), QStringLiteral(
        "AFTER DELETE ON time_entries BEGIN "
        "UPDATE focus_task_totals SET total_seconds = MAX(0, total_seconds - OLD.duration_seconds), "
        "fallback_seconds = MAX(0, fallback_seconds - CASE WHEN %1 THEN OLD.duration_seconds ELSE 0 END), "
        "entry_count = MAX(0, entry_count - 1), "
        "fallback_entry_count = MAX(0, fallback_entry_count - CASE WHEN %1 THEN 1 ELSE 0 END), "
        "last_activity = COALESCE((SELECT MAX(ended_at) FROM time_entries WHERE task_id = OLD.task_id), OLD.ended_at) "
        "WHERE task_id = OLD.task_id; "
        "DELETE FROM focus_task_totals WHERE task_id = OLD.task_id AND entry_count = 0; END").arg(when.fallback(kOld)));
    // An update can move a record between tasks, so both tasks are cleared and summed again.
    // Moving a 600-second record from task 3 to task 5 deletes both rows, then inserts each from
    // its remaining records; if task 3 has none, it stays without a row. The column list names
    // what the sums depend on, so edits to other columns do not fire the trigger.
    recreateTrigger(database, QStringLiteral("time_entries_focus_task_update"), QStringLiteral(
        "AFTER UPDATE OF %1 ON time_entries BEGIN "
        "DELETE FROM focus_task_totals WHERE task_id IN (OLD.task_id, NEW.task_id); %2 END")
        .arg(when.withPlatform ? QStringLiteral("task_id, category_id, platform_id, duration_seconds, ended_at")
                               : QStringLiteral("task_id, category_id, duration_seconds, ended_at"),
             taskAggregate.arg(when.fallback({}), QStringLiteral("WHERE task_id IN (OLD.task_id, NEW.task_id)"))));

    // The WHEN clause also keeps out a NULL category_id, for which SQLite would make up a new id,
    // since the column is an INTEGER PRIMARY KEY.
    recreateTrigger(database, QStringLiteral("time_entries_focus_category_insert"), QStringLiteral(
        "AFTER INSERT ON time_entries WHEN %1 BEGIN "
        "INSERT INTO focus_task_category_totals (category_id, total_seconds, entry_count) "
        "VALUES (NEW.category_id, NEW.duration_seconds, 1) "
        "ON CONFLICT(category_id) DO UPDATE SET total_seconds = total_seconds + excluded.total_seconds, "
        "entry_count = entry_count + 1; END").arg(when.category(kNew)));
    recreateTrigger(database, QStringLiteral("time_entries_focus_category_delete"), QStringLiteral(
        "AFTER DELETE ON time_entries WHEN %1 BEGIN "
        "UPDATE focus_task_category_totals SET total_seconds = MAX(0, total_seconds - OLD.duration_seconds), "
        "entry_count = MAX(0, entry_count - 1) WHERE category_id = OLD.category_id; "
        "DELETE FROM focus_task_category_totals WHERE category_id = OLD.category_id AND entry_count = 0; END")
        .arg(when.category(kOld)));
    // There is no WHEN clause because the record may meet the condition only before or only after
    // the change. A NULL in the IN list matches nothing: changing category 4 to NULL clears and
    // sums again category 4 alone. The platform_id column is watched too, since setting it takes a
    // record out of the category totals.
    recreateTrigger(database, QStringLiteral("time_entries_focus_category_update"), QStringLiteral(
        "AFTER UPDATE OF %1 ON time_entries BEGIN "
        "DELETE FROM focus_task_category_totals WHERE category_id IN (OLD.category_id, NEW.category_id); %2 END")
        .arg(when.withPlatform ? QStringLiteral("category_id, platform_id, duration_seconds")
                               : QStringLiteral("category_id, duration_seconds"),
             categoryAggregate.arg(when.category({}),
                                   QStringLiteral("AND category_id IN (OLD.category_id, NEW.category_id)"))));
}

// Works out both tables from the records, whatever they held before. They must be emptied first,
// because these inserts have no conflict clause and would collide with rows already stored.
void rebuildTaskTotals(SqlConnection &database, const TaskRecordConditions &when)
{
    // Emptying and refilling belong together: if only the first took effect, the triggers would go
    // on counting from nothing and the earlier records would be missing from the sums.
    runAtomically(database, [&] {
        database.execute(QStringLiteral("DELETE FROM focus_task_totals"));
        database.execute(QStringLiteral("DELETE FROM focus_task_category_totals"));
        // As an example, a task with records of 600 seconds with neither category nor platform,
        // 300 with a category and 120 with a platform gets total_seconds 1020, fallback_seconds
        // 600, entry_count 3 and fallback_entry_count 1.
        database.execute(QStringLiteral(
            "INSERT INTO focus_task_totals (task_id, total_seconds, fallback_seconds, entry_count, fallback_entry_count, last_activity) "
            "SELECT task_id, SUM(duration_seconds), SUM(CASE WHEN %1 THEN duration_seconds ELSE 0 END), COUNT(*), "
            "SUM(CASE WHEN %1 THEN 1 ELSE 0 END), MAX(ended_at) FROM time_entries GROUP BY task_id").arg(when.fallback({})));
        database.execute(QStringLiteral(
            "INSERT INTO focus_task_category_totals (category_id, total_seconds, entry_count) "
            "SELECT category_id, SUM(duration_seconds), COUNT(*) FROM time_entries WHERE %1 GROUP BY category_id")
                             .arg(when.category({})));
    });
}

} // namespace

void createFocusTaskTotals(SqlConnection &database)
{
    // A table with a category_key column has a different layout, which CREATE TABLE IF NOT EXISTS
    // would leave in place. Its rows are derived sums, so they can be dropped and worked out again
    // from time_entries.
    if (tableColumnNames(database, QStringLiteral("focus_task_totals")).contains(QStringLiteral("category_key")))
        database.execute(QStringLiteral("DROP TABLE focus_task_totals"));
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_task_totals (
  task_id INTEGER PRIMARY KEY,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  fallback_seconds INTEGER NOT NULL DEFAULT 0 CHECK (fallback_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0),
  fallback_entry_count INTEGER NOT NULL DEFAULT 0 CHECK (fallback_entry_count >= 0),
  last_activity TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS focus_task_category_totals (
  category_id INTEGER PRIMARY KEY,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0)
);
)sql"));
    const QStringList columns = tableColumnNames(database, QStringLiteral("time_entries"));
    // An empty column list means there is no time_entries table. The two rollup tables still exist
    // by then, so queries on them work and find the rows they already hold.
    if (columns.isEmpty())
        return;
    const TaskRecordConditions when{columns.contains(QStringLiteral("platform_id"))};
    rebuildTaskTotals(database, when);
    createTaskTotalTriggers(database, when);
}

// Unlike createFocusTaskTotals, this does not adapt to a time_entries table without platform_id.
// Once the table exists, that column must exist before this runs, or the first aggregate fails.
void createFocusTaskPlatformTotals(SqlConnection &database)
{
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_task_platform_totals (
  platform_id INTEGER PRIMARY KEY,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0)
)
)sql"));
    if (!tableExists(database, QStringLiteral("time_entries")))
        return;
    // Carries no closing semicolon because it is both run on its own and placed inside the update
    // trigger, which adds one.
    const QString aggregate = QStringLiteral(
        "INSERT INTO focus_task_platform_totals (platform_id, total_seconds, entry_count) "
        "SELECT platform_id, SUM(duration_seconds), COUNT(*) FROM time_entries WHERE %1 GROUP BY platform_id");
    runAtomically(database, [&] {
        database.execute(QStringLiteral("DELETE FROM focus_task_platform_totals"));
        // Records without a platform must stay out: they would form a NULL group, and SQLite would
        // store it under an invented platform_id.
        database.execute(aggregate.arg(QStringLiteral("platform_id IS NOT NULL")));
    });
    recreateTrigger(database, QStringLiteral("time_entries_focus_platform_insert"), QStringLiteral(
        "AFTER INSERT ON time_entries WHEN NEW.platform_id IS NOT NULL BEGIN "
        "INSERT INTO focus_task_platform_totals (platform_id, total_seconds, entry_count) "
        "VALUES (NEW.platform_id, NEW.duration_seconds, 1) "
        "ON CONFLICT(platform_id) DO UPDATE SET total_seconds = MAX(0, total_seconds + excluded.total_seconds), "
        "entry_count = entry_count + 1; END"));
    recreateTrigger(database, QStringLiteral("time_entries_focus_platform_delete"), QStringLiteral(
        "AFTER DELETE ON time_entries WHEN OLD.platform_id IS NOT NULL BEGIN "
        "UPDATE focus_task_platform_totals SET total_seconds = MAX(0, total_seconds - OLD.duration_seconds), "
        "entry_count = MAX(0, entry_count - 1) WHERE platform_id = OLD.platform_id; "
        "DELETE FROM focus_task_platform_totals WHERE platform_id = OLD.platform_id AND entry_count = 0; END"));
    // The restriction needs no separate NULL test, because platform_id IN (...) is never true for
    // a NULL. A record changed from platform 5 to none leads to a fresh sum for platform 5 only,
    // and one changed from none to 5 does the same.
    recreateTrigger(database, QStringLiteral("time_entries_focus_platform_update"), QStringLiteral(
        "AFTER UPDATE OF platform_id, duration_seconds ON time_entries BEGIN "
        "DELETE FROM focus_task_platform_totals WHERE platform_id IN (OLD.platform_id, NEW.platform_id); "
        "%1; END").arg(aggregate.arg(QStringLiteral("platform_id IN (OLD.platform_id, NEW.platform_id)"))));
}

// The routine and category sources are handled independently, so a file with only one of them
// still gets that one's totals and triggers. Deletes here sum the affected group again instead of
// subtracting, which also yields the right last_activity without a separate lookup.
void createFocusRoutineAndCategoryTotals(SqlConnection &database)
{
    database.executeScript(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_routine_entry_totals (
  routine_id INTEGER NOT NULL,
  category_key INTEGER NOT NULL,
  platform_attributions TEXT NOT NULL,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0),
  last_activity TEXT NOT NULL,
  PRIMARY KEY (routine_id, category_key, platform_attributions)
);
CREATE TABLE IF NOT EXISTS focus_category_entry_totals (
  category_id INTEGER PRIMARY KEY,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0),
  last_activity TEXT NOT NULL
);
)sql"));
    const bool hasRoutineEntries = tableExists(database, QStringLiteral("routine_time_entries"));
    const bool hasCategoryEntries = tableExists(database, QStringLiteral("category_time_entries"));

    // A missing category is stored as category_key 0, since the key column is NOT NULL and the
    // conflict clause needs equal keys to match. Two uncategorised records of 300 and 200 seconds
    // for one routine and the same attributions become one row of 500 seconds. This relies on no
    // real category having id 0.
    const QString routineAggregate = QStringLiteral(
        "INSERT INTO focus_routine_entry_totals (routine_id, category_key, platform_attributions, total_seconds, entry_count, last_activity) "
        "SELECT routine_id, COALESCE(category_id, 0), platform_attributions, SUM(duration_seconds), COUNT(*), MAX(ended_at) "
        "FROM routine_time_entries %1 GROUP BY routine_id, COALESCE(category_id, 0), platform_attributions");
    // Finds source records that belong to the same group as the OLD or NEW row. COALESCE stands on
    // both sides because NULL = NULL is not true in SQL, so uncategorised records would otherwise
    // never match. The outer brackets let two of these be joined with OR.
    const QString routineKey = QStringLiteral(
        "(routine_id = %1routine_id AND COALESCE(category_id, 0) = COALESCE(%1category_id, 0) "
        "AND platform_attributions = %1platform_attributions)");
    // Finds the same group in the rollup table, where the category is already stored as
    // category_key. This one and routineKey must describe the same group, or a trigger would
    // delete one group and insert another.
    const QString routineTotalsKey = QStringLiteral(
        "(routine_id = %1routine_id AND category_key = COALESCE(%1category_id, 0) "
        "AND platform_attributions = %1platform_attributions)");
    const QString categoryAggregate = QStringLiteral(
        "INSERT INTO focus_category_entry_totals (category_id, total_seconds, entry_count, last_activity) "
        "SELECT category_id, SUM(duration_seconds), COUNT(*), MAX(ended_at) FROM category_time_entries %1 GROUP BY category_id");

    // Both tables are emptied even when a source is missing, so no sums remain from records that
    // can no longer be read.
    runAtomically(database, [&] {
        database.execute(QStringLiteral("DELETE FROM focus_routine_entry_totals"));
        database.execute(QStringLiteral("DELETE FROM focus_category_entry_totals"));
        if (hasRoutineEntries)
            database.execute(routineAggregate.arg(QString()));
        if (hasCategoryEntries)
            database.execute(categoryAggregate.arg(QString()));
    });

    if (hasRoutineEntries) {
        recreateTrigger(database, QStringLiteral("routine_time_entries_focus_totals_insert"), QStringLiteral(
            "AFTER INSERT ON routine_time_entries BEGIN "
            "INSERT INTO focus_routine_entry_totals (routine_id, category_key, platform_attributions, total_seconds, entry_count, last_activity) "
            "VALUES (NEW.routine_id, COALESCE(NEW.category_id, 0), NEW.platform_attributions, NEW.duration_seconds, 1, NEW.ended_at) "
            "ON CONFLICT(routine_id, category_key, platform_attributions) DO UPDATE SET "
            "total_seconds = total_seconds + excluded.total_seconds, entry_count = entry_count + 1, "
            "last_activity = MAX(last_activity, excluded.last_activity); END"));
        // The group is removed and then inserted again from the records that are left. When the
        // deleted record was the last of its group, the SELECT returns no group and the row stays
        // away.
        recreateTrigger(database, QStringLiteral("routine_time_entries_focus_totals_delete"), QStringLiteral(
            "AFTER DELETE ON routine_time_entries BEGIN "
            "DELETE FROM focus_routine_entry_totals WHERE %1; %2; END")
            .arg(routineTotalsKey.arg(kOld), routineAggregate.arg(QStringLiteral("WHERE ") + routineKey.arg(kOld))));
        // Each column that forms the key or feeds a sum is listed. When the key did not change,
        // the OLD and NEW conditions select the same group, which is still summed once because of
        // GROUP BY.
        recreateTrigger(database, QStringLiteral("routine_time_entries_focus_totals_update"), QStringLiteral(
            "AFTER UPDATE OF routine_id, category_id, platform_attributions, duration_seconds, ended_at ON routine_time_entries BEGIN "
            "DELETE FROM focus_routine_entry_totals WHERE %1 OR %2; %3; END")
            .arg(routineTotalsKey.arg(kOld), routineTotalsKey.arg(kNew),
                 routineAggregate.arg(QStringLiteral("WHERE %1 OR %2").arg(routineKey.arg(kOld), routineKey.arg(kNew)))));
    }
    if (hasCategoryEntries) {
        recreateTrigger(database, QStringLiteral("category_time_entries_focus_totals_insert"), QStringLiteral(
            "AFTER INSERT ON category_time_entries BEGIN "
            "INSERT INTO focus_category_entry_totals (category_id, total_seconds, entry_count, last_activity) "
            "VALUES (NEW.category_id, NEW.duration_seconds, 1, NEW.ended_at) "
            "ON CONFLICT(category_id) DO UPDATE SET total_seconds = total_seconds + excluded.total_seconds, "
            "entry_count = entry_count + 1, last_activity = MAX(last_activity, excluded.last_activity); END"));
        recreateTrigger(database, QStringLiteral("category_time_entries_focus_totals_delete"), QStringLiteral(
            "AFTER DELETE ON category_time_entries BEGIN "
            "DELETE FROM focus_category_entry_totals WHERE category_id = OLD.category_id; %1; END")
            .arg(categoryAggregate.arg(QStringLiteral("WHERE category_id = OLD.category_id"))));
        // If the category stays the same, the IN list holds one id twice, which does not duplicate
        // the result.
        recreateTrigger(database, QStringLiteral("category_time_entries_focus_totals_update"), QStringLiteral(
            "AFTER UPDATE OF category_id, duration_seconds, ended_at ON category_time_entries BEGIN "
            "DELETE FROM focus_category_entry_totals WHERE category_id IN (OLD.category_id, NEW.category_id); %1; END")
            .arg(categoryAggregate.arg(QStringLiteral("WHERE category_id IN (OLD.category_id, NEW.category_id)"))));
    }
}

void createCreatorPlatformEntryTotals(SqlConnection &database)
{
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS creator_platform_entry_totals (
  idea_id INTEGER NOT NULL,
  platform_attributions TEXT NOT NULL,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  entry_count INTEGER NOT NULL DEFAULT 0 CHECK (entry_count >= 0),
  PRIMARY KEY (idea_id, platform_attributions)
)
)sql"));
    if (!tableExists(database, QStringLiteral("creator_time_entries")))
        return;
    const QString aggregate = QStringLiteral(
        "INSERT INTO creator_platform_entry_totals (idea_id, platform_attributions, total_seconds, entry_count) "
        "SELECT idea_id, platform_attributions, SUM(duration_seconds), COUNT(*) FROM creator_time_entries %1 "
        "GROUP BY idea_id, platform_attributions");
    // Both the rollup and its source call these columns idea_id and platform_attributions, so one
    // template serves the two tables, where the routine totals need a pair.
    const QString key = QStringLiteral("(idea_id = %1idea_id AND platform_attributions = %1platform_attributions)");
    runAtomically(database, [&] {
        database.execute(QStringLiteral("DELETE FROM creator_platform_entry_totals"));
        database.execute(aggregate.arg(QString()));
    });
    recreateTrigger(database, QStringLiteral("creator_time_entries_platform_totals_insert"), QStringLiteral(
        "AFTER INSERT ON creator_time_entries BEGIN "
        "INSERT INTO creator_platform_entry_totals (idea_id, platform_attributions, total_seconds, entry_count) "
        "VALUES (NEW.idea_id, NEW.platform_attributions, NEW.duration_seconds, 1) "
        "ON CONFLICT(idea_id, platform_attributions) DO UPDATE SET "
        "total_seconds = total_seconds + excluded.total_seconds, entry_count = entry_count + 1; END"));
    // Sums without a last activity can be kept by subtraction alone. With records of 100 and 50
    // seconds in a group, deleting the second leaves 100 and a count of 1; deleting the first then
    // gives a count of 0, and the row is removed.
    recreateTrigger(database, QStringLiteral("creator_time_entries_platform_totals_delete"), QStringLiteral(
        "AFTER DELETE ON creator_time_entries BEGIN "
        "UPDATE creator_platform_entry_totals SET total_seconds = MAX(0, total_seconds - OLD.duration_seconds), "
        "entry_count = MAX(0, entry_count - 1) WHERE %1; "
        "DELETE FROM creator_platform_entry_totals WHERE %1 AND entry_count = 0; END").arg(key.arg(kOld)));
    recreateTrigger(database, QStringLiteral("creator_time_entries_platform_totals_update"), QStringLiteral(
        "AFTER UPDATE OF idea_id, platform_attributions, duration_seconds ON creator_time_entries BEGIN "
        "DELETE FROM creator_platform_entry_totals WHERE %1 OR %2; %3; END")
        .arg(key.arg(kOld), key.arg(kNew),
             aggregate.arg(QStringLiteral("WHERE %1 OR %2").arg(key.arg(kOld), key.arg(kNew)))));
}

void createFocusWeeklyScopeCache(SqlConnection &database)
{
    database.execute(QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS focus_weekly_scope_totals (
  week_start TEXT NOT NULL,
  category_ids TEXT NOT NULL,
  platform_ids TEXT NOT NULL,
  total_seconds INTEGER NOT NULL DEFAULT 0 CHECK (total_seconds >= 0),
  PRIMARY KEY (week_start, category_ids, platform_ids)
)
)sql"));
    const QSet<QString> tables = tableNames(database);
    // A record touches the cached weeks whose Monday lies from eight days before its
    // start to one day after its end.
    const QString window = QStringLiteral(
        "date(week_start) BETWEEN date(%1started_at, '-8 days') AND date(%1ended_at, '+1 day')");
    static const QStringList sources = {
        QStringLiteral("time_entries"),         QStringLiteral("routine_time_entries"),
        QStringLiteral("category_time_entries"), QStringLiteral("creator_time_entries"),
        QStringLiteral("platform_time_entries"),
    };
    for (const QString &source : sources) {
        // A trigger cannot be created on a table that does not exist, so absent sources are passed
        // over.
        if (!tables.contains(source))
            continue;
        const QString table = quoteSqlIdentifier(source);
        recreateTrigger(database, quoteSqlIdentifier(source + QStringLiteral("_weekly_scope_cache_insert")),
                        QStringLiteral("AFTER INSERT ON %1 BEGIN DELETE FROM focus_weekly_scope_totals WHERE %2; END")
                            .arg(table, window.arg(kNew)));
        recreateTrigger(database, quoteSqlIdentifier(source + QStringLiteral("_weekly_scope_cache_delete")),
                        QStringLiteral("AFTER DELETE ON %1 BEGIN DELETE FROM focus_weekly_scope_totals WHERE %2; END")
                            .arg(table, window.arg(kOld)));
        // A record can move from one week to another, so the weeks around its old and its new
        // times are both dropped.
        recreateTrigger(database, quoteSqlIdentifier(source + QStringLiteral("_weekly_scope_cache_update")),
                        QStringLiteral("AFTER UPDATE OF started_at, ended_at, duration_seconds, category_id, "
                                       "platform_attributions ON %1 BEGIN "
                                       "DELETE FROM focus_weekly_scope_totals WHERE (%2) OR (%3); END")
                            .arg(table, window.arg(kOld), window.arg(kNew)));
    }
    // These changes can alter how records from any week are attributed, and the changed row
    // carries no times from which to pick weeks, so the whole cache is emptied.
    const QString clearAll = QStringLiteral("BEGIN DELETE FROM focus_weekly_scope_totals; END");
    if (tables.contains(QStringLiteral("tasks")))
        recreateTrigger(database, QStringLiteral("tasks_weekly_scope_cache_update"),
                        QStringLiteral("AFTER UPDATE OF category_id, platform_id ON tasks ") + clearAll);
    if (tables.contains(QStringLiteral("routines")))
        recreateTrigger(database, QStringLiteral("routines_weekly_scope_cache_update"),
                        QStringLiteral("AFTER UPDATE OF category_id ON routines ") + clearAll);
    if (tables.contains(QStringLiteral("categories"))) {
        recreateTrigger(database, QStringLiteral("categories_weekly_scope_cache_update"),
                        QStringLiteral("AFTER UPDATE OF parent_id ON categories ") + clearAll);
        recreateTrigger(database, QStringLiteral("categories_weekly_scope_cache_delete"),
                        QStringLiteral("AFTER DELETE ON categories ") + clearAll);
    }
}

// The columns come first because CREATE TABLE IF NOT EXISTS does not add them to an existing
// table, and the refills and triggers below write to them. Their default of 0 is only a
// placeholder until the rebuilds count the records. The marker comes last, so a step that throws
// does not leave the counts newly marked as current.
void addFocusSessionCounts(SqlConnection &database)
{
    const std::pair<QString, QString> counters[] = {
        {QStringLiteral("focus_task_platform_totals"), QStringLiteral("entry_count")},
        {QStringLiteral("focus_task_totals"), QStringLiteral("entry_count")},
        {QStringLiteral("focus_task_totals"), QStringLiteral("fallback_entry_count")},
        {QStringLiteral("focus_task_category_totals"), QStringLiteral("entry_count")},
        {QStringLiteral("focus_category_entry_totals"), QStringLiteral("entry_count")},
    };
    for (const auto &[table, column] : counters)
        addColumn(database, table, column, QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK (%1 >= 0)").arg(column),
                  ColumnAddition::UnlessPresentOrNoTable);
    createFocusTaskTotals(database);
    createFocusTaskPlatformTotals(database);
    createFocusRoutineAndCategoryTotals(database);
    markFocusSessionRollupsCurrent(database);
}

void markFocusSessionRollupsCurrent(SqlConnection &database)
{
    ensureAppSettingsTable(database);
    database.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, '1')"), {kRevisionKey});
}

// The settings table is ensured first because the query would fail without it, so this check may
// write to the database.
bool focusSessionCountsNeedRepair(SqlConnection &database)
{
    ensureAppSettingsTable(database);
    const std::vector<SqlRow> rows =
        database.query(QStringLiteral("SELECT value FROM app_settings WHERE key = ? LIMIT 1"), {kRevisionKey});
    if (rows.empty())
        return true;
    const SqlValue &value = rows.front().value(QStringLiteral("value"));
    // Only the text "1" counts as current; a NULL, a number or other text asks for a repair.
    return !value.isText() || value.toText() != QStringLiteral("1");
}

} // namespace orvel
