/*
 * Compares two ways of keeping the daily focus rollup: triggers that run at each record write, and
 * a batch that holds them off and works the shares out in finish(). The same lists of writes go
 * through run() into two databases, and dailyRollup() turns shares, totals and trigger definitions
 * into text, so one comparison covers all three. The batch lives inside a SqlTransaction and is
 * either finished before the commit or left to a rollback. The last two tests reopen a database
 * and look at what opening repairs.
 */
#include "schema_test_database.h"

#include "core/database/schema/focus_daily_rollup_batch.h"
#include "core/database/sqlite/sql_transaction.h"

namespace orvel {
namespace {

using testing::SchemaTestDatabase;
using testing::schemaVersion;

struct Write {
    const char *sql;
    std::vector<SqlValue> values;
};

// Records 1 to 5 of a task, and a platform record; record 2 carries a share a zone other than
// this one gave it, which only a write of its span may recompute.
const Write kBeforeTheBatch[] = {
    {"INSERT INTO tasks (id, title, created_at, updated_at) VALUES (1, 'İş', '2024-01-01', '2024-01-01')", {}},
    {"INSERT INTO creator_platforms (id, name, created_at) VALUES (1, 'YouTube', '2024-01-01')", {}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {1, u"2024-05-01T21:30:00.000Z", u"2024-05-01T22:30:00.000Z", 3600}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {2, u"2024-05-03T10:00:00.000Z", u"2024-05-03T11:00:00.000Z", 600}},
    {"INSERT INTO focus_daily_allocations (source_table, source_id, day, core_seconds) "
     "VALUES ('time_entries', 2, '2024-05-02', 60)",
     {}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {3, u"2024-05-04T10:00:00.000Z", u"2024-05-04T12:00:00.000Z", 7200}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {4, u"2024-05-05T20:00:00.000Z", u"2024-05-05T21:00:00.000Z", 3000}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {5, u"2024-05-06T08:00:00.000Z", u"2024-05-06T09:00:00.000Z", 1200}},
};

// Every kind of write a restore makes, and the ones it only might.
const Write kInTheBatch[] = {
    // Over the short night of the clocks' change in Berlin, three local days.
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {6, u"2024-03-30T20:00:00.000Z", u"2024-04-01T03:00:00.000Z", 100001}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {7, u"2024-10-26T21:00:00.000Z", u"2024-10-27T23:30:00.000Z", 7777}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {8, u"kayıp", u"2024-05-02T10:00:00.000Z", 60}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {9, u"2024-05-02T10:00:00.000Z", u"2024-05-02T10:00:00.000Z", 42}},
    {"INSERT INTO platform_time_entries (id, platform_id, started_at, ended_at, duration_seconds) "
     "VALUES (?, 1, ?, ?, ?)",
     {1, u"2024-05-01T21:30:00.000Z", u"2024-05-01T22:30:00.000Z", 3600}},
    {"UPDATE time_entries SET note = 'not' WHERE id = 2", {}},
    {"DELETE FROM time_entries WHERE id = 3", {}},
    {"UPDATE time_entries SET ended_at = '2024-05-06T23:00:00.000Z' WHERE id = 4", {}},
    {"UPDATE time_entries SET duration_seconds = 1800 WHERE id = 1", {}},
    // Written and gone again within the batch, then its id taken by another record.
    {"DELETE FROM time_entries WHERE id = 5", {}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {5, u"2024-05-07T22:00:00.000Z", u"2024-05-08T02:00:00.000Z", 14400}},
    {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
     {10, u"2024-05-09T10:00:00.000Z", u"2024-05-09T11:00:00.000Z", 100}},
    {"DELETE FROM time_entries WHERE id = 10", {}},
};

// Taking the list by reference keeps an array's length for the range loop; by value it would decay
// to a pointer. The statements hold text such as 'İş', hence fromUtf8().
void run(SqlConnection &db, const auto &writes)
{
    for (const Write &write : writes)
        db.execute(QString::fromUtf8(write.sql), write.values);
}

// What the rollup holds, and the triggers that keep it, as text to compare.
struct DailyRollup {
    std::string allocations;
    std::string totals;
    // Covers all of sqlite_temp_schema as well, so a temporary object left behind by a batch makes
    // two rollups differ.
    std::string triggers;
    bool operator==(const DailyRollup &) const = default;
};

// lines is pasted in as a subquery and needs a column named line. The aggregate gives one row even
// when the subquery finds nothing, so front() has a row to read, and COALESCE turns its NULL into
// empty text.
std::string joinedLines(SqlConnection &db, const char *lines)
{
    return db.query(QStringLiteral("SELECT COALESCE(group_concat(line, char(10)), '') AS text FROM (%1)")
                        .arg(QString::fromUtf8(lines)))
        .front()
        .text(QStringLiteral("text"))
        .toStdString();
}

// A share reads as table/id day: core+creator, so half of record 1's first hour becomes
// "time_entries/1 2024-05-01: 1800+0" in Berlin. Sorting by key keeps the order in which rows were
// written out of the comparison.
DailyRollup dailyRollup(SqlConnection &db)
{
    return {joinedLines(db, "SELECT source_table || '/' || source_id || ' ' || day || ': ' || core_seconds || '+' "
                            "|| creator_seconds AS line FROM focus_daily_allocations ORDER BY source_table, "
                            "source_id, day"),
            joinedLines(db, "SELECT day || ': ' || core_seconds || '+' || creator_seconds AS line "
                            "FROM focus_daily_totals ORDER BY day"),
            joinedLines(db, "SELECT name || ' ' || sql AS line FROM (SELECT name, sql FROM sqlite_schema "
                            "WHERE type = 'trigger' UNION ALL SELECT name, sql FROM sqlite_temp_schema) ORDER BY name")};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DailyRollup.
void PrintTo(const DailyRollup &rollup, std::ostream *out)
{
    *out << "\nshares:\n" << rollup.allocations << "\ntotals:\n" << rollup.totals << "\ntriggers:\n" << rollup.triggers << "\n";
}

// Adds one record by itself to show whether the triggers run at that moment. In Berlin it lasts
// from 23:00 to 03:00, so its 1000 seconds split into 250 and 750.
void insertAfterwards(SqlConnection &db)
{
    db.execute(QStringLiteral("INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) "
                              "VALUES (20, 1, '2024-06-01T21:00:00.000Z', '2024-06-02T01:00:00.000Z', 1000)"));
}

// The trigger database is the reference, read before and after the extra record. Record 4 shows
// what has to be recomputed: its new end stretches it from 22:00 on 05-05 to 01:00 on 05-07 in
// Berlin, so its 3000 seconds spread over three days.
TEST(FocusDailyRollupBatch, EndsWithTheRollupEachRecordsTriggersWouldHaveLeft)
{
    SchemaTestDatabase byTriggers;
    run(byTriggers.db(), kBeforeTheBatch);
    run(byTriggers.db(), kInTheBatch);
    const DailyRollup expected = dailyRollup(byTriggers.db());
    // Two rollups without shares would compare equal and prove nothing, so the reference must be
    // well filled.
    ASSERT_GT(byTriggers.count(QStringLiteral("SELECT COUNT(*) FROM focus_daily_allocations")), 10);
    insertAfterwards(byTriggers.db());
    const DailyRollup expectedAfterwards = dailyRollup(byTriggers.db());

    // One slice for all the records, and a slice for each.
    for (const int sliceRecords : {4096, 1}) {
        SCOPED_TRACE(sliceRecords);
        SchemaTestDatabase batched;
        run(batched.db(), kBeforeTheBatch);
        const qint64 schemaBefore = schemaVersion(batched.db());
        {
            // Declared first, so it outlives the batch. finish() has to come before commit() for
            // the shares to be stored together with their records.
            SqlTransaction transaction(batched.db());
            FocusDailyRollupBatch batch(batched.db(), sliceRecords);
            run(batched.db(), kInTheBatch);
            batch.finish();
            transaction.commit();
        }
        EXPECT_EQ(dailyRollup(batched.db()), expected);
        // Every other connection would read a changed schema again at its next statement.
        EXPECT_EQ(schemaVersion(batched.db()), schemaBefore);

        // The record triggers are back and keep the rollup as before.
        insertAfterwards(batched.db());
        EXPECT_EQ(dailyRollup(batched.db()), expectedAfterwards);
    }
}

// Neither finish() nor commit() is called. At the end of the block the batch is destroyed first,
// then the transaction, and the rollup must match a database that never saw the batch.
TEST(FocusDailyRollupBatch, ABatchRolledBackLeavesTheRollupAndItsTriggersAsTheyWere)
{
    SchemaTestDatabase byTriggers;
    SchemaTestDatabase rolledBack;
    run(byTriggers.db(), kBeforeTheBatch);
    run(rolledBack.db(), kBeforeTheBatch);
    {
        SqlTransaction transaction(rolledBack.db());
        FocusDailyRollupBatch batch(rolledBack.db());
        run(rolledBack.db(), kInTheBatch);
    }
    EXPECT_EQ(dailyRollup(rolledBack.db()), dailyRollup(byTriggers.db()));

    insertAfterwards(byTriggers.db());
    insertAfterwards(rolledBack.db());
    EXPECT_EQ(dailyRollup(rolledBack.db()), dailyRollup(byTriggers.db()));
}

// Reopening current must leave its schema version alone; former is rewritten by hand to the older
// trigger texts and must come back equal to current. Both hold no records at that comparison, so
// it rests on the trigger definitions.
TEST(FocusDailyRollupBatch, AFileWithTheFormerRecordTriggersGetsTheCurrentOnesAndACurrentFileIsNotTouchedAtOpen)
{
    SchemaTestDatabase current;
    const DailyRollup currentRollup = dailyRollup(current.db());
    const qint64 currentSchema = schemaVersion(current.db());
    current.reopen();
    EXPECT_EQ(schemaVersion(current.db()), currentSchema);

    // The file as the former triggers left it: no deferral table, and triggers that always run.
    SchemaTestDatabase former;
    // GLOB takes the underscores literally, where LIKE would let each match any character.
    const std::vector<SqlRow> triggers = former.db().query(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name GLOB '*_focus_daily_*'"));
    ASSERT_EQ(triggers.size(), 15u);
    for (const SqlRow &trigger : triggers) {
        const QString sql = trigger.text(QStringLiteral("sql"));
        const QString formerSql = QString(sql).replace(
            QStringLiteral("WHEN NOT EXISTS (SELECT 1 FROM focus_daily_rollup_deferral) "), QString());
        // replace() leaves the text as it is when the clause is not found, so this catches a
        // trigger worded differently from the one expected here.
        ASSERT_NE(formerSql, sql);
        former.db().execute(QStringLiteral("DROP TRIGGER ") + trigger.text(QStringLiteral("name")));
        former.db().execute(formerSql);
    }
    former.db().execute(QStringLiteral("DROP TABLE focus_daily_rollup_deferral"));
    ASSERT_NE(dailyRollup(former.db()), currentRollup);

    former.reopen();
    EXPECT_EQ(dailyRollup(former.db()), currentRollup);
    run(former.db(), kBeforeTheBatch);
    const DailyRollup beforeTheBatch = dailyRollup(former.db());
    {
        SqlTransaction transaction(former.db());
        FocusDailyRollupBatch batch(former.db());
        run(former.db(), kInTheBatch);
        // The shares stand still although records were inserted, changed and deleted, which shows
        // that the repaired triggers heed the deferral.
        EXPECT_EQ(dailyRollup(former.db()).allocations, beforeTheBatch.allocations);
    }
    const qint64 repairedSchema = schemaVersion(former.db());
    former.reopen();
    EXPECT_EQ(schemaVersion(former.db()), repairedSchema);
}

// Opening works the shares out from the spans, so the records here have no hand-written share like
// that of record 2 in kBeforeTheBatch, which its span would not give.
TEST(FocusDailyRollupBatch, ADeferralThatReachedTheFileIsLiftedAtOpenAndTheRollupWorkedOutAgain)
{
    const Write writes[] = {
        {"INSERT INTO tasks (id, title, created_at, updated_at) VALUES (1, 'İş', '2024-01-01', '2024-01-01')", {}},
        {"INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) VALUES (?, 1, ?, ?, ?)",
         {1, u"2024-05-01T21:30:00.000Z", u"2024-05-01T22:30:00.000Z", 3600}},
    };
    SchemaTestDatabase byTriggers;
    run(byTriggers.db(), writes);
    insertAfterwards(byTriggers.db());

    SchemaTestDatabase deferred;
    run(deferred.db(), writes);
    // While this row exists the triggers' WHEN clause is false, so record 20 gets no shares until
    // the reopening. No SqlTransaction surrounds the insert, so the row is still in the file then.
    deferred.db().execute(QStringLiteral("INSERT INTO focus_daily_rollup_deferral (id) VALUES (1)"));
    insertAfterwards(deferred.db());
    ASSERT_NE(dailyRollup(deferred.db()), dailyRollup(byTriggers.db()));

    deferred.reopen();
    EXPECT_EQ(dailyRollup(deferred.db()), dailyRollup(byTriggers.db()));
    EXPECT_TRUE(deferred.db().query(QStringLiteral("SELECT 1 FROM focus_daily_rollup_deferral")).empty());
}

} // namespace
} // namespace orvel
