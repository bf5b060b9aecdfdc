/*
 * Runs single steps of the sync schema upgrade on bare databases, without the climb around them. A
 * typical test creates the tables of an older file, adds an outbox in its former shape with
 * triggers and rows, calls one step and compares rows and schema with a snapshot taken just
 * before. Further tests cover files that have no outbox at all, the clearing of a queue that
 * belongs to no account, and the seeding of the queue from existing rows. Seeding and clearing
 * both depend on the account held in sync_metadata, so it is bound before the step is called.
 */
#include "sync_tables_fixture.h"

#include "core/database/schema/sync_support_schema.h"
#include "core/utils/instant.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::names;

// The outbox of the first sync release: ten columns, four states, no request ids.
const QString kVersion24Outbox = QStringLiteral(
    "CREATE TABLE sync_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, entity_type TEXT NOT NULL, "
    "entity_key TEXT NOT NULL, operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')), "
    "payload_json TEXT NOT NULL DEFAULT '{}', changed_at TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'pending' "
    "CHECK (state IN ('pending', 'in_flight', 'failed', 'dead_letter')), "
    "attempt_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, created_at TEXT NOT NULL)");

// All fourteen columns, but a state CHECK that does not know "blocked_local_only" yet.
const QString kVersion49Outbox = QStringLiteral(
    "CREATE TABLE sync_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, entity_type TEXT NOT NULL, "
    "entity_key TEXT NOT NULL, operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')), "
    "payload_json TEXT NOT NULL DEFAULT '{}', changed_at TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'pending' "
    "CHECK (state IN ('pending', 'in_flight', 'failed', 'dead_letter')), "
    "attempt_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, created_at TEXT NOT NULL, request_id TEXT, "
    "claim_token TEXT, lease_until TEXT, next_attempt_at TEXT)");

// sync_metadata (unbound) and two synchronised tables that already carry sync_id, with
// the outbox left to the test: an older file just before one of its sync steps.
void createOlderSyncFile(BareSchemaDatabase &db)
{
    testing::createSyncTablesForTest(db);
    // The helper has just created the current outbox. It has to go so that a test can create an
    // older shape under the same name.
    db.run(QStringLiteral("DROP TABLE sync_outbox"));
    db.run(QStringLiteral("CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT NOT NULL, sync_id TEXT)"));
    db.run(QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL, sync_id TEXT)"));
}

// Triggers that write the outbox before a rebuild: a former-release trigger of a
// synchronised table, to be replaced, and one of another table, to go for good.
void addOutboxTriggers(BareSchemaDatabase &db)
{
    // This trigger queues the fixed key 'former'. If it outlived the rebuild, a new tag would not
    // be queued under its own sync_id, and the last check of
    // expectCurrentOutboxWithWorkingTriggers would find no row.
    db.run(QStringLiteral("CREATE TRIGGER sync_tags_insert AFTER INSERT ON tags BEGIN "
                          "INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at) "
                          "VALUES ('tags', 'former', 'upsert', 'x', 'x'); END"));
    db.run(QStringLiteral("CREATE TABLE notes_log (id INTEGER PRIMARY KEY)"));
    // The body names sync_outbox although notes_log is not synchronised. Renaming a table in
    // SQLite can rewrite such references, so a trigger like this could end up pointing at the
    // former copy.
    db.run(QStringLiteral("CREATE TRIGGER notes_log_outbox AFTER INSERT ON notes_log BEGIN "
                          "DELETE FROM sync_outbox WHERE id = NEW.id; END"));
}

std::vector<SqlRow> outbox(BareSchemaDatabase &db)
{
    // All columns are selected on purpose: an added, lost or changed column makes the snapshots
    // differ. Sorting by id makes the comparison independent of storage order.
    return db.db().query(QStringLiteral("SELECT * FROM sync_outbox ORDER BY id"));
}

QStringList triggersOn(BareSchemaDatabase &db, const QString &table)
{
    QStringList triggers;
    // Sorted by name, so expected lists must be alphabetical: delete, insert, update.
    for (const SqlRow &row : db.db().query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY name"),
             {table}))
        triggers << row.text(QStringLiteral("name"));
    return triggers;
}

// The rebuilt outbox has the current shape, nothing names its former copy, and the
// recreated triggers queue a bound insert.
void expectCurrentOutboxWithWorkingTriggers(BareSchemaDatabase &db, const QString &formerCopy)
{
    EXPECT_EQ(db.columns(QStringLiteral("sync_outbox")),
              names({"id", "entity_type", "entity_key", "operation", "payload_json", "changed_at", "state",
                     "attempt_count", "last_error", "created_at", "request_id", "claim_token", "lease_until",
                     "next_attempt_at"}));
    // Looks for the former copy both as an object of its own and inside the SQL of other objects,
    // such as a trigger that followed a rename. The underscores act as one-character wildcards in
    // LIKE, which only widens the search.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? OR sql LIKE ?"),
                       {formerCopy, QStringLiteral("%") + formerCopy + QStringLiteral("%")}),
              0);
    for (const char *index : {"idx_sync_outbox_state", "idx_sync_outbox_pending_entity", "idx_sync_outbox_lease",
                              "idx_sync_outbox_claim_order", "idx_sync_outbox_request_id"})
        EXPECT_TRUE(db.exists(QStringLiteral("index"), QString::fromUtf8(index))) << index;
    // The former sync_tags_insert has the same name as its replacement, so this list alone does
    // not prove that it was replaced. The insert below does.
    EXPECT_EQ(triggersOn(db, QStringLiteral("tags")), names({"sync_tags_delete", "sync_tags_insert", "sync_tags_update"}));
    EXPECT_EQ(triggersOn(db, QStringLiteral("categories")),
              names({"sync_categories_delete", "sync_categories_insert", "sync_categories_update"}));
    EXPECT_EQ(triggersOn(db, QStringLiteral("notes_log")), QStringList());

    testing::bindSyncAccount(db.db());
    // The insert leaves sync_id empty, so the trigger has to assign one as well as queue it. With
    // a NULL sync_id the subquery below would match no outbox row and the check would fail.
    db.run(QStringLiteral("INSERT INTO tags (id, name) VALUES (100, 'yeni')"));
    EXPECT_EQ(db.db().query(QStringLiteral("SELECT operation, state FROM sync_outbox WHERE entity_type = 'tags' "
                                           "AND entity_key = (SELECT sync_id FROM tags WHERE id = 100)")),
              (std::vector<SqlRow>{{{QStringLiteral("operation"), QStringLiteral("upsert")},
                                    {QStringLiteral("state"), QStringLiteral("pending")}}}));
}

// The columns that both the old and the rebuilt outbox have. SELECT * would return wider rows
// after the rebuild and could not be compared with the snapshot.
const QString kFirstTenColumns = QStringLiteral("SELECT id, entity_type, entity_key, operation, payload_json, "
                                                "changed_at, state, attempt_count, last_error, created_at "
                                                "FROM sync_outbox ORDER BY id");

TEST(SyncLadderSteps, Version25RebuildKeepsRowsAndIdsWithOrWithoutRequestIds)
{
    // The step must accept two starting shapes: the ten columns of the first release, and the same
    // table with request_id already added.
    for (const bool hadRequestIds : {false, true}) {
        SCOPED_TRACE(hadRequestIds ? "with request_id" : "first shape");
        BareSchemaDatabase db;
        createOlderSyncFile(db);
        db.run(kVersion24Outbox);
        if (hadRequestIds)
            db.run(QStringLiteral("ALTER TABLE sync_outbox ADD COLUMN request_id TEXT"));
        addOutboxTriggers(db);
        // Gaps in the ids, inserted out of order: the queue order is the ids'.
        const QString insert = QStringLiteral(
            "INSERT INTO sync_outbox (id, entity_type, entity_key, operation, payload_json, changed_at, state, "
            "attempt_count, last_error, created_at) VALUES (?, 'tags', ?, ?, ?, ?, ?, ?, ?, 'c')");
        // The rows go in as 12, 3, 7 and must come back as 3, 7, 12 with the same ids. A rebuild
        // that let AUTOINCREMENT number them again would fail the comparison.
        db.run(insert, {12, QStringLiteral("k12"), QStringLiteral("delete"), QStringLiteral("{}"), QStringLiteral("t3"),
                        QStringLiteral("dead_letter"), 5, QStringLiteral("gave up")});
        db.run(insert, {3, QStringLiteral("k3"), QStringLiteral("upsert"), QStringLiteral("{\"a\":1}"),
                        QStringLiteral("t1"), QStringLiteral("pending"), 0, SqlValue()});
        db.run(insert, {7, QStringLiteral("k7"), QStringLiteral("upsert"), QStringLiteral("{}"), QStringLiteral("t2"),
                        QStringLiteral("failed"), 2, QStringLiteral("timeout")});
        if (hadRequestIds) {
            db.run(QStringLiteral("UPDATE sync_outbox SET request_id = 'r-7' WHERE id = 7"));
            // A single space stands for a blank id. Row 3 keeps NULL, so the three rows cover a
            // real, a blank and a missing request id.
            db.run(QStringLiteral("UPDATE sync_outbox SET request_id = ' ' WHERE id = 12"));
        }
        // Taken after the updates and immediately before the step, so any difference comes from
        // the step itself.
        const std::vector<SqlRow> before = db.db().query(kFirstTenColumns);

        upgradeSyncOutbox(db.db());

        EXPECT_EQ(db.db().query(kFirstTenColumns), before);
        // A blank request id is cleared like a missing one; a real one stays.
        EXPECT_EQ(db.db().query(QStringLiteral("SELECT id, request_id FROM sync_outbox WHERE request_id IS NOT NULL "
                                               "OR claim_token IS NOT NULL OR lease_until IS NOT NULL "
                                               "OR next_attempt_at IS NOT NULL")),
                  hadRequestIds ? (std::vector<SqlRow>{{{QStringLiteral("id"), qint64(7)},
                                                        {QStringLiteral("request_id"), QStringLiteral("r-7")}}})
                                : std::vector<SqlRow>{});
        // The former outbox admitted no "blocked_local_only"; the rebuilt one does.
        db.run(QStringLiteral("UPDATE sync_outbox SET state = 'blocked_local_only' WHERE id = 3"));
        expectCurrentOutboxWithWorkingTriggers(db, QStringLiteral("sync_outbox_v24"));
    }
}

TEST(SyncLadderSteps, Version50RebuildAdmitsHeldRowsAndKeepsEveryColumn)
{
    BareSchemaDatabase db;
    createOlderSyncFile(db);
    db.run(kVersion49Outbox);
    addOutboxTriggers(db);
    const QString insert = QStringLiteral(
        "INSERT INTO sync_outbox (id, entity_type, entity_key, operation, payload_json, changed_at, state, "
        "attempt_count, last_error, created_at, request_id, claim_token, lease_until, next_attempt_at) "
        "VALUES (?, 'tags', ?, 'upsert', '{}', ?, ?, ?, ?, 'c', ?, ?, ?, ?)");
    // The four rows cover the four states the old CHECK admits. The values differ per column, for
    // example 'claim', 'l5' and 'n9', so two columns swapped during the copy would show up.
    db.run(insert, {2, QStringLiteral("k2"), QStringLiteral("t1"), QStringLiteral("pending"), 0, SqlValue(), SqlValue(),
                    SqlValue(), SqlValue(), SqlValue()});
    db.run(insert, {5, QStringLiteral("k5"), QStringLiteral("t2"), QStringLiteral("in_flight"), 1, QStringLiteral("e1"),
                    QStringLiteral("r-5"), QStringLiteral("claim"), QStringLiteral("l5"), SqlValue()});
    db.run(insert, {9, QStringLiteral("k9"), QStringLiteral("t3"), QStringLiteral("failed"), 3, QStringLiteral("e3"),
                    QStringLiteral("r-9"), SqlValue(), SqlValue(), QStringLiteral("n9")});
    db.run(insert, {11, QStringLiteral("k11"), QStringLiteral("t4"), QStringLiteral("dead_letter"), 8,
                    QStringLiteral("e8"), QStringLiteral("r-11"), SqlValue(), SqlValue(), QStringLiteral("n11")});
    const std::vector<SqlRow> before = outbox(db);

    addSyncBlockedLocalOnlyState(db.db());

    // Both shapes have the same fourteen columns, so here whole rows can be compared, claim and
    // lease included.
    EXPECT_EQ(outbox(db), before);
    // The former CHECK would reject this state, so the insert succeeds only on a rebuilt table.
    db.run(QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at, state) "
                          "VALUES ('tags', 'held', 'upsert', 't', 't', 'blocked_local_only')"));
    // The shared check does not cover this index, so it is checked here.
    EXPECT_TRUE(db.exists(QStringLiteral("index"), QStringLiteral("idx_sync_outbox_retry")));
    expectCurrentOutboxWithWorkingTriggers(db, QStringLiteral("sync_outbox_v49"));
}

TEST(SyncLadderSteps, Version50LeavesAnOutboxThatAdmitsHeldRowsUntouched)
{
    // The outbox a test file writes: the current CHECK in one line, no retry index; a
    // rebuild would rewrite its SQL, add the index and drop the trigger.
    BareSchemaDatabase db;
    // Unlike createOlderSyncFile, this keeps the outbox the helper made, whose CHECK already
    // admits held rows.
    testing::createSyncTablesForTest(db);
    db.run(QStringLiteral("CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT NOT NULL, sync_id TEXT)"));
    addOutboxTriggers(db);
    db.run(QStringLiteral("INSERT INTO sync_outbox (id, entity_type, entity_key, operation, changed_at, created_at, "
                          "state) VALUES (4, 'tags', 'k', 'upsert', 't', 't', 'blocked_local_only')"));
    // Taken after the triggers and the row are in place, so that the comparison covers them too.
    const QStringList schema = db.master();
    const std::vector<SqlRow> rows = outbox(db);

    addSyncBlockedLocalOnlyState(db.db());

    EXPECT_EQ(db.master(), schema);
    EXPECT_EQ(outbox(db), rows);
}

TEST(SyncLadderStepsWithoutOutbox, RebuildsOfAMissingOutboxAreThePlainSyncSupport)
{
    // The tags table has no sync_id column and one existing row, so the steps have to add the
    // column and fill it in.
    const auto prepare = [](BareSchemaDatabase &db) {
        db.run(QStringLiteral("CREATE TABLE tags (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"));
        db.run(QStringLiteral("INSERT INTO tags (id, name) VALUES (1, 'a')"));
    };
    BareSchemaDatabase expected;
    prepare(expected);
    // Plain sync support on an identical database serves as the reference, so this test needs no
    // change when that schema does.
    createSyncSupport(expected.db());

    const std::pair<const char *, void (*)(SqlConnection &)> steps[] = {
        {"version 25", &upgradeSyncOutbox},
        {"version 50", &addSyncBlockedLocalOnlyState},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        BareSchemaDatabase db;
        prepare(db);
        step(db.db());
        // Compares the whole schema, so a step that left out a trigger or index, or left a
        // temporary table behind, would fail.
        EXPECT_EQ(db.master(), expected.master());
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sync_metadata")), 1);
        // Only the middle part of the id is matched, since what comes before and after the table
        // name is not fixed in this test.
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM tags WHERE sync_id LIKE '%:tags:%'")), 1);
        // The existing tag receives its sync_id without being queued: filling in ids must not
        // count as a change to send.
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sync_outbox")), 0);
    }
}

TEST(SyncLadderStepsDormantQueue, EmptiesTheOutboxOnlyWhenTheInstallationIsUnbound)
{
    struct Case {
        const char *name;
        bool metadataRow;
        // An SqlValue, because "unbound" is a NULL account and has to be kept apart from a text
        // value.
        SqlValue account;
        qint64 rowsLeft;
    };
    // Only a metadata row with a NULL account allows clearing. When the row is missing altogether
    // the queue stays, since nothing then says that the installation is unbound.
    const Case cases[] = {
        {"unbound", true, SqlValue(), 0},
        {"bound", true, QStringLiteral("account-1"), 2},
        {"bound to an empty id", true, QStringLiteral(""), 2},
        {"no installation row", false, SqlValue(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BareSchemaDatabase db;
        testing::createSyncTablesForTest(db);
        testing::bindSyncAccount(db.db(), c.account);
        // Deleted after the binding, so this case ends up without the row whatever the binding
        // wrote.
        if (!c.metadataRow)
            db.run(QStringLiteral("DELETE FROM sync_metadata"));
        // One pending upsert and one in-flight delete: when the queue is cleared, both go,
        // whatever their state or operation.
        db.run(QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at, "
                              "state) VALUES ('tags', 'a', 'upsert', 't', 't', 'pending'), "
                              "('tags', 'b', 'delete', 't', 't', 'in_flight')"));
        clearDormantSyncOutbox(db.db());
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sync_outbox")), c.rowsLeft);
    }
}

// A file reaching its first sync support with rows already in the synchronised tables.
class SyncSeeding : public ::testing::Test {
protected:
    void SetUp() override
    {
        createOlderSyncFile(db);
        // The current outbox, created before the tag and category rows. No triggers exist on those
        // tables yet, so the inserts below queue nothing by themselves.
        createSyncOutboxTable(db.db());
        // Each tag is one case for seeding: already pending, held, failed, without a sync_id, and
        // with a key that is queued only for another table.
        db.run(QStringLiteral("INSERT INTO tags (id, name, sync_id) VALUES (1, 'pending', 'k-pending'), "
                              "(2, 'held', 'k-held'), (3, 'failed', 'k-failed'), (4, 'new', NULL), "
                              "(5, 'queued under another table', 'k-other')"));
        db.run(QStringLiteral("INSERT INTO categories (id, name, sync_id) VALUES (1, 'c', 'c-1')"));
        // The text 'old' in changed_at marks the rows that were there before; seeded() relies on
        // it to tell them from the rows a step adds.
        const QString queue = QStringLiteral(
            "INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at, state) "
            "VALUES (?, ?, 'upsert', 'old', 'old', ?)");
        db.run(queue, {QStringLiteral("tags"), QStringLiteral("k-pending"), QStringLiteral("pending")});
        db.run(queue, {QStringLiteral("tags"), QStringLiteral("k-held"), QStringLiteral("blocked_local_only")});
        db.run(queue, {QStringLiteral("tags"), QStringLiteral("k-failed"), QStringLiteral("failed")});
        // The key belongs to tag 5 but is queued under categories. A duplicate check on the key
        // alone would wrongly skip that tag.
        db.run(queue, {QStringLiteral("categories"), QStringLiteral("k-other"), QStringLiteral("pending")});
    }

    std::vector<SqlRow> seeded()
    {
        return db.db().query(QStringLiteral("SELECT * FROM sync_outbox WHERE changed_at <> 'old' ORDER BY id"));
    }

    // The test framework builds a new fixture object for each test, so each one starts from its
    // own database.
    BareSchemaDatabase db;
};

TEST_F(SyncSeeding, BoundFileQueuesOneUpsertPerRowWithoutAPendingOrHeldOne)
{
    testing::bindSyncAccount(db.db());
    // The step stamps its rows with the current time, so the test takes the time before and after
    // it and checks that the stamp lies between.
    const Instant start = Instant::now().toUtc();

    createSyncSupport(db.db(), {.seedExistingRows = true});

    const Instant end = Instant::now().toUtc();
    const std::vector<SqlRow> rows = seeded();
    // Six rows exist, five tags and one category. The pending and the held tag already have a
    // usable entry, which leaves four. ASSERT protects the indexing below.
    ASSERT_EQ(rows.size(), 4u);
    // This id is made up during the step, so the test reads it back and checks only its prefix
    // before using it as an expected key.
    const QString backfilled = db.value(QStringLiteral("SELECT sync_id FROM tags WHERE id = 4")).toText();
    EXPECT_TRUE(backfilled.startsWith(testing::kTestDevice + QStringLiteral(":tags:"))) << backfilled.toStdString();
    // The expected order of the queue: tags before categories, and by row id within tags. The
    // failed tag is queued again, because a failed entry does not count as waiting.
    const std::pair<QString, QString> entities[] = {
        {QStringLiteral("tags"), QStringLiteral("k-failed")},
        {QStringLiteral("tags"), backfilled},
        {QStringLiteral("tags"), QStringLiteral("k-other")},
        {QStringLiteral("categories"), QStringLiteral("c-1")},
    };
    // The stamp of the first row is expected in changed_at and created_at of all four, so one
    // seeding must use a single time.
    const QString changedAt = rows[0].text(QStringLiteral("changed_at"));
    const std::optional<Instant> instant = Instant::tryParse(changedAt);
    ASSERT_TRUE(instant.has_value()) << changedAt.toStdString();
    EXPECT_TRUE(changedAt.endsWith(QLatin1Char('Z'))) << changedAt.toStdString();
    EXPECT_FALSE(instant->isBefore(start));
    EXPECT_FALSE(instant->isAfter(end));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The id is copied from the row itself because its value does not matter here; the other
        // thirteen columns are fixed.
        EXPECT_EQ(rows[i],
                  (SqlRow{{QStringLiteral("id"), rows[i].value(QStringLiteral("id"))},
                          {QStringLiteral("entity_type"), entities[i].first},
                          {QStringLiteral("entity_key"), entities[i].second},
                          {QStringLiteral("operation"), QStringLiteral("upsert")},
                          {QStringLiteral("payload_json"), QStringLiteral("{}")},
                          {QStringLiteral("changed_at"), changedAt},
                          {QStringLiteral("state"), QStringLiteral("pending")},
                          {QStringLiteral("attempt_count"), qint64(0)},
                          {QStringLiteral("last_error"), SqlValue()},
                          {QStringLiteral("created_at"), changedAt},
                          {QStringLiteral("request_id"), SqlValue()},
                          {QStringLiteral("claim_token"), SqlValue()},
                          {QStringLiteral("lease_until"), SqlValue()},
                          {QStringLiteral("next_attempt_at"), SqlValue()}}));
    }
    // Every entity now has its pending row: seeding again adds nothing.
    createSyncSupport(db.db(), {.seedExistingRows = true});
    EXPECT_EQ(seeded().size(), 4u);
}

TEST_F(SyncSeeding, QueuesNothingUnlessAskedAndBound)
{
    struct Case {
        const char *name;
        bool seed;
        SqlValue account;
        std::size_t queued;
    };
    const Case cases[] = {
        {"seeding, unbound", true, SqlValue(), 0},
        {"seeding, bound to an empty id", true, QStringLiteral(""), 4},
        {"no seeding, bound", false, QStringLiteral("account-1"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. Without this the four rows seeded by the second case would
        // still be counted in the third, which expects none.
        db.run(QStringLiteral("DELETE FROM sync_outbox WHERE changed_at <> 'old'"));
        // Bound anew in each round, since the account of the previous case would otherwise still
        // be in sync_metadata.
        testing::bindSyncAccount(db.db(), c.account);
        createSyncSupport(db.db(), {.seedExistingRows = c.seed});
        EXPECT_EQ(seeded().size(), c.queued);
        // The four earlier entries must remain in each case, so seeding adds to the queue and does
        // not replace it.
        EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM sync_outbox WHERE changed_at = 'old'")), 4);
    }
}

} // namespace
} // namespace orvel
