/*
 * Runs single rows of the upgrade ladder and checks what they do to stored data. Most tests build
 * just the old tables a row needs in a BareSchemaDatabase, insert awkward values, call runRow and
 * read the result back as one text. The rewrite of time records uses the full schema instead,
 * because it also depends on triggers, the outbox and the day totals. The last test evaluates the
 * UTC conversion expression by itself, without any table.
 */
#include "core/database/schema/database_migrations.h"
#include "core/database/schema/sync_support_schema.h"
#include "core/database/schema/timestamp_normalization_schema.h"
#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"
#include "bare_schema_database.h"
#include "schema_test_database.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::BareSchemaDatabase;
using testing::SchemaTestDatabase;

// Runs the single ladder row `version`.
void runRow(SqlConnection &db, int version)
{
    // The start of the range is excluded and its end included: going from 5 to 6 runs row 6 alone.
    DatabaseMigrations::onUpgrade(db, version - 1, version);
}

// Covers an empty range inside the ladder, ranges starting at its top version 92, and one that
// ends before its first row.
TEST(SchemaLadder, RangesOutsideTheLadderRunNothing)
{
    for (const auto &[from, to] : std::vector<std::pair<int, int>>{{3, 3}, {92, 95}, {-4, 0}, {92, 92}}) {
        // Made anew for each pair, so that objects left by one range cannot be blamed on the next.
        BareSchemaDatabase db;
        EXPECT_NO_THROW(DatabaseMigrations::onUpgrade(db.db(), from, to)) << from << "->" << to;
        EXPECT_TRUE(db.master().isEmpty()) << from << "->" << to;
    }
}

// The root's category replaces whatever a subtask had: 3 gives up 5 for 7, and 9 gives up 4 for
// the empty category of 8. Tasks that reach no root (4, 5 and 6) end up without a category, and
// the cycle must not keep the row from finishing.
TEST(SchemaLadder, SubtasksTakeTheCategoryOfTheirRootTask)
{
    BareSchemaDatabase db;
    db.run(u"CREATE TABLE tasks (id INTEGER PRIMARY KEY, parent_id INTEGER, category_id INTEGER)"_s);
    // 1 is a root of category 7 with a child 2 and a grandchild 3; 4 hangs below a
    // missing task; 5 and 6 form a cycle that reaches no root; 8 is a root without category.
    db.run(u"INSERT INTO tasks VALUES (1, NULL, 7), (2, 1, NULL), (3, 2, 5), (4, 99, 3), (5, 6, 2), (6, 5, 2),"
           " (8, NULL, NULL), (9, 8, 4)"_s);
    runRow(db.db(), 6);
    QStringList categories;
    for (const SqlRow &row : db.db().query(u"SELECT id, category_id FROM tasks ORDER BY id"_s))
        categories << u"%1:%2"_s.arg(row.integer(u"id"_s)).arg(row.value(u"category_id"_s).debugText());
    EXPECT_EQ(categories.join(u' '), u"1:7 2:7 3:7 4:NULL 5:NULL 6:NULL 8:NULL 9:NULL"_s);
}

// Ids 2, 5 and 9 become 1.0, 2.0 and 3.0. Sorting by name would put 5 before 2, so the expected
// text tells the two orders apart.
TEST(SchemaLadder, DeviceCategoriesAreNumberedByIdAndIndexed)
{
    BareSchemaDatabase db;
    db.run(u"CREATE TABLE creator_device_categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL, created_at TEXT NOT NULL)"_s);
    db.run(u"INSERT INTO creator_device_categories VALUES (5, 'Işık', 'x'), (2, 'Kamera', 'x'), (9, 'Ses', 'x')"_s);
    runRow(db.db(), 16);
    // The inner ORDER BY fixes the order in which group_concat receives the rows. The ".0" shows
    // that sort_order holds real numbers.
    EXPECT_EQ(db.value(u"SELECT group_concat(id || '=' || sort_order, ' ') FROM "
                       "(SELECT id, sort_order FROM creator_device_categories ORDER BY id)"_s),
              SqlValue(u"2=1.0 5=2.0 9=3.0"_s));
    EXPECT_EQ(db.indexColumns(u"idx_creator_device_categories_order"_s), testing::names({"sort_order", "id"}));
    // The column and the index are plain additions: a second run fails.
    EXPECT_THROW(runRow(db.db(), 16), OrvelError);
}

// Starts from a timer table without elapsed_seconds and last_observed_at; the row adds them as 0
// and the start time. Outbox times without a zone are taken as UTC already, so 10:00:00 becomes
// 10:00:00.000Z with no shift, while values ending in Z stay as they are.
TEST(SchemaLadder, RunningTimerAndOutboxTimesAreRepaired)
{
    BareSchemaDatabase db;
    db.run(u"CREATE TABLE active_timer (id INTEGER PRIMARY KEY CHECK (id = 1), target_type TEXT NOT NULL,"
           " target_id INTEGER NOT NULL, started_at TEXT NOT NULL)"_s);
    db.run(u"INSERT INTO active_timer VALUES (1, 'task', 3, '2024-01-01T09:00:00Z')"_s);
    createSyncOutboxTable(db.db());
    db.run(u"INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, created_at)"
           " VALUES ('tasks', 'a', 'upsert', '{}', '2024-01-01T10:00:00', '2024-01-01T10:00:00Z'),"
           "        ('tasks', 'b', 'upsert', '{}', '2024-01-02T10:00:00.250Z', '2024-01-02T11:00:00')"_s);
    runRow(db.db(), 24);

    EXPECT_EQ(db.value(u"SELECT elapsed_seconds || ' ' || last_observed_at FROM active_timer"_s),
              SqlValue(u"0 2024-01-01T09:00:00Z"_s));
    EXPECT_EQ(db.value(u"SELECT group_concat(changed_at || ' ' || created_at, ' | ') FROM "
                       "(SELECT changed_at, created_at FROM sync_outbox ORDER BY id)"_s),
              SqlValue(u"2024-01-01T10:00:00.000Z 2024-01-01T10:00:00Z | "
                       "2024-01-02T10:00:00.250Z 2024-01-02T11:00:00.000Z"_s));
    // The row's own latest indexes and sync support came with it.
    EXPECT_TRUE(db.exists(u"table"_s, u"sync_metadata"_s));
}

// Here both columns exist beforehand. The 40 seconds must survive, and a last sighting made only
// of spaces counts as empty.
TEST(SchemaLadder, EmptyLastSightingOfTheRunningTimerTakesItsStart)
{
    BareSchemaDatabase db;
    db.run(u"CREATE TABLE active_timer (id INTEGER PRIMARY KEY, target_type TEXT NOT NULL, target_id INTEGER NOT NULL,"
           " started_at TEXT NOT NULL, elapsed_seconds INTEGER NOT NULL DEFAULT 0, last_observed_at TEXT)"_s);
    db.run(u"INSERT INTO active_timer VALUES (1, 'task', 3, '2024-01-01T09:00:00Z', 40, '  ')"_s);
    createSyncOutboxTable(db.db());
    runRow(db.db(), 24);
    EXPECT_EQ(db.value(u"SELECT elapsed_seconds || ' ' || last_observed_at FROM active_timer"_s),
              SqlValue(u"40 2024-01-01T09:00:00Z"_s));
}

TEST(SchemaLadder, TimeRecordsAreRewrittenToUtcWithoutQueueingOrLosingDayTotals)
{
    SchemaTestDatabase db;
    db.bindAccount();
    db.db().execute(u"INSERT INTO tasks (id, title, created_at, updated_at) VALUES (1, 'Yaz', 'x', 'x')"_s);
    // Each text is stored as both start and end. An offset is subtracted, so 10:00 at -01:30
    // becomes 11:30 UTC; a lowercase z is accepted, .5 is padded to .500, and text that is no time
    // stays unchanged.
    struct Case {
        const char *stored;
        const char *expected;
    };
    // Text without a zone is local time: Berlin is on summer time (+02:00) in May, Istanbul on +03:00.
    const std::vector<Case> cases = {
        {"2024-05-01T10:00:00+03:00", "2024-05-01T07:00:00.000Z"},
        {"2024-05-01T10:00:00", perZone("2024-05-01T08:00:00.000Z", "2024-05-01T07:00:00.000Z")},
        {"2024-05-01T10:00:00.5z", "2024-05-01T10:00:00.500Z"},
        {"2024-05-01T10:00:00-01:30", "2024-05-01T11:30:00.000Z"},
        {"dün sabah", "dün sabah"},
    };
    for (const Case &c : cases)
        db.db().execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) VALUES (1, ?, ?, 60)"_s,
                        {QString::fromUtf8(c.stored), QString::fromUtf8(c.stored)});
    // Clears whatever the inserts above queued, so the later count of 0 speaks only about the
    // rewrite.
    db.db().execute(u"DELETE FROM sync_outbox"_s);

    SqlTransaction transaction(db.db(), SqlTransactionMode::exclusive);
    runRow(db.db(), 63);
    transaction.commit();

    const auto rows = db.db().query(u"SELECT started_at, ended_at FROM time_entries ORDER BY id"_s);
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].text(u"started_at"_s), QString::fromUtf8(cases[i].expected)) << cases[i].stored;
        EXPECT_EQ(rows[i].text(u"ended_at"_s), QString::fromUtf8(cases[i].expected)) << cases[i].stored;
    }
    // The rewrite changes how times are written, not what the user recorded, so it must not be
    // sent as an edit.
    EXPECT_EQ(db.count(u"SELECT count(*) FROM sync_outbox"_s), 0);
    // Four readable one-minute records on 1 May.
    EXPECT_EQ(db.count(u"SELECT core_seconds FROM focus_daily_totals WHERE day = '2024-05-01'"_s), 240);
    // The recreated triggers queue the next user change again.
    db.db().execute(u"UPDATE time_entries SET duration_seconds = 61 WHERE id = 1"_s);
    EXPECT_EQ(db.count(u"SELECT count(*) FROM sync_outbox WHERE entity_type = 'time_entries'"_s), 1);
}

TEST(SchemaLadder, UtcExpressionKeepsUnreadableValuesAndNulls)
{
    BareSchemaDatabase db;
    // The subquery gives the bound value the name v, so the expression can refer to it like a
    // column.
    const QString sql = u"SELECT "_s + utcTimestampSql(u"v"_s) + u" FROM (SELECT ? AS v)"_s;
    EXPECT_EQ(db.value(sql, {SqlValue()}), SqlValue());
    EXPECT_EQ(db.value(sql, {u""_s}), SqlValue(u""_s));
    // Local winter time: +01:00 in Berlin, +03:00 in Istanbul.
    EXPECT_EQ(db.value(sql, {u"2024-01-15 10:00:00"_s}),
              SqlValue(perZone(u"2024-01-15T09:00:00.000Z"_s, u"2024-01-15T07:00:00.000Z"_s)));
}

} // namespace
} // namespace orvel
