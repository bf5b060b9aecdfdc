/*
 * Opens database files of older and newer schema versions through AppDatabase and checks what
 * becomes of them. A test writes a fixture into its DataDirectory, and the first read then opens
 * the file and climbs to version 92, or throws. Results are read inside that callback, or after
 * close() through a raw connection that runs no upgrade. The failure cases check that a refused or
 * broken climb leaves the file as it was, and the last test sends older files through the restore
 * path.
 */
#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/database/database_test_support.h"
#include "core/utils/time_zone_test_support.h"
#include "schema_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::schemaShape;
using testing::SchemaShape;
using testing::sorted;
using testing::writeSchemaFixture;

// Both the shape test and the row test walk this list. 3, 12, 23 and 47 lie below the UTC rewrite
// at 63 and the other four above it, so both readings of stored times are covered.
constexpr int kFixtureVersions[] = {3, 12, 23, 47, 66, 80, 88, 90};

SqlValue scalar(SqlConnection &db, const QString &sql)
{
    const auto rows = db.query(sql);
    // A missing row becomes a visible text, because front() on an empty result would be undefined.
    // It also stays distinct from a row that holds NULL.
    return rows.empty() ? SqlValue(u"<no row>"_s) : rows.front().entries().front().second;
}

SchemaShape newFileShape()
{
    DataDirectory dir;
    AppDatabase database(DatabaseMigrations::schema());
    SchemaShape shape;
    // The shape is copied out of the callback, so it can still be used once the database is closed
    // and its directory is gone.
    database.read([&](SqlConnection &db) { shape = schemaShape(db); });
    database.close();
    return shape;
}

QStringList preMigrationCopies(const DataDirectory &dir, int version)
{
    // The version stands between "v" and "-to", so a search for 3 does not also find a copy of
    // version 23. The result holds bare file names, and a missing backups directory gives an empty
    // list.
    return QDir(dir.filePath(u"backups"_s))
        .entryList({u"orvel-pre-migration-v%1-to-v92-*.sqlite"_s.arg(version)}, QDir::Files);
}

class SchemaUpgradeFixture : public ::testing::TestWithParam<int> {};

// Every older file reaches the schema of a new file, by name: the same tables with
// the same columns, the same views and triggers, and at least the same indexes.
TEST_P(SchemaUpgradeFixture, OpensAtCurrentVersionShapedLikeANewFileAndKeepsACopyOfTheOldOne)
{
    // Built once for the whole parameter run, and before this test creates its own DataDirectory,
    // so the two directories do not exist at the same time.
    static const SchemaShape expected = newFileShape();
    const int version = GetParam();
    DataDirectory dir;
    writeSchemaFixture(dir.databasePath(), version);

    AppDatabase database(DatabaseMigrations::schema());
    SchemaShape upgraded;
    database.read([&](SqlConnection &db) {
        EXPECT_EQ(db.userVersion(), 92);
        // integrity_check answers with the single row "ok" when it finds no damage, so reading the
        // first value is enough. foreign_key_check returns one row per violation and must be
        // empty.
        EXPECT_EQ(scalar(db, u"PRAGMA integrity_check"_s), SqlValue(u"ok"_s));
        EXPECT_TRUE(db.query(u"PRAGMA foreign_key_check"_s).empty());
        upgraded = schemaShape(db);
    });
    database.close();

    // The table names are compared as sets first, because the loop below walks only the expected
    // tables and would miss an extra one in the upgraded file.
    EXPECT_EQ(sorted(QSet<QString>(upgraded.columns.keyBegin(), upgraded.columns.keyEnd())),
              sorted(QSet<QString>(expected.columns.keyBegin(), expected.columns.keyEnd())));
    for (auto table = expected.columns.cbegin(); table != expected.columns.cend(); ++table)
        EXPECT_EQ(upgraded.columns.value(table.key()).join(u", "_s).toStdString(), table.value().join(u", "_s).toStdString())
            << table.key().toStdString();
    EXPECT_EQ(sorted(upgraded.views), sorted(expected.views));
    EXPECT_EQ(sorted(upgraded.triggers), sorted(expected.triggers));
    // The two differences look in opposite directions: this one finds indexes the climb failed to
    // create, the one below finds leftovers that a new file does not have.
    EXPECT_EQ(sorted(expected.indexes - upgraded.indexes), "");
    // A categories table made before sort orders keeps its first index.
    const QSet<QString> allowedExtras = {u"idx_categories_parent"_s};
    EXPECT_EQ(sorted(upgraded.indexes - expected.indexes - allowedExtras), "");

    const QStringList copies = preMigrationCopies(dir, version);
    // ASSERT rather than EXPECT, since front() below needs an element. A second copy would also
    // fail here.
    ASSERT_EQ(copies.size(), 1) << copies.join(u", "_s).toStdString();
    SqlConnection copy = SqlConnection::open(dir.filePath(u"backups/"_s + copies.front()), SqlOpenMode::readOnly);
    // The old version number and the fixture's own task title show that the copy was taken before
    // the climb changed anything.
    EXPECT_EQ(copy.userVersion(), version);
    EXPECT_EQ(scalar(copy, u"SELECT title FROM tasks WHERE id = 2"_s), SqlValue(u"Bitti"_s));
}

// The generator turns 3 into "v3", so a failing fixture version can be read from the test name.
// Names must be unique within the suite, which the distinct versions ensure.
INSTANTIATE_TEST_SUITE_P(OlderFiles, SchemaUpgradeFixture, ::testing::ValuesIn(kFixtureVersions),
                         [](const auto &info) { return "v" + std::to_string(info.param); });

// The rows an older user wrote survive the climb, reshaped by the versions they crossed.
TEST(SchemaUpgrade, RowsOfOlderFilesArriveReshaped)
{
    struct Expectation {
        int since; // the fixture versions that hold the row
        const char *sql;
        SqlValue value;
    };
    // The comparison is on exact text, so key order and spacing count. The seconds add up to 10: 3
    // for each platform, and the one left over goes to priority 1.
    const QString attributions =
        uR"([{"platformId":4,"name":"YouTube","priority":1,"seconds":4},)"
        uR"({"platformId":7,"name":"Instagram","priority":2,"seconds":3},)"
        uR"({"platformId":9,"name":"TikTok","priority":3,"seconds":3}])"_s;
    // A row is checked from its "since" version on: one marked 18 is skipped for fixtures 3 and 12
    // and first checked with 23. Some queries join columns with || because scalar() reads a single
    // value; a NULL in any part makes the whole text NULL, so a lost column fails as well.
    const std::vector<Expectation> expectations = {
        {1, "SELECT status FROM tasks WHERE id = 1", u"active"_s},
        {1, "SELECT completed_at IS NULL FROM tasks WHERE id = 3", 1},
        {1, "SELECT completed_at FROM tasks WHERE id = 2", u"2024-01-06T10:00:00"_s},
        {1, "SELECT count(*) FROM tasks WHERE sync_id IS NULL OR trim(sync_id) = ''", 0},
        {1, "SELECT value FROM app_settings WHERE key = 'theme'", u"dark"_s},
        {12, "SELECT category_id FROM tasks WHERE id = 4", 1},
        {12, "SELECT started_at || ' ' || category_id FROM routine_time_entries WHERE id = 1",
         u"2024-07-01T06:00:00.000Z 1"_s},
        {12, "SELECT started_at FROM category_time_entries WHERE id = 1", u"2024-03-11T10:00:00.000Z"_s},
        {12, "SELECT count(*) FROM routine_completion_tokens WHERE routine_id = 1 AND date = '2024-02-02'", 2},
        {12, "SELECT amount_minor FROM budget_entries WHERE id = 1", 12550},
        {12, "SELECT name || ' ' || sort_order FROM budget_categories", u"Market 1.0"_s},
        {12, "SELECT focus_minutes FROM daily_records WHERE date = '2024-01-06'", 25},
        {18, "SELECT platform_attributions FROM creator_time_entries WHERE id = 1", attributions},
        {18, "SELECT idea_title_snapshot || ' / ' || target_title_snapshot FROM creator_time_entries WHERE id = 1",
         u"Kamera incelemesi / Çekim"_s},
        // Queued without an account: the dormant queue was cleared.
        {23, "SELECT count(*) FROM sync_outbox", 0},
    };
    // Files from before the UTC rewrite hold local wall-clock text, written under Europe/Berlin;
    // the climb reads it in the zone it runs in, so under Istanbul (+03:00) the same text is an
    // earlier instant. Later files already hold the UTC text.
    constexpr int utcRewriteVersion = 63;
    struct LocalTimeExpectation {
        int since;
        const char *sql;
        const char16_t *utc;            // the instants as written
        const char16_t *readInIstanbul; // an older file upgraded under Istanbul
    };
    // The gap between the two readings follows Berlin's offset on that date. 08:30 UTC in January
    // was written as 09:30 (+01:00), and 09:30 read at +03:00 is 06:30 UTC, two hours earlier. In
    // April Berlin is at +02:00, so 08:00 UTC was written as 10:00 and reads as 07:00, one hour
    // earlier.
    const LocalTimeExpectation localTimeExpectations[] = {
        {1, "SELECT started_at || ' ' || ended_at FROM focus_sessions WHERE id = 1",
         u"2024-01-06T08:30:00.000Z 2024-01-06T08:55:00.000Z", u"2024-01-06T06:30:00.000Z 2024-01-06T06:55:00.000Z"},
        {12, "SELECT started_at || ' ' || category_id FROM time_entries WHERE id = 1", u"2024-03-10T08:00:00.000Z 1",
         u"2024-03-10T06:00:00.000Z 1"},
        {12, "SELECT target_type || ' ' || target_id || ' ' || started_at || ' ' || last_observed_at || ' ' || "
             "elapsed_seconds FROM active_timer",
         u"task 3 2024-03-12T07:00:00.000Z 2024-03-12T07:00:00.000Z 0",
         u"task 3 2024-03-12T05:00:00.000Z 2024-03-12T05:00:00.000Z 0"},
        {18, "SELECT started_at FROM creator_time_entries WHERE id = 1", u"2024-04-02T08:00:00.000Z",
         u"2024-04-02T07:00:00.000Z"},
    };
    for (const int version : kFixtureVersions) {
        // Each version gets a fresh directory, so no file or backup carries over from the previous
        // round.
        DataDirectory dir;
        writeSchemaFixture(dir.databasePath(), version);
        AppDatabase database(DatabaseMigrations::schema());
        database.read([&](SqlConnection &db) {
            for (const Expectation &expectation : expectations) {
                if (version < expectation.since)
                    continue;
                EXPECT_EQ(scalar(db, QString::fromUtf8(expectation.sql)), expectation.value)
                    << "v" << version << ": " << expectation.sql;
            }
            for (const LocalTimeExpectation &expectation : localTimeExpectations) {
                if (version < expectation.since)
                    continue;
                // Version 47 still goes through the rewrite, so its expected value depends on the
                // zone of the test run. Version 66 is already past it and must keep the stored
                // instant in either zone.
                const char16_t *expected =
                    version < utcRewriteVersion ? perZone(expectation.utc, expectation.readInIstanbul) : expectation.utc;
                EXPECT_EQ(scalar(db, QString::fromUtf8(expectation.sql)), SqlValue(QString::fromUtf16(expected)))
                    << "v" << version << ": " << expectation.sql;
            }
        });
        database.close();
    }
}

TEST(SchemaUpgrade, NewerFileIsRefusedUnchangedAndWithoutCopy)
{
    DataDirectory dir;
    {
        // A normal open creates a valid current file first, so the version number set below is the
        // only thing wrong with it.
        AppDatabase database(DatabaseMigrations::schema());
        database.read([](SqlConnection &) {});
        database.close();
    }
    {
        SqlConnection raw = SqlConnection::open(dir.databasePath());
        raw.setUserVersion(93);
        raw.close();
    }
    AppDatabase database(DatabaseMigrations::schema());
    try {
        database.read([](SqlConnection &) {});
        // FAIL returns from the test, so the checks on the file are reached only after the
        // expected error.
        FAIL() << "a newer file opened";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), u"can't change version from 93 to 92"_s);
    }
    database.close();
    SqlConnection raw = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
    EXPECT_EQ(raw.userVersion(), 93);
    // The refusal has to come before the pre-migration copy is made; otherwise a file would be
    // lying here.
    EXPECT_TRUE(QDir(dir.filePath(u"backups"_s)).entryList(QDir::Files).isEmpty());
}

// A file whose tables are ahead of its version stops at the first plain step that
// meets them; the whole climb rolls back and the next open walks it again.
TEST(SchemaUpgrade, FailingStepRollsTheWholeClimbBack)
{
    DataDirectory dir;
    writeSchemaFixture(dir.databasePath(), 3);
    QStringList masterBefore;
    {
        SqlConnection raw = SqlConnection::open(dir.databasePath());
        // A later step adds this same column, and SQLite refuses a duplicate column name, so the
        // climb fails after it has begun.
        raw.execute(u"ALTER TABLE routine_completions ADD COLUMN completion_count INTEGER NOT NULL DEFAULT 1"_s);
        // The snapshot is taken after the ALTER, so it includes the added column. Automatic
        // indexes have a NULL sql value, which is why it goes through debugText() instead of
        // text().
        for (const SqlRow &row : raw.query(u"SELECT type, name, sql FROM sqlite_master ORDER BY name"_s))
            masterBefore << row.text(u"name"_s) + u": "_s + row.value(u"sql"_s).debugText();
        raw.close();
    }
    // The second attempt must fail just like the first. If the first had left part of its work
    // behind, the next open would start from a different file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        AppDatabase database(DatabaseMigrations::schema());
        EXPECT_THROW(database.read([](SqlConnection &) {}), OrvelError);
        database.close();
    }
    SqlConnection raw = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
    EXPECT_EQ(raw.userVersion(), 3);
    QStringList masterAfter;
    for (const SqlRow &row : raw.query(u"SELECT type, name, sql FROM sqlite_master ORDER BY name"_s))
        masterAfter << row.text(u"name"_s) + u": "_s + row.value(u"sql"_s).debugText();
    EXPECT_EQ(masterAfter, masterBefore);
    // Titles and statuses are checked apart from the schema, because a step can rewrite rows
    // without changing sqlite_master.
    EXPECT_EQ(scalar(raw, u"SELECT group_concat(title || '=' || status, ', ') FROM tasks ORDER BY id"_s),
              SqlValue(u"Gelen kutusu=active, Bitti=completed, Yarım kaldı=active"_s));
}

// A backup from an older build is taken in and climbs to 92 like any older file;
// one from before the task organization tables lacks core tables and is refused.
TEST(SchemaUpgrade, OlderBackupsRestoreOnceTheyHoldTheCoreTables)
{
    DataDirectory dir;
    // The backups have their own names in the data directory, so the open below still creates a
    // new, current database and does not pick one of them up.
    const QString backup80 = dir.filePath(u"older-80.sqlite"_s);
    const QString backup47 = dir.filePath(u"older-47.sqlite"_s);
    writeSchemaFixture(backup80, 80);
    writeSchemaFixture(backup47, 47);
    AppDatabase database(DatabaseMigrations::schema());
    database.read([](SqlConnection &) {});

    try {
        // The refused restore comes first and the accepted one follows on the same AppDatabase,
        // which shows that a refusal leaves the object usable.
        database.restoreFromBackup(backup47, std::make_shared<DatabaseRestoreObservation>());
        FAIL() << "a backup without the core tables was restored";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), u"Yedek dosyasında Orvel veritabanı tabloları eksik."_s);
    }

    database.restoreFromBackup(backup80, std::make_shared<DatabaseRestoreObservation>());
    database.read([](SqlConnection &db) {
        EXPECT_EQ(db.userVersion(), 92);
        // The live database was created without this task, so finding it proves that the backup's
        // content replaced the new file. The query on the receipts table also shows that the climb
        // created that table.
        EXPECT_EQ(scalar(db, u"SELECT title FROM tasks WHERE id = 4"_s), SqlValue(u"Alt görev"_s));
        EXPECT_EQ(scalar(db, u"SELECT count(*) FROM local_sync_ack_receipts"_s), SqlValue(qint64(0)));
    });
    database.close();
}

} // namespace
} // namespace orvel
