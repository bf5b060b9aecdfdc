/*
 * Checks the database triggers that give creator link rows their canonical sync_id, reject other
 * values and record changes in sync_outbox while an account is bound. The basic fixture builds the
 * tables, adds parents with chosen sync ids and installs the triggers last. The migration fixture
 * then drops those triggers, so it can write links with old identities, and binds an account. Its
 * tests follow the links and their queued rows as the migration moves them to canonical
 * identities. The remaining tests cover the repair of altered trigger sets, the link indexes, and
 * reopening a full database.
 */
#include "creator_test_schema.h"
#include "schema_test_database.h"
#include "sync_tables_fixture.h"

#include "core/database/schema/creator_relation_triggers.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

class CreatorRelationTriggers : public ::testing::Test {
protected:
    // Builds the tables first and the triggers last, since the triggers read sync_id from link and
    // parent tables and write to sync_outbox. No account is bound, so a test that expects queued
    // rows has to bind one itself.
    void SetUp() override
    {
        testing::createSyncTablesForTest(db);
        testing::createCreatorWorkspaceTables(db.db());
        // Only these tables need the column added. The collaboration tables already have sync_id,
        // as the insert into creator_collaborations further down relies on.
        for (const char *table : {"creator_devices", "creator_platforms", "creator_content_ideas",
                                  "creator_platform_devices", "creator_platform_ideas", "creator_device_ideas"})
            db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN sync_id TEXT").arg(QString::fromUtf8(table)));
        db.run(QStringLiteral("INSERT INTO creator_platforms(id, name, created_at, sync_id) VALUES (1, 'p', 't', 'a')"));
        // Each device serves one case: 1 has a normal id, 2 has none, 3 has an id with a tab
        // character in it, and 4 has one of 130 characters.
        db.run(QStringLiteral("INSERT INTO creator_devices(id, name, created_at, sync_id) VALUES (1, 'd', 't', 'bb'), "
                              "(2, 'd2', 't', NULL), (3, 'd3', 't', 'tab\there'), (4, 'd4', 't', ?)"),
               {QString(130, QLatin1Char('x'))});
        // Paired with device 4 this gives 7 + 4 + 130 + 1 + 4 + 130 = 276 characters, over the
        // limit of 256, although each id is acceptable alone.
        db.run(QStringLiteral("INSERT INTO creator_platforms(id, name, created_at, sync_id) VALUES (2, 'p2', 't', ?)"),
               {QString(130, QLatin1Char('y'))});
        db.run(QStringLiteral("INSERT INTO creator_collaborations(id, title, created_at, updated_at, sync_id) "
                              "VALUES (1, 'c', 't', 't', 'c')"));
        ensureCreatorRelationCanonicalTriggers(db.db());
    }

    // Tries to link a platform to a device and returns the error text, or '<no error>' when the
    // insert went through. A left-out syncId is stored as NULL, which leaves the insert trigger to
    // fill it in. Callers that ignore the result will not notice a refused insert.
    QString link(const SqlValue &platform, const SqlValue &device, const SqlValue &syncId = SqlValue())
    {
        return errorMessage([&] {
            db.run(QStringLiteral("INSERT INTO creator_platform_devices(platform_id, device_id, sync_id) VALUES (?, ?, ?)"),
                   {platform, device, syncId});
        });
    }

    // Lists the queued rows in the order they were written, each as 'type key operation state'.
    QStringList outbox()
    {
        QStringList rows;
        for (const SqlRow &row : db.db().query(
                 QStringLiteral("SELECT entity_type, entity_key, operation, state FROM sync_outbox ORDER BY id")))
            rows << row.text(QStringLiteral("entity_type")) + QLatin1Char(' ') + row.text(QStringLiteral("entity_key"))
                    + QLatin1Char(' ') + row.text(QStringLiteral("operation")) + QLatin1Char(' ')
                    + row.text(QStringLiteral("state"));
        return rows;
    }

    BareSchemaDatabase db;
};

TEST_F(CreatorRelationTriggers, InsertGivesTheCanonicalIdentityAndQueuesOnlyWhileBound)
{
    EXPECT_EQ(link(1, 1), QStringLiteral("<no error>"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT sync_id FROM creator_platform_devices")),
              SqlValue(QStringLiteral("rel:pd:1:a:2:bb")));
    EXPECT_TRUE(outbox().isEmpty());

    // The delete runs before the account is bound, so it queues nothing, and the same pair can be
    // linked again.
    db.run(QStringLiteral("DELETE FROM creator_platform_devices"));
    testing::bindSyncAccount(db.db());
    // An identity without any text is handled like NULL: the trigger replaces it with the
    // canonical one. The outbox then shows a single upsert under that final identity, so no row
    // was queued under the earlier value.
    EXPECT_EQ(link(1, 1, QString()), QStringLiteral("<no error>"));
    EXPECT_EQ(outbox(), names({"creator_platform_devices rel:pd:1:a:2:bb upsert pending"}));

    db.run(QStringLiteral("INSERT INTO creator_collaboration_devices(collaboration_id, device_id) VALUES (1, 1)"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT sync_id FROM creator_collaboration_devices")),
              SqlValue(QStringLiteral("rel:cd:1:c:2:bb")));
}

TEST_F(CreatorRelationTriggers, RefusesIdentitiesAndParentsThatCannotBeCanonical)
{
    const QString prefix = QStringLiteral("creator_platform_devices");
    // The parents of this link lead to rel:pd:1:a:2:bb, so any other non-blank identity is refused
    // instead of being quietly replaced.
    EXPECT_EQ(link(1, 1, QStringLiteral("device:1")), prefix + QStringLiteral(" canonical relation identity ihlali"));
    EXPECT_EQ(link(1, 2), prefix + QStringLiteral(" parent sync_id eksik"));
    EXPECT_EQ(link(1, 3), prefix + QStringLiteral(" parent sync_id canonical biçime uygun değil"));
    EXPECT_EQ(link(2, 4), prefix + QStringLiteral(" parent sync_id canonical biçime uygun değil")); // over 256
    // Each refusal aborts its insert, so no half-made link stays in the table.
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM creator_platform_devices")), 0);

    EXPECT_EQ(link(1, 1, QStringLiteral("rel:pd:1:a:2:bb")), QStringLiteral("<no error>"));
    // The row now holds the canonical identity, and every one of these updates would break the
    // match between it and the parents. The first moves the link to another device and leaves
    // sync_id behind; the others change or clear sync_id itself. On insert an empty identity is
    // filled in, but on update it is an error.
    for (const char *update : {"UPDATE creator_platform_devices SET device_id = 4",
                               "UPDATE creator_platform_devices SET sync_id = 'rel:pd:1:a:2:bc'",
                               "UPDATE creator_platform_devices SET sync_id = NULL",
                               "UPDATE creator_platform_devices SET sync_id = '  '"}) {
        SCOPED_TRACE(update);
        EXPECT_EQ(errorMessage([&] { db.run(QString::fromUtf8(update)); }),
                  prefix + QStringLiteral(" canonical relation identity ihlali"));
    }
}

TEST_F(CreatorRelationTriggers, CascadedLinkDeletesQueueDeletesWhileBound)
{
    // Both links are made before the account is bound, so the outbox holds only the deletes when
    // it is read.
    link(1, 1);
    db.run(QStringLiteral("INSERT INTO creator_content_ideas(id, title, created_at, sync_id) VALUES (1, 'i', 't', 'i1')"));
    db.run(QStringLiteral("INSERT INTO creator_platform_ideas(platform_id, idea_id) VALUES (1, 1)"));
    testing::bindSyncAccount(db.db());
    // Only the platform is deleted directly. The foreign keys remove its two links, and SQLite
    // runs the delete triggers for such cascaded rows too, so each link queues its own delete.
    db.run(QStringLiteral("DELETE FROM creator_platforms WHERE id = 1"));
    QStringList queued = outbox();
    // The order in which the two link tables are cleared is not something to rely on, so the rows
    // are sorted before the comparison.
    queued.sort();
    EXPECT_EQ(queued, names({"creator_platform_devices rel:pd:1:a:2:bb delete pending",
                               "creator_platform_ideas rel:pi:1:a:2:i1 delete pending"}));
}

TEST_F(CreatorRelationTriggers, OpenCheckRestoresEveryCanonicalSetWhenOneWasReplaced)
{
    const QStringList canonical = db.master();
    // With the full set in place the check must leave the schema as it is.
    ensureCreatorRelationCanonicalTriggersIfNeeded(db.db());
    EXPECT_EQ(db.master(), canonical);

    // Three kinds of damage are made: a trigger with the right name but another body, an extra
    // update trigger that does not belong to the set, and a missing delete trigger on a different
    // table. One call has to undo all of them, so looking for the expected names alone would not
    // be enough.
    db.run(QStringLiteral("DROP TRIGGER sync_creator_device_ideas_insert"));
    db.run(QStringLiteral("CREATE TRIGGER sync_creator_device_ideas_insert AFTER INSERT ON creator_device_ideas "
                          "BEGIN SELECT 1; END"));
    db.run(QStringLiteral("CREATE TRIGGER sync_creator_device_ideas_update AFTER UPDATE ON creator_device_ideas "
                          "BEGIN SELECT 1; END"));
    db.run(QStringLiteral("DROP TRIGGER sync_creator_collaboration_ideas_delete"));
    ensureCreatorRelationCanonicalTriggersIfNeeded(db.db());
    EXPECT_EQ(db.master(), canonical);
}

TEST_F(CreatorRelationTriggers, IndexesAreMadeOnlyForExistingLinkTables)
{
    // Each index starts with the side named second in its table, so a search by device or idea
    // alone can use it. The other column follows, which lets the index answer such a search
    // without reading the table.
    createCreatorRelationIndexes(db.db());
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_creator_platform_devices_device")), names({"device_id", "platform_id"}));
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_creator_platform_ideas_idea")), names({"idea_id", "platform_id"}));
    EXPECT_EQ(db.indexColumns(QStringLiteral("idx_creator_device_ideas_idea")), names({"idea_id", "device_id"}));

    // In a database without link tables the step must neither fail nor create anything.
    BareSchemaDatabase empty;
    createCreatorRelationIndexes(empty.db());
    EXPECT_TRUE(empty.master().isEmpty());
}

class CreatorRelationMigration : public CreatorRelationTriggers {
protected:
    // Links from before canonical identities: generic ids, written with the triggers off.
    void SetUp() override
    {
        CreatorRelationTriggers::SetUp();
        // The insert trigger would refuse identities such as 'dev:old-1', so the whole set is
        // removed before the old links are written.
        for (const CreatorRelationTable &relation : creatorRelationTables())
            for (const char *suffix : {"insert", "delete", "identity_guard"})
                db.run(QStringLiteral("DROP TRIGGER IF EXISTS sync_%1_%2").arg(relation.table, QString::fromUtf8(suffix)));
        db.run(QStringLiteral("INSERT INTO creator_devices(id, name, created_at, sync_id) VALUES (5, 'd5', 't', 'e')"));
        // The three links cover two old identities and an empty one. The last belongs to platform
        // 2, whose 130 character id gives a long identity that still fits the limit.
        db.run(QStringLiteral("INSERT INTO creator_platform_devices(platform_id, device_id, sync_id) VALUES "
                              "(1, 1, 'dev:old-1'), (1, 5, 'dev:old-2'), (2, 1, '')"));
        // Bound only after the links are written, and with no triggers in place, so each test
        // starts with an empty outbox.
        testing::bindSyncAccount(db.db());
    }

    // Puts a row for creator_platform_devices straight into the outbox. It always carries three
    // attempts and the error 'boom', so a test can tell a row that was kept as it was from one
    // that was reset.
    void queue(const QString &key, const QString &operation, const QString &state, const QString &changedAt)
    {
        db.run(QStringLiteral("INSERT INTO sync_outbox(entity_type, entity_key, operation, changed_at, created_at, "
                              "state, attempt_count, last_error) "
                              "VALUES ('creator_platform_devices', ?, ?, ?, ?, ?, 3, 'boom')"),
               {key, operation, changedAt, changedAt, state});
    }
};

TEST_F(CreatorRelationMigration, WithoutPreservationRequeuesEveryLinkUnderItsCanonicalIdentity)
{
    // This row is queued under the old identity and must be gone afterwards. Without preservation
    // the outbox is filled again with one upsert for each link.
    queue(QStringLiteral("dev:old-1"), QStringLiteral("upsert"), QStringLiteral("pending"), QStringLiteral("t1"));
    migrateCreatorRelationCanonicalIdentities(db.db());
    QStringList ids;
    for (const SqlRow &row : db.db().query(QStringLiteral("SELECT sync_id FROM creator_platform_devices ORDER BY rowid")))
        ids << row.text(QStringLiteral("sync_id"));
    const QString longPlatform = QStringLiteral("rel:pd:130:") + QString(130, QLatin1Char('y')) + QStringLiteral(":2:bb");
    // The rows are read in rowid order, so the list follows the order of the inserts: platform 1
    // with device 1, platform 1 with device 5, then platform 2 with device 1.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("rel:pd:1:a:2:bb"), QStringLiteral("rel:pd:1:a:1:e"), longPlatform}));
    EXPECT_EQ(outbox(), (QStringList{QStringLiteral("creator_platform_devices rel:pd:1:a:2:bb upsert pending"),
                                     QStringLiteral("creator_platform_devices rel:pd:1:a:1:e upsert pending"),
                                     QStringLiteral("creator_platform_devices ") + longPlatform
                                         + QStringLiteral(" upsert pending")}));
    // The canonical triggers are back afterwards.
    EXPECT_EQ(link(1, 3), QStringLiteral("creator_platform_devices parent sync_id canonical biçime uygun değil"));
}

TEST_F(CreatorRelationMigration, PreservationMovesQueuedRowsToTheCanonicalIdentity)
{
    queue(QStringLiteral("dev:old-1"), QStringLiteral("upsert"), QStringLiteral("pending"), QStringLiteral("t1"));
    const SqlValue keptUpsert = db.value(QStringLiteral("SELECT max(id) FROM sync_outbox"));
    // Two deletes wait for the same old identity, though its link still exists. Only the later one
    // survives, so its id is remembered for the check below.
    queue(QStringLiteral("dev:old-2"), QStringLiteral("delete"), QStringLiteral("failed"), QStringLiteral("t1"));
    queue(QStringLiteral("dev:old-2"), QStringLiteral("delete"), QStringLiteral("dead_letter"), QStringLiteral("t2"));
    const SqlValue keptDelete = db.value(QStringLiteral("SELECT max(id) FROM sync_outbox"));
    // No link has this identity, so the row has nothing to move to and is dropped.
    queue(QStringLiteral("dev:gone"), QStringLiteral("delete"), QStringLiteral("pending"), QStringLiteral("t3"));

    migrateCreatorRelationCanonicalIdentities(db.db(), {.preserveCanonicalOutbox = true});

    const auto rows = db.db().query(QStringLiteral(
        "SELECT id, entity_key, operation, state, attempt_count, last_error FROM sync_outbox ORDER BY id"));
    // Four rows were queued and three remain: the moved upsert, one of the two 'dev:old-2' rows,
    // and a new one for the link with the empty identity.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")), keptUpsert);
    EXPECT_EQ(rows[0].text(QStringLiteral("entity_key")), QStringLiteral("rel:pd:1:a:2:bb"));
    EXPECT_EQ(rows[0].integer(QStringLiteral("attempt_count")), 3); // only the key moved
    EXPECT_EQ(rows[1].value(QStringLiteral("id")), keptDelete);
    EXPECT_EQ(rows[1].text(QStringLiteral("entity_key")), QStringLiteral("rel:pd:1:a:1:e"));
    // The link exists, so sending a delete under its new identity would be wrong. The kept row
    // becomes a pending upsert, and its attempts and error are cleared so that it starts afresh.
    EXPECT_EQ(rows[1].text(QStringLiteral("operation")), QStringLiteral("upsert"));
    EXPECT_EQ(rows[1].text(QStringLiteral("state")), QStringLiteral("pending"));
    EXPECT_EQ(rows[1].integer(QStringLiteral("attempt_count")), 0);
    EXPECT_TRUE(rows[1].value(QStringLiteral("last_error")).isNull());
    // The link whose former identity was empty had nothing queued: a fresh upsert.
    EXPECT_TRUE(rows[2].text(QStringLiteral("entity_key")).startsWith(QStringLiteral("rel:pd:130:")));
    EXPECT_EQ(rows[2].text(QStringLiteral("operation")), QStringLiteral("upsert"));
}

TEST_F(CreatorRelationMigration, RefusesAParentWhoseSyncIdIsNotText)
{
    // A blob stays a blob in a TEXT column, even when its bytes are readable letters. Device 5 is
    // used by one of the old links, so the migration has to read this id and stops with an error.
    db.run(QStringLiteral("UPDATE creator_devices SET sync_id = X'6162' WHERE id = 5"));
    EXPECT_EQ(errorMessage([&] { migrateCreatorRelationCanonicalIdentities(db.db()); }),
              QStringLiteral("creator_platform_devices relation kimliği için parent sync_id çözülemedi."));
}

// Runs on a full database, without the fixture. It needs its own suite name because GoogleTest
// does not let TEST and TEST_F share one.
TEST(CreatorRelationTriggersOnOpen, ReopeningRestoresTheCanonicalSetsOverAGenericUpdateTrigger)
{
    testing::SchemaTestDatabase full;
    // An update trigger is not part of the canonical set, so opening the database again has to
    // remove it.
    full.db().execute(QStringLiteral("CREATE TRIGGER sync_creator_device_ideas_update AFTER UPDATE ON "
                                     "creator_device_ideas BEGIN SELECT 1; END"));
    full.reopen();
    for (const CreatorRelationTable &relation : creatorRelationTables()) {
        SCOPED_TRACE(relation.table.toStdString());
        QStringList triggers;
        for (const SqlRow &row : full.db().query(
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY name"),
                 {relation.table}))
            triggers << row.text(QStringLiteral("name"));
        const QString prefix = QStringLiteral("sync_") + relation.table;
        // The names come back in alphabetical order, and the whole list is compared. An extra
        // trigger on a link table therefore fails the test just as a missing one does.
        EXPECT_EQ(triggers, (QStringList{prefix + QStringLiteral("_delete"), prefix + QStringLiteral("_identity_guard"),
                                         prefix + QStringLiteral("_insert")}));
    }
}

} // namespace
} // namespace orvel
