/*
 * Checks that the focus rollup tables follow the records they sum up. The fixture writes tasks,
 * categories and time records and reads shares and totals back, so the tests see what the schema's
 * triggers made of each insert, update and delete. Daily shares of task records are measured
 * against distributeDurationByDate(), the C++ day rule, and other totals against numbers worked
 * out by hand. The later tests also reopen the database or call the schema steps again, to show
 * when totals are rebuilt and that running the steps twice changes nothing.
 */
#include "schema_test_database.h"

#include "core/database/schema/focus_rollup_schema.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "core/utils/time_zone_test_support.h"

#include <map>

namespace orvel {
namespace {

using testing::SchemaTestDatabase;

// GoogleTest builds a new fixture for each test, so rows and ids do not carry over from one test
// to the next.
class FocusRollups : public ::testing::Test {
protected:
    SqlConnection &db() { return _database.db(); }

    qint64 insertTask()
    {
        db().execute(QStringLiteral("INSERT INTO tasks (title, created_at, updated_at) VALUES ('İş', '2024-01-01', "
                                    "'2024-01-01')"));
        return db().lastInsertRowId();
    }
    qint64 insertCategory()
    {
        db().execute(QStringLiteral("INSERT INTO categories (name, created_at) VALUES ('Kategori', '2024-01-01')"));
        return db().lastInsertRowId();
    }
    // Rollup triggers insert rows of their own during this insert, but SQLite puts the last rowid
    // back when a trigger ends, so the id returned is the record's. Left out, category and
    // platform bind an empty SqlValue, and the task totals count such a record as fallback.
    qint64 insertTaskEntry(qint64 task, const QString &start, const QString &end, qint64 seconds,
                           const SqlValue &category = {}, const SqlValue &platform = {})
    {
        db().execute(QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, "
                                    "category_id, platform_id) VALUES (?, ?, ?, ?, ?, ?)"),
                     {task, start, end, seconds, category, platform});
        return db().lastInsertRowId();
    }
    // A column name cannot be bound as a value, so column goes into the text through arg() while
    // table and id are bound. A record without shares gives an empty map; if a day came twice, the
    // map would keep just the later share.
    std::map<QString, qint64> allocations(const QString &table, qint64 id, const QString &column)
    {
        std::map<QString, qint64> shares;
        for (const SqlRow &row : db().query(
                 QStringLiteral("SELECT day, %1 AS share FROM focus_daily_allocations WHERE source_table = ? "
                                "AND source_id = ?")
                     .arg(column),
                 {table, id}))
            shares[row.text(QStringLiteral("day"))] = row.integer(QStringLiteral("share"));
        return shares;
    }
    // A day without a row is absent from the map rather than zero, so comparing whole maps also
    // finds a missing or surplus day.
    std::map<QString, qint64> dailyTotals(const QString &column)
    {
        std::map<QString, qint64> totals;
        for (const SqlRow &row :
             db().query(QStringLiteral("SELECT day, %1 AS total FROM focus_daily_totals").arg(column)))
            totals[row.text(QStringLiteral("day"))] = row.integer(QStringLiteral("total"));
        return totals;
    }
    std::vector<SqlRow> rows(const QString &sql) { return db().query(sql); }

    SchemaTestDatabase _database;
};

struct SpanCase {
    const char *start;
    const char *end;
    // The counted time, which need not equal the wall time between start and end: it may be less,
    // or more, as with 42 seconds over an empty span.
    qint64 seconds;
};

// Local times are Europe/Berlin (the test executable's zone).
const SpanCase kSpans[] = {
    {"2024-05-01T21:30:00.000Z", "2024-05-01T22:30:00.000Z", 3600},   // 23:30 to 00:30 local
    {"2024-05-01T21:30:00.000Z", "2024-05-01T22:30:00.000Z", 1800},   // counted half the wall time
    {"2024-03-30T20:00:00.000Z", "2024-04-01T03:00:00.000Z", 100001}, // three days, a 23-hour day
    {"2024-10-26T21:00:00.000Z", "2024-10-27T23:30:00.000Z", 7777},   // over the 25-hour day
    {"2024-05-02T10:00:00.000Z", "2024-05-02T09:00:00.000Z", 600},    // ends before it starts
    {"2024-05-02T10:00:00.000Z", "2024-05-02T10:00:00.000Z", 42},     // no wall time
    {"2024-05-02T10:00:00.000Z", "2024-05-05T10:00:07.000Z", 5},      // few seconds over many days
    {"2024-05-02T10:00:00.000Z", "2024-05-02T11:00:00.000Z", 0},      // nothing counted
};

// Each span goes through both forms of the rule, the C++ function and the SQL triggers, and they
// must agree to the second. The first case has half an hour on either side of midnight, so 3600
// gives 1800 and 1800; the second gives 900 and 900 for the same span.
TEST_F(FocusRollups, DailyTriggerSplitsASpanAsTheSharedDayRuleDoes)
{
    const qint64 task = insertTask();
    for (const SpanCase &c : kSpans) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + std::to_string(c.seconds));
        const QString start = QString::fromLatin1(c.start);
        const QString end = QString::fromLatin1(c.end);
        const std::map<QString, qint64> expected =
            distributeDurationByDate(c.seconds, Instant::parse(start), Instant::parse(end));
        const qint64 entry = insertTaskEntry(task, start, end, c.seconds);
        EXPECT_EQ(allocations(QStringLiteral("time_entries"), entry, QStringLiteral("core_seconds")), expected);
        EXPECT_EQ(_database.count(QStringLiteral("SELECT COALESCE(SUM(creator_seconds), 0) FROM "
                                                 "focus_daily_allocations WHERE source_id = ?"),
                                  {entry}),
                  0);
    }
    // The rebuild reaches the same rows as the triggers did.
    const std::vector<SqlRow> byTriggers = rows(QStringLiteral("SELECT * FROM focus_daily_allocations ORDER BY 1, 2, 3"));
    const std::vector<SqlRow> totalsByTriggers = rows(QStringLiteral("SELECT * FROM focus_daily_totals ORDER BY day"));
    // Runs over tables the triggers have already filled, so a rebuild that added to the rows
    // instead of replacing them would double the totals and fail below.
    createFocusDailyTotals(db());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM focus_daily_allocations ORDER BY 1, 2, 3")), byTriggers);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM focus_daily_totals ORDER BY day")), totalsByTriggers);
}

// In Berlin the span covers 3 hours of 03-30, the 23 hours of 03-31 and 5 hours of 04-01. 100001
// does not divide evenly by these 31 hours, so the sum shows that rounding neither loses nor adds
// a second.
TEST_F(FocusRollups, DailyTotalsFollowInsertUpdateAndDelete)
{
    const qint64 task = insertTask();
    const qint64 entry = insertTaskEntry(task, QStringLiteral("2024-03-30T20:00:00.000Z"),
                                         QStringLiteral("2024-04-01T03:00:00.000Z"), 100001);
    std::map<QString, qint64> days = dailyTotals(QStringLiteral("core_seconds"));
    // Has to stop the test here, because operator[] below would quietly add a missing day as zero.
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[QStringLiteral("2024-03-30")] + days[QStringLiteral("2024-03-31")] + days[QStringLiteral("2024-04-01")],
              100001);

    // A note change leaves the allocation rows in place (a recomputation would replace
    // them with new rowids); a new end recomputes them.
    const QString rowids = QStringLiteral("SELECT rowid FROM focus_daily_allocations ORDER BY rowid");
    const std::vector<SqlRow> before = rows(rowids);
    db().execute(QStringLiteral("UPDATE time_entries SET note = 'not' WHERE id = ?"), {entry});
    EXPECT_EQ(rows(rowids), before);
    // The new end is 22:00 local on the day of the start, so one day remains. duration_seconds is
    // not updated, so that day takes all 100001 seconds although the span is now one hour.
    db().execute(QStringLiteral("UPDATE time_entries SET ended_at = '2024-03-30T21:00:00.000Z' WHERE id = ?"), {entry});
    EXPECT_EQ(allocations(QStringLiteral("time_entries"), entry, QStringLiteral("core_seconds")),
              (std::map<QString, qint64>{{QStringLiteral("2024-03-30"), 100001}}));

    // Totals that fall to zero must leave no row behind, so rows are counted rather than summed.
    db().execute(QStringLiteral("DELETE FROM time_entries WHERE id = ?"), {entry});
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_daily_allocations")), 0);
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_daily_totals")), 0);
}

// A platform record fills creator_seconds and leaves core_seconds at zero. The start is 23:30
// local in either zone, 21:30Z at +02:00 or 20:30Z at +03:00, so the hour splits into 1800 and
// 1800 both times.
TEST_F(FocusRollups, CreatorRecordsCountAsCreatorSeconds)
{
    db().execute(QStringLiteral("INSERT INTO creator_platforms (name, created_at) VALUES ('YouTube', '2024-01-01')"));
    const qint64 platform = db().lastInsertRowId();
    // An hour around local midnight (+02:00 in Berlin, +03:00 in Istanbul).
    const QString start = perZone(QStringLiteral("2024-05-01T21:30:00.000Z"), QStringLiteral("2024-05-01T20:30:00.000Z"));
    const QString end = perZone(QStringLiteral("2024-05-01T22:30:00.000Z"), QStringLiteral("2024-05-01T21:30:00.000Z"));
    db().execute(QStringLiteral("INSERT INTO platform_time_entries (platform_id, started_at, ended_at, duration_seconds) "
                                "VALUES (?, ?, ?, 3600)"),
                 {platform, start, end});
    EXPECT_EQ(dailyTotals(QStringLiteral("creator_seconds")),
              (std::map<QString, qint64>{{QStringLiteral("2024-05-01"), 1800}, {QStringLiteral("2024-05-02"), 1800}}));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT SUM(core_seconds) FROM focus_daily_totals")), 0);
}

// The durations 100, 20 and 3 use different digits, so the sum 123 and each partial total show
// which records went in. A record with a category or a platform counts in that table and not as
// fallback, while the task total holds all three.
TEST_F(FocusRollups, TaskTotalsSortRecordsIntoFallbackCategoryAndPlatform)
{
    const qint64 task = insertTask();
    const qint64 category = insertCategory();
    const QString start = QStringLiteral("2024-05-01T08:00:00.000Z");
    insertTaskEntry(task, start, QStringLiteral("2024-05-01T09:00:00.000Z"), 100);                 // fallback
    insertTaskEntry(task, start, QStringLiteral("2024-05-01T10:00:00.000Z"), 20, category);        // category
    // Platform 9 is a bare id: the test adds no creator_platforms row for it, and the platform
    // totals still key on it.
    const qint64 last = insertTaskEntry(task, start, QStringLiteral("2024-05-01T11:00:00.000Z"), 3, {}, 9); // platform

    EXPECT_EQ(rows(QStringLiteral("SELECT total_seconds, fallback_seconds, entry_count, fallback_entry_count, "
                                  "last_activity FROM focus_task_totals")),
              (std::vector<SqlRow>{{{QStringLiteral("total_seconds"), 123},
                                    {QStringLiteral("fallback_seconds"), 100},
                                    {QStringLiteral("entry_count"), 3},
                                    {QStringLiteral("fallback_entry_count"), 1},
                                    {QStringLiteral("last_activity"), QStringLiteral("2024-05-01T11:00:00.000Z")}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT category_id, total_seconds, entry_count FROM focus_task_category_totals")),
              (std::vector<SqlRow>{{{QStringLiteral("category_id"), category},
                                    {QStringLiteral("total_seconds"), 20},
                                    {QStringLiteral("entry_count"), 1}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT platform_id, total_seconds, entry_count FROM focus_task_platform_totals")),
              (std::vector<SqlRow>{{{QStringLiteral("platform_id"), 9},
                                    {QStringLiteral("total_seconds"), 3},
                                    {QStringLiteral("entry_count"), 1}}}));

    // Deleting the latest record moves last_activity back; deleting the rest removes the task's row.
    db().execute(QStringLiteral("DELETE FROM time_entries WHERE id = ?"), {last});
    // A sum can be reduced by the deleted record, but a maximum cannot, so last_activity has to
    // come from the records left: ends of 09:00 and 10:00 give 10:00.
    EXPECT_EQ(rows(QStringLiteral("SELECT last_activity FROM focus_task_totals")).front().text(QStringLiteral("last_activity")),
              QStringLiteral("2024-05-01T10:00:00.000Z"));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_task_platform_totals")), 0);
    db().execute(QStringLiteral("DELETE FROM time_entries"));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_task_totals")), 0);
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_task_category_totals")), 0);
}

TEST_F(FocusRollups, MovingARecordBetweenTasksMovesItsTotals)
{
    const qint64 first = insertTask();
    const qint64 second = insertTask();
    const qint64 entry = insertTaskEntry(first, QStringLiteral("2024-05-01T08:00:00.000Z"),
                                         QStringLiteral("2024-05-01T09:00:00.000Z"), 60);
    // The old task must lose the 60 seconds and the new one gain them. The query below has no
    // filter, so a row left at zero for the first task would fail it too.
    db().execute(QStringLiteral("UPDATE time_entries SET task_id = ? WHERE id = ?"), {second, entry});
    EXPECT_EQ(rows(QStringLiteral("SELECT task_id, total_seconds FROM focus_task_totals")),
              (std::vector<SqlRow>{{{QStringLiteral("task_id"), second}, {QStringLiteral("total_seconds"), 60}}}));
}

// Attributions are keyed as text, not as JSON: "[]" and "[ ]" are the same empty list but keep
// separate rows. The two "[]" records add up to 900, the other stays at 60, and a record without a
// category has category_key 0.
TEST_F(FocusRollups, RoutineTotalsKeyOnCategoryAndAttributionText)
{
    db().execute(QStringLiteral("INSERT INTO routines (title, created_at) VALUES ('Koşu', '2024-01-01')"));
    const qint64 routine = db().lastInsertRowId();
    const QString insert = QStringLiteral(
        "INSERT INTO routine_time_entries (routine_id, started_at, ended_at, duration_seconds, platform_attributions) "
        "VALUES (?, '2024-05-01T08:00:00.000Z', ?, ?, ?)");
    db().execute(insert, {routine, QStringLiteral("2024-05-01T08:10:00.000Z"), 600, QStringLiteral("[]")});
    db().execute(insert, {routine, QStringLiteral("2024-05-01T08:20:00.000Z"), 300, QStringLiteral("[]")});
    db().execute(insert, {routine, QStringLiteral("2024-05-01T08:30:00.000Z"), 60, QStringLiteral("[ ]")});
    // A space sorts before a closing bracket, so the "[ ]" row is expected first.
    EXPECT_EQ(rows(QStringLiteral("SELECT category_key, platform_attributions, total_seconds, entry_count, last_activity "
                                  "FROM focus_routine_entry_totals ORDER BY platform_attributions")),
              (std::vector<SqlRow>{{{QStringLiteral("category_key"), 0},
                                    {QStringLiteral("platform_attributions"), QStringLiteral("[ ]")},
                                    {QStringLiteral("total_seconds"), 60},
                                    {QStringLiteral("entry_count"), 1},
                                    {QStringLiteral("last_activity"), QStringLiteral("2024-05-01T08:30:00.000Z")}},
                                   {{QStringLiteral("category_key"), 0},
                                    {QStringLiteral("platform_attributions"), QStringLiteral("[]")},
                                    {QStringLiteral("total_seconds"), 900},
                                    {QStringLiteral("entry_count"), 2},
                                    {QStringLiteral("last_activity"), QStringLiteral("2024-05-01T08:20:00.000Z")}}}));
    db().execute(QStringLiteral("DELETE FROM routine_time_entries WHERE duration_seconds = 300"));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT total_seconds FROM focus_routine_entry_totals "
                                             "WHERE platform_attributions = '[]'")),
              600);
}

// The failure must undo the record as well. The exception alone would not show that, so the count
// checks that time_entries is still empty.
TEST_F(FocusRollups, NegativeDurationsAreRefusedByTheRollupChecks)
{
    const qint64 task = insertTask();
    EXPECT_THROW(insertTaskEntry(task, QStringLiteral("2024-05-01T08:00:00.000Z"),
                                 QStringLiteral("2024-05-01T09:00:00.000Z"), -5),
                 SqliteError);
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM time_entries")), 0);
}

// The three weeks start on Mondays and 2024-05-15 is the Wednesday of the middle one, so the
// record drops 2024-05-13 and leaves its neighbours. The cached rows are put in by hand; only
// their presence matters, not their total of 1.
TEST_F(FocusRollups, WeeklyScopeCacheDropsOnlyTheWeeksARecordTouches)
{
    const QString cache = QStringLiteral(
        "INSERT INTO focus_weekly_scope_totals (week_start, category_ids, platform_ids, total_seconds) "
        "VALUES (?, '[]', '[]', 1)");
    for (const char *week : {"2024-05-06", "2024-05-13", "2024-05-20"})
        db().execute(cache, {QString::fromLatin1(week)});
    const qint64 task = insertTask();
    insertTaskEntry(task, QStringLiteral("2024-05-15T08:00:00.000Z"), QStringLiteral("2024-05-15T09:00:00.000Z"), 60);
    EXPECT_EQ(rows(QStringLiteral("SELECT week_start FROM focus_weekly_scope_totals ORDER BY week_start")),
              (std::vector<SqlRow>{{{QStringLiteral("week_start"), QStringLiteral("2024-05-06")}},
                                   {{QStringLiteral("week_start"), QStringLiteral("2024-05-20")}}}));

    const qint64 category = insertCategory();
    // A new category on the task empties the whole cache, including the two weeks in which the
    // task has no record.
    db().execute(QStringLiteral("UPDATE tasks SET category_id = ? WHERE id = ?"), {category, task});
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM focus_weekly_scope_totals")), 0);
}

TEST_F(FocusRollups, MissingRevisionMarkerRebuildsTotalsAtTheNextOpen)
{
    const qint64 task = insertTask();
    insertTaskEntry(task, QStringLiteral("2024-05-01T08:00:00.000Z"), QStringLiteral("2024-05-01T09:00:00.000Z"), 60);
    // False totals written straight into the table stay until something rebuilds it, so they tell
    // whether an opening ran the rebuild.
    db().execute(QStringLiteral("UPDATE focus_task_totals SET total_seconds = 999, entry_count = 7"));

    _database.reopen(); // the marker is current: nothing is rebuilt
    EXPECT_EQ(_database.count(QStringLiteral("SELECT total_seconds FROM focus_task_totals")), 999);

    // Without the marker the next opening recomputes from time_entries, which still holds one
    // record of 60 seconds, so 999 and 7 become 60 and 1.
    db().execute(QStringLiteral("DELETE FROM app_settings WHERE key = 'local.focus_session_rollups.revision'"));
    _database.reopen();
    EXPECT_EQ(_database.count(QStringLiteral("SELECT total_seconds FROM focus_task_totals")), 60);
    EXPECT_EQ(_database.count(QStringLiteral("SELECT entry_count FROM focus_task_totals")), 1);
    EXPECT_FALSE(focusSessionCountsNeedRepair(db()));
}

// Each step must be repeatable on a filled database, with the same trigger texts and rows
// afterwards and nothing doubled. Triggers are sorted by name because creating them again may
// change their order in sqlite_master.
TEST_F(FocusRollups, RunningTheStepsAgainLeavesTheSameRowsAndTriggers)
{
    const qint64 task = insertTask();
    insertTaskEntry(task, QStringLiteral("2024-05-01T21:30:00.000Z"), QStringLiteral("2024-05-01T22:30:00.000Z"), 60);
    const QString snapshot = QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
    const std::vector<SqlRow> triggers = rows(snapshot);
    const std::vector<SqlRow> daily = rows(QStringLiteral("SELECT * FROM focus_daily_totals ORDER BY day"));
    const std::vector<SqlRow> tasks = rows(QStringLiteral("SELECT * FROM focus_task_totals"));
    createFocusDailyTotals(db());
    createFocusTaskTotals(db());
    createFocusTaskPlatformTotals(db());
    createFocusRoutineAndCategoryTotals(db());
    createCreatorPlatformEntryTotals(db());
    createFocusWeeklyScopeCache(db());
    EXPECT_EQ(rows(snapshot), triggers);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM focus_daily_totals ORDER BY day")), daily);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM focus_task_totals")), tasks);
}

} // namespace
} // namespace orvel
