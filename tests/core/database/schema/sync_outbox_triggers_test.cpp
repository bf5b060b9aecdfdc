/*
 * Runs the sync triggers through plain SQL on a schema database and reads what they leave in
 * sync_outbox. The fixture gives each test a database of its own, and binding an account is what
 * turns queueing on, so whether a test inserts its task before or after bindAccount decides
 * whether that insert is queued. The first tests cover identities, change detection and how a new
 * change meets rows already queued. Later ones put older or foreign trigger text in place and
 * check that a reopen or a direct repair brings the current triggers back without touching those
 * that are fine.
 */
#include "schema_test_database.h"

#include "core/database/schema/sync_outbox_triggers.h"

#include <QRegularExpression>

namespace orvel {
namespace {

using testing::SchemaTestDatabase;
using testing::schemaObjects;
using testing::schemaVersion;

// One fixed time for all the rows the fixture writes, so no assertion depends on the clock.
const QString kNow = QStringLiteral("2024-05-01T10:00:00");

class SyncOutboxTriggers : public ::testing::Test {
protected:
    // Without an argument sync_id is written as NULL, which leaves it to the insert trigger to
    // assign one. The returned id is the task's even when a trigger inserted into sync_outbox
    // meanwhile, because SQLite restores the last row id when a trigger program ends.
    qint64 insertTask(const SqlValue &syncId = {})
    {
        db().execute(QStringLiteral("INSERT INTO tasks (title, created_at, updated_at, sync_id) VALUES ('Yaz', ?, ?, ?)"),
                     {kNow, kNow, syncId});
        return db().lastInsertRowId();
    }
    // Reads the identity back from the table, since the trigger may have set it after the insert.
    // The task must still exist, as front() needs a row; tests that delete the task fetch its
    // identity first.
    QString syncIdOf(qint64 taskId)
    {
        return db().query(QStringLiteral("SELECT sync_id FROM tasks WHERE id = ?"), {taskId})
            .front()
            .text(QStringLiteral("sync_id"));
    }
    // Rows come in the order they were queued, which the tests that index into the result rely on.
    std::vector<SqlRow> outbox()
    {
        return db().query(QStringLiteral("SELECT entity_type, entity_key, operation, state, payload_json "
                                         "FROM sync_outbox ORDER BY id"));
    }
    // Writes straight into the outbox, past the triggers on tasks. This sets up states that a task
    // edit does not produce, and the key needs no matching task.
    void queue(const QString &key, const QString &state, const QString &operation = QStringLiteral("upsert"))
    {
        db().execute(QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, "
                                    "created_at, state) VALUES ('tasks', ?, ?, ?, ?, ?)"),
                     {key, operation, kNow, kNow, state});
    }
    SqlConnection &db() { return _database.db(); }

    SchemaTestDatabase _database;
};

TEST_F(SyncOutboxTriggers, UnboundProfileGetsIdentitiesAndQueuesNothing)
{
    const qint64 id = insertTask();
    const QString syncId = syncIdOf(id);
    // The pattern is anchored at both ends: the device id, a colon and exactly 32 lowercase hex
    // digits, with no table name between them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1:[0-9a-f]{32}$").arg(_database.deviceId()))
                    .match(syncId)
                    .hasMatch())
        << syncId.toStdString();
    db().execute(QStringLiteral("UPDATE tasks SET title = 'Oku' WHERE id = ?"), {id});
    db().execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {id});
    EXPECT_TRUE(outbox().empty());
}

TEST_F(SyncOutboxTriggers, BoundProfileKeepsOneRowPerEntity)
{
    _database.bindAccount();
    const qint64 id = insertTask();
    const QString syncId = syncIdOf(id);
    ASSERT_EQ(outbox().size(), 1u);
    // The whole row is compared. The trigger queues only which entity changed and how; the payload
    // stays an empty object and holds no title.
    EXPECT_EQ(outbox()[0],
              (SqlRow{{QStringLiteral("entity_type"), QStringLiteral("tasks")},
                      {QStringLiteral("entity_key"), syncId},
                      {QStringLiteral("operation"), QStringLiteral("upsert")},
                      {QStringLiteral("state"), QStringLiteral("pending")},
                      {QStringLiteral("payload_json"), QStringLiteral("{}")}}));

    // The second update returns the title to what it was at the insert. Each one differs from the
    // row just before it, so both count as changes, yet the pending row is replaced and the count
    // stays 1.
    db().execute(QStringLiteral("UPDATE tasks SET title = 'Oku' WHERE id = ?"), {id});
    db().execute(QStringLiteral("UPDATE tasks SET title = 'Yaz' WHERE id = ?"), {id});
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].text(QStringLiteral("operation")), QStringLiteral("upsert"));

    db().execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {id});
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].text(QStringLiteral("operation")), QStringLiteral("delete"));
    // The key must outlive the task: once the row is gone, the outbox holds the only identity this
    // delete can be sent under.
    EXPECT_EQ(outbox()[0].text(QStringLiteral("entity_key")), syncId);
}

TEST_F(SyncOutboxTriggers, OnlyRealChangesQueueAnUpsert)
{
    // Inserted before the account is bound, so the insert itself queues nothing.
    const qint64 id = insertTask();
    _database.bindAccount();
    struct Case {
        const char *update;
        bool queues;
    };
    // The cases run in this order on the same task. The last one needs the date set by the one
    // before it: run first, it would change NULL to NULL and queue nothing. A new sync_id alone is
    // not a change to send either.
    const Case cases[] = {
        {"UPDATE tasks SET title = title, status = status, planned_date = planned_date WHERE id = ?", false},
        {"UPDATE tasks SET sync_id = 'elsewhere:1' WHERE id = ?", false},
        {"UPDATE tasks SET planned_date = '2024-05-02' WHERE id = ?", true},  // NULL to a value
        {"UPDATE tasks SET planned_date = NULL WHERE id = ?", true},          // a value to NULL
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.update);
        // Emptied before each update, so the count below belongs to this case alone.
        db().execute(QStringLiteral("DELETE FROM sync_outbox"));
        db().execute(QString::fromLatin1(c.update), {id});
        EXPECT_EQ(outbox().size(), c.queues ? 1u : 0u);
    }
}

TEST_F(SyncOutboxTriggers, OnlyNullAndEmptyIdentitiesAreReplaced)
{
    const qint64 empty = insertTask(QStringLiteral(""));
    // Three spaces are neither NULL nor empty, so the insert trigger leaves them as they are.
    const qint64 blanks = insertTask(QStringLiteral("   "));
    const qint64 given = insertTask(QStringLiteral("other-device:abc"));
    EXPECT_TRUE(syncIdOf(empty).startsWith(_database.deviceId() + QLatin1Char(':')));
    EXPECT_EQ(syncIdOf(blanks), QStringLiteral("   "));
    EXPECT_EQ(syncIdOf(given), QStringLiteral("other-device:abc"));
}

TEST_F(SyncOutboxTriggers, AChangeSupersedesQueuedRowsExceptThoseInFlight)
{
    _database.bindAccount();
    const qint64 id = insertTask();
    const QString key = syncIdOf(id);
    // Removes the upsert queued by the insert, so that only the three states below meet the
    // update.
    db().execute(QStringLiteral("DELETE FROM sync_outbox"));
    queue(key, QStringLiteral("failed"));
    queue(key, QStringLiteral("dead_letter"));
    queue(key, QStringLiteral("in_flight"));

    db().execute(QStringLiteral("UPDATE tasks SET title = 'Oku' WHERE id = ?"), {id});
    const std::vector<SqlRow> rows = outbox();
    // Of three queued rows the failed and the dead_letter one go, the one in flight stays and a
    // pending one is added: 3 - 2 + 1 = 2. The row in flight was queued earlier, so it comes
    // first.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(QStringLiteral("state")), QStringLiteral("in_flight"));
    EXPECT_EQ(rows[1].text(QStringLiteral("state")), QStringLiteral("pending"));
}

TEST_F(SyncOutboxTriggers, InsertingAQueuedIdentityReplacesItsQueuedRow)
{
    // Unbound: the insert still clears what was queued for the identity.
    queue(QStringLiteral("device:back"), QStringLiteral("pending"), QStringLiteral("delete"));
    insertTask(QStringLiteral("device:back"));
    EXPECT_TRUE(outbox().empty());

    // Bound: an entity brought back with its identity turns the queued delete into an upsert.
    _database.bindAccount();
    queue(QStringLiteral("device:again"), QStringLiteral("pending"), QStringLiteral("delete"));
    insertTask(QStringLiteral("device:again"));
    // One row and not two: the upsert takes the place of the delete instead of queueing behind it.
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].text(QStringLiteral("operation")), QStringLiteral("upsert"));
}

// How an insert is met by the identity it carries and by whether an account is bound.
struct InsertedIdentityCase {
    const char *label;
    // Passed to insertTask as it is; a default SqlValue is written as NULL.
    SqlValue syncId;
    bool bound;
    // When false, the identity must start with this device's id instead.
    bool keepsItsIdentity;
    bool writtenAgain; // the trigger rewrote the row, so the table's update triggers ran for it
};

TEST_F(SyncOutboxTriggers, ARowThatArrivesWithItsIdentityWhileUnboundIsNotWrittenAgain)
{
    // The unbound cases come first because nothing in the loop unbinds the account again. The last
    // case is the subtle one: a bound row is written again although its identity stays the same.
    const InsertedIdentityCase cases[] = {
        {"restored or pulled", QStringLiteral("other-device:abc"), false, true, false},
        {"written here unbound", SqlValue(), false, false, true},
        {"empty identity unbound", QStringLiteral(""), false, false, true},
        {"written here bound", SqlValue(), true, false, true},
        {"brought back with its identity bound", QStringLiteral("other-device:def"), true, true, true},
    };
    // A temporary trigger records the id of each task that is updated. The loop only inserts, so
    // an id in this table can come only from an update made by the insert trigger.
    db().execute(QStringLiteral("CREATE TEMP TABLE rewritten_tasks (id INTEGER)"));
    db().execute(QStringLiteral("CREATE TEMP TRIGGER note_rewritten_task AFTER UPDATE ON main.tasks "
                                "BEGIN INSERT INTO rewritten_tasks (id) VALUES (NEW.id); END"));
    for (const InsertedIdentityCase &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.bound)
            _database.bindAccount();
        const qint64 id = insertTask(c.syncId);
        const QString syncId = syncIdOf(id);
        if (c.keepsItsIdentity)
            EXPECT_EQ(syncId, c.syncId.toText());
        else
            EXPECT_TRUE(syncId.startsWith(_database.deviceId() + QLatin1Char(':'))) << syncId.toStdString();
        // Exactly one rewrite is expected, so a trigger that updated the row twice would fail as
        // well.
        EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM rewritten_tasks WHERE id = ?"), {id}),
                  c.writtenAgain ? 1 : 0);
        EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE entity_key = ? "
                                                 "AND operation = 'upsert'"),
                                  {syncId}),
                  c.bound ? 1 : 0);
    }
}

TEST_F(SyncOutboxTriggers, AFileWithTheFormerInsertTriggersGetsTheCurrentOnesAndACurrentFileIsNotTouchedAtOpen)
{
    const std::vector<SqlRow> currentObjects = schemaObjects(db());
    const qint64 currentSchema = schemaVersion(db());
    // Equal objects alone would not show that no trigger was dropped and made again with the same
    // text, so the version is compared here.
    _database.reopen();
    EXPECT_EQ(schemaVersion(db()), currentSchema);

    // The insert triggers as they were before they learned to stand aside for rows that carry
    // their identity: the same program, run for every row.
    static const QRegularExpression condition(QStringLiteral("\\nWHEN NULLIF\\(NEW\\.sync_id, ''\\) IS NULL[^\\n]*\\nBEGIN"));
    // Picks the triggers named after their own table, such as sync_tags_insert on tags. Cutting
    // the WHEN line out of their stored text leaves the rest of the program as it is.
    const std::vector<SqlRow> triggers = db().query(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name = 'sync_' || tbl_name || '_insert'"));
    int replaced = 0;
    for (const SqlRow &trigger : triggers) {
        const QString sql = trigger.text(QStringLiteral("sql"));
        const QString formerSql = QString(sql).replace(condition, QStringLiteral(" BEGIN"));
        if (formerSql == sql)
            continue; // a creator relation's own insert trigger
        ++replaced;
        db().execute(QStringLiteral("DROP TRIGGER ") + trigger.text(QStringLiteral("name")));
        db().execute(formerSql);
    }
    // Guards the test itself: if the wording of the condition changed, the pattern would match
    // nothing and the reopen below would have nothing to repair.
    ASSERT_GT(replaced, 30);
    ASSERT_NE(schemaObjects(db()), currentObjects);

    _database.reopen();
    EXPECT_EQ(schemaObjects(db()), currentObjects);
    // The version is read again after the repair, since the drops and creates above have moved it
    // on from currentSchema. The next open must find nothing left to do.
    const qint64 repairedSchema = schemaVersion(db());
    _database.reopen();
    EXPECT_EQ(schemaVersion(db()), repairedSchema);
}

TEST_F(SyncOutboxTriggers, CascadedDeletesQueueTheirOwnDeletes)
{
    // Both rows are written while unbound, so the outbox holds nothing but what the delete causes.
    const qint64 task = insertTask();
    db().execute(QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                                "VALUES (?, '2024-05-01T08:00:00.000Z', '2024-05-01T09:00:00.000Z', 3600)"),
                 {task});
    _database.bindAccount();
    // The statement names only the task. The time entry goes with it through the cascade, and its
    // own delete trigger has to queue the second row.
    db().execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {task});
    EXPECT_EQ(_database.count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE operation = 'delete' "
                                             "AND entity_type IN ('tasks', 'time_entries')")),
              2);
}

TEST_F(SyncOutboxTriggers, TableWithOnlyAnIdentityNeverQueuesAnUpdate)
{
    // With sync_id as the only column there is no other column whose change could count as an
    // edit.
    db().execute(QStringLiteral("CREATE TABLE only_identity (sync_id TEXT)"));
    createSyncTriggers(db(), QStringLiteral("only_identity"));
    _database.bindAccount();
    db().execute(QStringLiteral("INSERT INTO only_identity (sync_id) VALUES ('a')"));
    db().execute(QStringLiteral("DELETE FROM sync_outbox"));
    // SQLite runs update triggers even when a value is set to itself, so an empty outbox means
    // that no trigger queued for it, not that the update was skipped.
    db().execute(QStringLiteral("UPDATE only_identity SET sync_id = sync_id"));
    EXPECT_TRUE(outbox().empty());
}

// Gives the stored text of a trigger, or a null string when there is none by that name.
QString triggerSql(SqlConnection &db, const QString &name)
{
    const std::vector<SqlRow> rows =
        db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {name});
    return rows.empty() ? QString() : rows.front().text(QStringLiteral("sql"));
}

TEST_F(SyncOutboxTriggers, StaleRepairReplacesTriggersThatWriteIntoAFormerOutbox)
{
    db().execute(QStringLiteral("DROP TRIGGER sync_tags_update"));
    // SQLite keeps the capitals in the stored trigger text, so the repair has to recognise the
    // former outbox in this spelling.
    db().execute(QStringLiteral("CREATE TABLE SYNC_OUTBOX_V3 (entity_key TEXT)"));
    db().execute(QStringLiteral("CREATE TRIGGER sync_tags_update AFTER UPDATE ON tags BEGIN "
                                "INSERT INTO SYNC_OUTBOX_V3 (entity_key) VALUES (NEW.sync_id); END"));
    const QString untouched = triggerSql(db(), QStringLiteral("sync_tasks_update"));

    repairStaleSyncOutboxTriggers(db());

    const QString repaired = triggerSql(db(), QStringLiteral("sync_tags_update"));
    EXPECT_FALSE(repaired.contains(QStringLiteral("SYNC_OUTBOX_V3"), Qt::CaseInsensitive));
    // Also proves that the trigger exists: the check above would pass on the null string of a
    // missing one.
    EXPECT_TRUE(repaired.contains(QStringLiteral("OLD.\"normalized_name\" IS NOT NEW.\"normalized_name\"")));
    EXPECT_EQ(triggerSql(db(), QStringLiteral("sync_tasks_update")), untouched);
}

TEST_F(SyncOutboxTriggers, OpenRecreatesTimeEntryTriggersOnlyWhenTheyMissNoteOrSource)
{
    // A column added since the triggers were made is not part of the change test...
    db().execute(QStringLiteral("ALTER TABLE time_entries ADD COLUMN extra TEXT"));
    _database.reopen();
    EXPECT_FALSE(triggerSql(db(), QStringLiteral("sync_time_entries_update")).contains(QStringLiteral("\"extra\"")));

    // ...until a trigger that lacks the note test is found at open.
    db().execute(QStringLiteral("DROP TRIGGER sync_time_entries_update"));
    // This trigger tests source but not note, and lacking one of the two is enough for it to be
    // replaced.
    db().execute(QStringLiteral("CREATE TRIGGER sync_time_entries_update AFTER UPDATE ON time_entries "
                                "WHEN OLD.\"source\" IS NOT NEW.\"source\" BEGIN SELECT 1; END"));
    _database.reopen();
    const QString sql = triggerSql(db(), QStringLiteral("sync_time_entries_update"));
    EXPECT_TRUE(sql.contains(QStringLiteral("OLD.\"note\" IS NOT NEW.\"note\"")));
    // The new trigger is built from the columns the table has now, so the added column joins the
    // change test.
    EXPECT_TRUE(sql.contains(QStringLiteral("\"extra\"")));
}

} // namespace
} // namespace orvel
