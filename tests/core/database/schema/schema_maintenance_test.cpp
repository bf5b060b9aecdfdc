/*
 * Checks when SQLite free space is worth reclaiming, and what the maintenance pass at open leaves
 * behind. The first test feeds plain numbers to the deciding function. The others prepare a real
 * file, reopen it and read the result. The pass depends on the row in local_schema_maintenance: a
 * test that wants it to run first ages or deletes that row, because a row at version 92 holds it
 * back. The check of the receipts table needs no such step and runs on an ordinary reopen.
 */
#include "schema_test_database.h"

#include "core/database/schema/schema_maintenance.h"
#include "core/database/sqlite/sql_faults.h"

namespace orvel {
namespace {

using testing::SchemaTestDatabase;

struct CompactionCase {
    qint64 pageSize;
    qint64 pageCount;
    qint64 freePages;
    bool compacts;
};

// Free bytes are pageSize * freePages, and both limits are inclusive. 4096 * 8192 is exactly 32
// MiB and 8192 is a quarter of 32768, so that row compacts; one more page in the file or one fewer
// free page tips it. With 65536-byte pages 512 free pages are enough, which shows that the limit
// counts bytes, not pages.
const CompactionCase kCompactionCases[] = {
    {4096, 25600, 10240, true},  // 40 MiB free of 100 MiB
    {4096, 51200, 10240, false}, // a fifth of the file
    {4096, 8192, 7680, false},   // 30 MiB free
    {4096, 32768, 8192, true},   // exactly 32 MiB and exactly a quarter
    {4096, 32769, 8192, false},  // just under a quarter
    {4096, 32768, 8191, false},  // just under 32 MiB
    {65536, 2048, 512, true},
    {4096, 0, 0, false},         // a new file has no free pages
};

TEST(SchemaMaintenance, CompactsOnlyFromThirtyTwoMebibytesAndAQuarterFree)
{
    for (const CompactionCase &c : kCompactionCases) {
        SCOPED_TRACE(std::to_string(c.pageSize) + " " + std::to_string(c.pageCount) + " " + std::to_string(c.freePages));
        EXPECT_EQ(freeSpaceWarrantsCompaction(c.pageSize, c.pageCount, c.freePages), c.compacts);
    }
}

qint64 freePages(SchemaTestDatabase &database) { return database.count(QStringLiteral("PRAGMA freelist_count")); }

// Leaves about 40 MiB of free pages in a file of about the same size.
void freeFortyMebibytes(SchemaTestDatabase &database)
{
    database.db().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS scratch (data BLOB)"));
    for (int i = 0; i < 40; ++i)
        database.db().execute(QStringLiteral("INSERT INTO scratch (data) VALUES (zeroblob(1048576))"));
    // Deleting moves the blobs' pages to the freelist; the file keeps its size until a VACUUM.
    database.db().execute(QStringLiteral("DELETE FROM scratch"));
}

TEST(SchemaMaintenance, FullPassRunsOncePerSchemaVersionAndCompactsLargeFreeSpace)
{
    SchemaTestDatabase database;
    freeFortyMebibytes(database);
    // The freelist is counted in pages, so it is multiplied by the page size. Below this amount
    // the later checks would prove nothing, hence ASSERT.
    ASSERT_GE(freePages(database) * database.count(QStringLiteral("PRAGMA page_size")), 40 * 1048576);

    database.reopen(); // the marker says 92: no compaction
    EXPECT_GT(freePages(database), 0);

    // Version 90 makes the pass due again, and the old date lets the check below tell a fresh
    // stamp from one left in place.
    database.db().execute(QStringLiteral("UPDATE local_schema_maintenance SET schema_version = 90, "
                                         "completed_at = '2000-01-01T00:00:00.000Z'"));
    database.reopen();
    EXPECT_EQ(freePages(database), 0);
    const SqlRow marker = database.db().query(QStringLiteral("SELECT * FROM local_schema_maintenance")).front();
    EXPECT_EQ(marker.integer(QStringLiteral("schema_version")), 92);
    EXPECT_NE(marker.text(QStringLiteral("completed_at")), QStringLiteral("2000-01-01T00:00:00.000Z"));
    EXPECT_TRUE(marker.text(QStringLiteral("completed_at")).endsWith(QLatin1Char('Z')));
}

TEST(SchemaMaintenance, FailingVacuumStillCompletesThePass)
{
    SchemaTestDatabase database;
    freeFortyMebibytes(database);
    database.db().execute(QStringLiteral("DELETE FROM local_schema_maintenance"));
    // Armed after the setup, so that the VACUUM run by the reopen is the one that fails.
    SqlFaults::failNext(SqlCall::step, 1, QStringLiteral("VACUUM"));
    EXPECT_NO_THROW(database.reopen());
    SqlFaults::clear();
    // Free pages that remain prove the VACUUM did fail, while the marker still moves to 92. A
    // failed compaction is therefore not retried at each open.
    EXPECT_GT(freePages(database), 0);
    EXPECT_EQ(database.count(QStringLiteral("SELECT schema_version FROM local_schema_maintenance WHERE id = 1")), 92);
}

TEST(SchemaMaintenance, FullPassRemovesOutboxRowsOfTablesThatNeverTravel)
{
    SchemaTestDatabase database;
    const QString queue = QStringLiteral("INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, "
                                         "created_at) VALUES (?, 'k', 'upsert', 'a', 'a')");
    // Only tasks is expected to stay in the queue; the other three types are to be removed.
    for (const char *type : {"daily_records", "focus_sessions", "routine_platforms", "tasks"})
        database.db().execute(queue, {QString::fromLatin1(type)});
    // The trigger body does nothing, since only its presence after the pass is checked.
    database.db().execute(QStringLiteral("CREATE TRIGGER sync_daily_records_insert AFTER INSERT ON daily_records "
                                         "BEGIN SELECT 1; END"));
    database.db().execute(QStringLiteral("DELETE FROM local_schema_maintenance"));
    database.reopen();
    EXPECT_EQ(database.db().query(QStringLiteral("SELECT entity_type FROM sync_outbox")),
              (std::vector<SqlRow>{{{QStringLiteral("entity_type"), QStringLiteral("tasks")}}}));
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sync_daily_records_insert'")), 0);
}

TEST(SchemaMaintenance, ReceiptsOfAnotherShapeAreDroppedAtOpen)
{
    SchemaTestDatabase database;
    // This adds an eighth column to a table whose current shape has seven.
    database.db().execute(QStringLiteral("ALTER TABLE local_sync_ack_receipts ADD COLUMN extra TEXT"));
    database.db().execute(QStringLiteral("INSERT INTO local_sync_ack_receipts VALUES ('r', 'tasks', 'k', 'upsert', "
                                         "printf('%064d', 0), 'a', 'a', 'x')"));
    database.reopen();
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('local_sync_ack_receipts')")), 7);
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM local_sync_ack_receipts")), 0);

    // The right shape keeps its rows.
    database.db().execute(QStringLiteral("INSERT INTO local_sync_ack_receipts VALUES ('r', 'tasks', 'k', 'upsert', "
                                         "printf('%064d', 0), 'a', 'a')"));
    database.reopen();
    EXPECT_EQ(database.count(QStringLiteral("SELECT COUNT(*) FROM local_sync_ack_receipts")), 1);
}

} // namespace
} // namespace orvel
