/*
 * Checks the steps that give an existing database its sync support: metadata, identities, indexes,
 * triggers and the first queue entries. Each step is run on a database that was first put into an
 * earlier or damaged state, by dropping triggers, an index or a table, or by writing blank values.
 * The weekly goal tests run several steps in a fixed order and look at the identities and the
 * outbox together.
 */
#include "schema_test_database.h"

#include "core/database/schema/focus_weekly_goal_sync.h"
#include "core/database/schema/sync_support_schema.h"

#include <QRegularExpression>

namespace orvel {
namespace {

using testing::SchemaTestDatabase;
using testing::schemaObjects;

TEST(SyncSupport, RunningAgainKeepsTheInstallationAndTheSchema)
{
    SchemaTestDatabase database;
    // With an account bound, a run that rewrote synced rows would show up in the outbox, which the
    // last check expects to be empty.
    database.bindAccount();
    // The first run also indexes the notes tables, which the creation made after it.
    createSyncSupport(database.db());
    const std::vector<SqlRow> metadata = database.db().query(QStringLiteral("SELECT * FROM sync_metadata"));
    const std::vector<SqlRow> objects = schemaObjects(database.db());
    createSyncSupport(database.db());
    // All columns are compared, so a second run that replaced the device id or wrote any new value
    // into the metadata would fail here.
    EXPECT_EQ(database.db().query(QStringLiteral("SELECT * FROM sync_metadata")), metadata);
    EXPECT_EQ(schemaObjects(database.db()), objects);
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")), 0);
}

TEST(SyncSupport, BackfillGivesBlankIdentitiesTableScopedIds)
{
    SchemaTestDatabase database;
    SqlConnection &db = database.db();
    // Rows written before sync support existed: no trigger assigned them anything.
    for (const char *trigger : {"sync_tags_insert", "sync_tags_update", "sync_tags_delete"})
        db.execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(trigger));
    const QString insert = QStringLiteral(
        "INSERT INTO tags (id, name, normalized_name, created_at, updated_at, sync_id) VALUES (?, 'a', 'a', 'n', 'n', ?)");
    // The ids are given so that ORDER BY id returns the rows in this order: NULL, three spaces, a
    // real identity, empty.
    db.execute(insert, {1, SqlValue()});
    db.execute(insert, {2, QStringLiteral("   ")});
    db.execute(insert, {3, QStringLiteral("kept")});
    db.execute(insert, {4, QStringLiteral("")});

    createSyncSupport(db);

    // Backfilled identities carry the table name, as in device:tags:hex, while those assigned by
    // the insert trigger are device:hex. Three spaces count as blank here, although the insert
    // trigger would keep them.
    const QRegularExpression backfilled(QStringLiteral("^%1:tags:[0-9a-f]{32}$").arg(database.deviceId()));
    const std::vector<SqlRow> rows = db.query(QStringLiteral("SELECT id, sync_id FROM tags ORDER BY id"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(backfilled.match(rows[0].text(QStringLiteral("sync_id"))).hasMatch());
    EXPECT_TRUE(backfilled.match(rows[1].text(QStringLiteral("sync_id"))).hasMatch());
    EXPECT_EQ(rows[2].text(QStringLiteral("sync_id")), QStringLiteral("kept"));
    EXPECT_TRUE(backfilled.match(rows[3].text(QStringLiteral("sync_id"))).hasMatch());
    // Each row needs its own random part; one value computed for the whole statement would give
    // both the same identity.
    EXPECT_NE(rows[0].text(QStringLiteral("sync_id")), rows[1].text(QStringLiteral("sync_id")));
    // The insert trigger dropped above is back, so later rows get their identity from it again.
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sync_tags_insert'")), 1);
}

TEST(SyncSupport, BlankRequestIdsBecomeNullBeforeTheUniqueIndex)
{
    SchemaTestDatabase database;
    SqlConnection &db = database.db();
    // With the index gone, the step below has to clean the values and then create it again.
    db.execute(QStringLiteral("DROP INDEX idx_sync_outbox_request_id"));
    const QString queue = QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, "
                                         "created_at, state, request_id) VALUES ('tasks', ?, 'upsert', 'a', 'a', 'failed', ?)");
    db.execute(queue, {QStringLiteral("k1"), QStringLiteral("")});
    db.execute(queue, {QStringLiteral("k2"), QStringLiteral(" ")});
    ensureSyncRequestIdSupport(db);
    // Both rows stay queued and only lose their request id. A unique index in SQLite accepts any
    // number of NULLs, so the two do not collide.
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE request_id IS NULL")), 2);
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_sync_outbox_request_id'")), 1);
}

class WeeklyGoalIdentities : public ::testing::Test {
protected:
    // The goals are inserted before any account is bound, so they get identities from the trigger
    // but queue nothing.
    void SetUp() override
    {
        const QString insert = QStringLiteral("INSERT INTO focus_weekly_goals (week_start, created_at, updated_at) "
                                              "VALUES (?, 'a', 'a')");
        db().execute(insert, {QStringLiteral("2025-03-03")});
        db().execute(insert, {QStringLiteral("2025-03-10")});
    }
    // What the identity rewrite runs: the two goal steps, sync support, then seeding.
    void migrate()
    {
        addFocusWeeklyGoalSyncSupport(db());
        migrateFocusWeeklyGoalCanonicalIdentities(db());
        createSyncSupport(db());
        // Seeding comes last so that it queues the goals under their rewritten identities.
        seedFocusWeeklyGoalsForSync(db());
    }
    SqlConnection &db() { return _database.db(); }
    SchemaTestDatabase _database;
};

TEST_F(WeeklyGoalIdentities, BoundProfileQueuesOneUpsertPerGoalUnderItsWeekIdentity)
{
    _database.bindAccount();
    // A change queued under the former random identity.
    db().execute(QStringLiteral("UPDATE focus_weekly_goals SET target_seconds = 60 WHERE week_start = '2025-03-03'"));
    // Only the update is queued. The goal of 2025-03-10 has no row yet, so its upsert after the
    // migration can come only from the migration steps.
    ASSERT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")), 1);

    migrate();

    // The row under the former identity is gone and each goal has one upsert: one queued row
    // before, two after. The key is derived from the week, so 2025-03-03 becomes
    // focus-week:2025-03-03 wherever it is computed.
    EXPECT_EQ(db().query(QStringLiteral("SELECT entity_type, entity_key, operation, state FROM sync_outbox ORDER BY entity_key")),
              (std::vector<SqlRow>{{{QStringLiteral("entity_type"), QStringLiteral("focus_weekly_goals")},
                                    {QStringLiteral("entity_key"), QStringLiteral("focus-week:2025-03-03")},
                                    {QStringLiteral("operation"), QStringLiteral("upsert")},
                                    {QStringLiteral("state"), QStringLiteral("pending")}},
                                   {{QStringLiteral("entity_type"), QStringLiteral("focus_weekly_goals")},
                                    {QStringLiteral("entity_key"), QStringLiteral("focus-week:2025-03-10")},
                                    {QStringLiteral("operation"), QStringLiteral("upsert")},
                                    {QStringLiteral("state"), QStringLiteral("pending")}}}));
    // Seeding again finds both pending and adds nothing.
    seedFocusWeeklyGoalsForSync(db());
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")), 2);
    // The recreated triggers keep working under the new identities.
    db().execute(QStringLiteral("DELETE FROM focus_weekly_goals WHERE week_start = '2025-03-10'"));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE operation = 'delete' "
                                             "AND entity_key = 'focus-week:2025-03-10'")),
              1);
}

TEST_F(WeeklyGoalIdentities, UnboundProfileRewritesIdentitiesAndQueuesNothing)
{
    // Rewriting the identities does not depend on an account; only the queueing does.
    migrate();
    EXPECT_EQ(db().query(QStringLiteral("SELECT sync_id FROM focus_weekly_goals ORDER BY week_start")),
              (std::vector<SqlRow>{{{QStringLiteral("sync_id"), QStringLiteral("focus-week:2025-03-03")}},
                                   {{QStringLiteral("sync_id"), QStringLiteral("focus-week:2025-03-10")}}}));
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")), 0);
}

TEST(WeeklyGoalIdentitySteps, PassAFileWithoutGoalsUnchanged)
{
    SchemaTestDatabase database;
    database.db().execute(QStringLiteral("DROP TABLE focus_weekly_goals"));
    // Taken after the drop, which in SQLite also removes the table's triggers and indexes. Both
    // steps must neither fail on the missing table nor create it or anything belonging to it.
    const std::vector<SqlRow> before = schemaObjects(database.db());
    addFocusWeeklyGoalSyncSupport(database.db());
    migrateFocusWeeklyGoalCanonicalIdentities(database.db());
    EXPECT_EQ(schemaObjects(database.db()), before);
}

} // namespace
} // namespace orvel
