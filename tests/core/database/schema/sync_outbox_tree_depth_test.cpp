#include "schema_fixture.h"
#include "schema_test_database.h"

#include "core/database/handle/app_database.h"
#include "core/database/database_test_support.h"
#include "core/database/schema/sync_outbox_tree_depth.h"

#include <functional>

namespace orvel {
namespace {

using namespace Qt::StringLiterals;
using testing::SchemaTestDatabase;

// The outbox rows whose kept depth is not what the walk up their tree says now, one a line:
// every queued upsert of a tree table carries its depth, every other row 0.
std::string staleDepths(SqlConnection &db)
{
    QString expected = u"CASE"_s;
    for (const QString &table : syncTreeTables())
        expected += u" WHEN operation = 'upsert' AND entity_type = '%1' THEN %2"_s.arg(
            table, syncTreeDepthSql(table, u"sync_outbox.entity_key"_s));
    expected += u" ELSE 0 END"_s;
    QStringList stale;
    for (const SqlRow &row : db.query(u"SELECT entity_type, entity_key, operation, tree_depth, "_s + expected
                                      + u" AS walked FROM sync_outbox WHERE tree_depth IS NOT ("_s + expected
                                      + u')'))
        stale << u"%1/%2 %3: kept %4, walked %5"_s.arg(row.text(u"entity_type"_s), row.text(u"entity_key"_s),
                                                        row.text(u"operation"_s),
                                                        QString::number(row.integer(u"tree_depth"_s)),
                                                        QString::number(row.integer(u"walked"_s)));
    return stale.join(u'\n').toStdString();
}

qint64 insertTask(SqlConnection &db, const SqlValue &parent = {}, const SqlValue &id = {})
{
    db.execute(u"INSERT INTO tasks (id, title, created_at, updated_at, parent_id) "
               u"VALUES (?, 'Görev', '2024-05-01T10:00:00', '2024-05-01T10:00:00', ?)"_s,
               {id, parent});
    return db.lastInsertRowId();
}

qint64 depthOf(SqlConnection &db, qint64 task)
{
    return db.query(u"SELECT tree_depth FROM sync_outbox WHERE entity_type = 'tasks' AND operation = 'upsert' "
                    u"AND entity_key = (SELECT sync_id FROM tasks WHERE id = ?)"_s,
                    {task})
        .front()
        .integer(u"tree_depth"_s);
}

// Each edit changes where rows hang while the queued rows below them stay as they were
// queued: only the triggers can have given those their new depth.
TEST(SyncOutboxTreeDepth, KeptDepthsFollowEveryEditOfATree)
{
    SchemaTestDatabase database;
    database.bindAccount();
    SqlConnection &db = database.db();
    // 1 ← 2 ← 3 ← 4, and 5 ← 6 beside it; 7 waits for a parent that does not exist yet.
    insertTask(db);
    for (qint64 parent = 1; parent < 4; ++parent)
        insertTask(db, parent);
    insertTask(db);
    insertTask(db, 5);
    insertTask(db, 100);
    ASSERT_EQ(depthOf(db, 4), 3);

    struct Edit {
        const char *what;
        QString sql;
        std::vector<std::pair<qint64, qint64>> depths; // task, kept depth after the edit
    };
    const std::vector<Edit> edits = {
        {"a subtree moves under a deeper row", u"UPDATE tasks SET parent_id = 6 WHERE id = 2"_s, {{2, 2}, {3, 3}, {4, 4}}},
        {"it becomes a root", u"UPDATE tasks SET parent_id = NULL WHERE id = 2"_s, {{2, 0}, {3, 1}, {4, 2}}},
        {"a cycle closes", u"UPDATE tasks SET parent_id = 4 WHERE id = 2"_s, {{2, 2}, {3, 2}, {4, 2}}},
        {"the cycle opens again", u"UPDATE tasks SET parent_id = 1 WHERE id = 2"_s, {{2, 1}, {3, 2}, {4, 3}}},
        {"a middle row is deleted", u"DELETE FROM tasks WHERE id = 3"_s, {{4, 0}}},
        {"a row whose upsert is in flight is deleted",
         u"UPDATE sync_outbox SET state = 'in_flight' WHERE entity_key = (SELECT sync_id FROM tasks WHERE id = 2); "
         u"DELETE FROM tasks WHERE id = 2"_s,
         {}},
        {"the missing parent arrives",
         u"INSERT INTO tasks (id, title, created_at, updated_at, parent_id) "
         u"VALUES (100, 'Üst', '2024-05-01T10:00:00', '2024-05-01T10:00:00', 6)"_s,
         {{7, 3}}},
        {"a parent changes its id", u"UPDATE tasks SET id = 200 WHERE id = 5"_s, {{6, 0}, {100, 1}, {7, 2}}},
        {"only the title changes", u"UPDATE tasks SET title = 'Yeni' WHERE id = 6"_s, {{6, 0}, {7, 2}}},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        db.executeScript(edit.sql);
        EXPECT_EQ(staleDepths(db), "");
        for (const auto &[task, depth] : edit.depths)
            EXPECT_EQ(depthOf(db, task), depth) << task;
    }

    // A queued row that changes entity or operation gets the depth of what it now is.
    const QString child = db.query(u"SELECT sync_id FROM tasks WHERE id = 7"_s).front().text(u"sync_id"_s);
    db.execute(u"UPDATE sync_outbox SET operation = 'delete' WHERE entity_key = ?"_s, {child});
    EXPECT_EQ(staleDepths(db), "");
    db.execute(u"UPDATE sync_outbox SET operation = 'upsert' WHERE entity_key = ?"_s, {child});
    db.execute(u"UPDATE sync_outbox SET entity_type = 'tags' WHERE entity_type = 'tasks' AND entity_key = ?"_s,
               {child});
    EXPECT_EQ(staleDepths(db), "");
}

// A file of the version before keeps its queue: the climb gives every queued tree row its
// depth, and the triggers keep it from then on.
TEST(SyncOutboxTreeDepth, AnOlderFileClimbsWithTheDepthsOfItsQueue)
{
    testing::DataDirectory dir;
    testing::writeSchemaFixture(dir.databasePath(), 90);
    {
        SqlConnection older = SqlConnection::open(dir.databasePath());
        older.execute(u"UPDATE sync_metadata SET account_id = 'account-1' WHERE id = 1"_s);
        older.execute(u"UPDATE tasks SET title = title || '.' WHERE id IN (3, 4)"_s);
        older.execute(u"UPDATE categories SET name = name || '.'"_s);
        older.close();
    }
    AppDatabase database(DatabaseMigrations::schema());
    database.exclusive([](SqlConnection &db) {
        ASSERT_EQ(db.userVersion(), DatabaseMigrations::currentVersion);
        EXPECT_EQ(db.query(u"SELECT group_concat(tree_depth) AS depths FROM (SELECT tree_depth FROM sync_outbox "
                           u"ORDER BY entity_type, tree_depth)"_s)
                      .front()
                      .text(u"depths"_s),
                  u"0,1,0,1"_s);
        db.execute(u"UPDATE tasks SET parent_id = 4 WHERE id = 1"_s);
        EXPECT_EQ(staleDepths(db), "");
        EXPECT_EQ(depthOf(db, 1), 2);
    });
    database.close();
}

} // namespace
} // namespace orvel
