/*
 * Checks how old creator goals, which kept one running number in manual_progress, are carried over
 * into dated progress events. A pure function works out the first day of a goal's week or month,
 * the two create steps build the goal and event tables, and the backfill joins them by writing
 * seed events from the goal rows. The fixture builds parents, then the tables, then the sync_id
 * columns, because the backfill makes each seed identity from the goal's sync_id. The last tests
 * work on bare databases, to cover an older goal table and a database with neither table.
 */
#include "bare_schema_database.h"

#include "core/database/schema/creator_platform_goal_schema.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;

// Wednesday 15 May 2024, local time.
const Instant kWednesday = Instant::local(2024, 5, 15, 9, 30);

class CreatorPlatformGoals : public ::testing::Test {
protected:
    // The order matters: goals point at platform 1 and routine 1, so both rows must exist before a
    // goal is added. The sync_id columns come after the create steps because those steps do not
    // make them.
    void SetUp() override
    {
        db.run(QStringLiteral("CREATE TABLE creator_platforms (id INTEGER PRIMARY KEY, name TEXT)"));
        db.run(QStringLiteral("CREATE TABLE routines (id INTEGER PRIMARY KEY, name TEXT)"));
        db.run(QStringLiteral("INSERT INTO creator_platforms VALUES (1, 'Video')"));
        db.run(QStringLiteral("INSERT INTO routines VALUES (1, 'Sabah')"));
        createCreatorPlatformGoalTable(db.db());
        createCreatorPlatformGoalProgressEventTable(db.db());
        // The sync support step appends these identities to both tables.
        db.run(QStringLiteral("ALTER TABLE creator_platform_goals ADD COLUMN sync_id TEXT"));
        db.run(QStringLiteral("ALTER TABLE creator_platform_goal_progress_events ADD COLUMN sync_id TEXT"));
        // Seed identities must be unique, so a backfill that inserted the same seed again would
        // hit this index. SQLite lets a unique index hold many NULLs, so events written without a
        // sync_id do not collide.
        db.run(QStringLiteral("CREATE UNIQUE INDEX idx_events_sync ON creator_platform_goal_progress_events(sync_id)"));
    }

    // Adds a goal on platform 1 and routine 1 and returns its row id. created_at is 'c' and
    // updated_at is 'u-time', two different texts, so an event's created_at shows which of them
    // the backfill copied. A left-out periodStart is stored as NULL.
    qint64 addGoal(const SqlValue &syncId, const QString &period, qint64 progress, const SqlValue &periodStart = {})
    {
        db.run(QStringLiteral("INSERT INTO creator_platform_goals(platform_id, name, period, target_count, "
                              "manual_progress, manual_progress_period_start, routine_id, created_at, updated_at, "
                              "sync_id) VALUES (1, 'Hedef', ?, 3, ?, ?, 1, 'c', 'u-time', ?)"),
               {period, progress, periodStart, syncId});
        return db.db().lastInsertRowId();
    }

    // Flattens each event to goal|period start|delta|created_at|sync_id. Sorting by goal and then
    // by event id keeps the parts of a split goal in the order they were inserted.
    QStringList events()
    {
        QStringList result;
        for (const SqlRow &row : db.db().query(QStringLiteral(
                 "SELECT goal_id, period_start, delta, created_at, sync_id FROM creator_platform_goal_progress_events "
                 "ORDER BY goal_id, id")))
            result << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(row.integer(QStringLiteral("goal_id")))
                          .arg(row.text(QStringLiteral("period_start")))
                          .arg(row.integer(QStringLiteral("delta")))
                          .arg(row.text(QStringLiteral("created_at")), row.text(QStringLiteral("sync_id")));
        return result;
    }

    BareSchemaDatabase db;
};

// 15 May 2024 is a Wednesday, so its week starts two days earlier, on the 13th. A goal with no
// period is treated as weekly.
TEST(CreatorPlatformGoalPeriod, StartsOnMondayOrOnTheFirstOfTheMonth)
{
    EXPECT_EQ(legacyGoalPeriodStart(QStringLiteral("weekly"), kWednesday), QStringLiteral("2024-05-13"));
    EXPECT_EQ(legacyGoalPeriodStart(std::nullopt, kWednesday), QStringLiteral("2024-05-13"));
    EXPECT_EQ(legacyGoalPeriodStart(QStringLiteral("monthly"), kWednesday), QStringLiteral("2024-05-01"));
    // A Sunday belongs to the week that began six days before, across a month boundary.
    EXPECT_EQ(legacyGoalPeriodStart(QStringLiteral("weekly"), Instant::local(2024, 6, 2, 23, 0)),
              QStringLiteral("2024-05-27"));
    // The local day decides, not the UTC one: 00:30 in Berlin is still 22:30 UTC of the day before.
    EXPECT_EQ(legacyGoalPeriodStart(QStringLiteral("monthly"), Instant::local(2024, 6, 1, 0, 30).toUtc()),
              QStringLiteral("2024-06-01"));
}

TEST_F(CreatorPlatformGoals, BackfillTurnsLegacyProgressIntoSeedEventsOnce)
{
    const qint64 weekly = addGoal(QStringLiteral("g-w"), QStringLiteral("weekly"), 5, QString());
    const qint64 monthly = addGoal(QStringLiteral("g-m"), QStringLiteral("monthly"), 2);
    // This goal already has a period start, so its seed keeps 2023-01-02 instead of the current
    // week. The two goals above have no usable start and get one computed from kWednesday.
    const qint64 fixed = addGoal(QStringLiteral("g-f"), QStringLiteral("weekly"), 1, QStringLiteral("2023-01-02"));
    // A single event carries at most 31536000 here, so 40000000 becomes two events: 31536000 and
    // the remaining 8464000. The second one gets ':1' at the end of its identity, which keeps the
    // two apart under the unique index.
    const qint64 big = addGoal(QStringLiteral("g-b"), QStringLiteral("weekly"), 40000000);
    // None of the next three goals may produce an event: a blank or NULL sync_id gives nothing to
    // build an identity from, and zero progress leaves nothing to record.
    addGoal(QStringLiteral("   "), QStringLiteral("weekly"), 4);
    addGoal(SqlValue(), QStringLiteral("weekly"), 4);
    addGoal(QStringLiteral("g-zero"), QStringLiteral("weekly"), 0);

    backfillCreatorPlatformGoalProgressEvents(db.db(), kWednesday);
    const QStringList expected = {
        QStringLiteral("%1|2024-05-13|5|u-time|goal-progress-seed:g-w:2024-05-13").arg(weekly),
        QStringLiteral("%1|2024-05-01|2|u-time|goal-progress-seed:g-m:2024-05-01").arg(monthly),
        QStringLiteral("%1|2023-01-02|1|u-time|goal-progress-seed:g-f:2023-01-02").arg(fixed),
        QStringLiteral("%1|2024-05-13|31536000|u-time|goal-progress-seed:g-b:2024-05-13").arg(big),
        QStringLiteral("%1|2024-05-13|8464000|u-time|goal-progress-seed:g-b:2024-05-13:1").arg(big),
    };
    EXPECT_EQ(events(), expected);
    // The backfill copies the progress and does not move it, so the goal row still holds 5
    // afterwards.
    EXPECT_EQ(db.value(QStringLiteral("SELECT manual_progress FROM creator_platform_goals WHERE id = ?"), {weekly}),
              SqlValue(5));

    // A second run must add nothing, or the progress would be counted twice.
    backfillCreatorPlatformGoalProgressEvents(db.db(), kWednesday);
    EXPECT_EQ(events(), expected);
}

TEST_F(CreatorPlatformGoals, BackfillRefusesASeedIdentityOver256Characters)
{
    // The identity would be the 19 characters of 'goal-progress-seed:', the 240 of the sync_id, a
    // colon and a 10 character date. That makes 270, over the limit of 256, and the backfill
    // throws instead of cutting it short.
    addGoal(QString(240, QLatin1Char('g')), QStringLiteral("weekly"), 1);
    EXPECT_EQ(errorMessage([&] { backfillCreatorPlatformGoalProgressEvents(db.db(), kWednesday); }),
              QStringLiteral("Legacy Creator hedef ilerleme kimliği canonical sınırı aşıyor."));
}

TEST_F(CreatorPlatformGoals, TablesCheckTheirValuesAndFollowTheirParents)
{
    // The placeholders are period, target_count and manual_progress. Each of the three refused
    // rows breaks just one rule: the period must be a known one, the target at least 1, the
    // progress not negative.
    const QString insert = QStringLiteral("INSERT INTO creator_platform_goals(platform_id, name, period, target_count, "
                                          "manual_progress, created_at, updated_at) VALUES (1, 'h', ?, ?, ?, 't', 't')");
    EXPECT_THROW(db.run(insert, {QStringLiteral("daily"), 1, 0}), SqliteError);
    EXPECT_THROW(db.run(insert, {QStringLiteral("weekly"), 0, 0}), SqliteError);
    EXPECT_THROW(db.run(insert, {QStringLiteral("weekly"), 1, -1}), SqliteError);
    const qint64 goal = addGoal(QStringLiteral("g"), QStringLiteral("weekly"), 0);
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO creator_platform_goal_progress_events(goal_id, period_start, delta, "
                                       "created_at) VALUES (?, '2024-05-13', 0, 't')"),
                        {goal}),
                 SqliteError);
    // Only a delta of zero is refused. Negative deltas are valid, so progress can be taken back.
    db.run(QStringLiteral("INSERT INTO creator_platform_goal_progress_events(goal_id, period_start, delta, created_at) "
                          "VALUES (?, '2024-05-13', -2, 't')"),
           {goal});

    // Routines go first, while the goal still exists: losing its routine only clears routine_id.
    // Deleting the platform then removes the goal, and the goal's event goes with it.
    db.run(QStringLiteral("DELETE FROM routines"));
    EXPECT_TRUE(db.value(QStringLiteral("SELECT routine_id FROM creator_platform_goals WHERE id = ?"), {goal}).isNull());
    db.run(QStringLiteral("DELETE FROM creator_platforms"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_platform_goals")), 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_platform_goal_progress_events")), 0);
}

TEST(CreatorPlatformGoalSchema, GoalTableStepAddsThePeriodStartToAnOlderTableAndIsRepeatable)
{
    // The older table lacks manual_progress_period_start. SQLite appends an added column at the
    // end, which is why the test looks at the last column.
    BareSchemaDatabase db;
    db.run(QStringLiteral("CREATE TABLE creator_platform_goals (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "platform_id INTEGER NOT NULL, name TEXT NOT NULL, period TEXT NOT NULL, "
                          "target_count INTEGER NOT NULL, manual_progress INTEGER NOT NULL DEFAULT 0, "
                          "routine_id INTEGER, created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"));
    createCreatorPlatformGoalTable(db.db());
    createCreatorPlatformGoalProgressEventTable(db.db());
    EXPECT_EQ(db.columns(QStringLiteral("creator_platform_goals")).last(),
              QStringLiteral("manual_progress_period_start"));
    const QStringList master = db.master();
    createCreatorPlatformGoalTable(db.db());
    createCreatorPlatformGoalProgressEventTable(db.db());
    EXPECT_EQ(db.master(), master);
}

TEST(CreatorPlatformGoalSchema, BackfillWithoutBothTablesDoesNothing)
{
    BareSchemaDatabase db;
    // With neither table present the backfill must return quietly, and it must not create the
    // tables itself.
    EXPECT_NO_THROW(backfillCreatorPlatformGoalProgressEvents(db.db(), kWednesday));
    EXPECT_TRUE(db.master().isEmpty());
}

} // namespace
} // namespace orvel
