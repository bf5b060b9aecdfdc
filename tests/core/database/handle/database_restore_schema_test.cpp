/*
 * Checks that a restore refuses a backup whose schema differs from the program's own, and accepts
 * files that its own schema versions produced. The fixture makes one good backup and then changes
 * a marker row in the live database, so the marker tells which of the two is in place. The refusal
 * test derives altered copies from that backup and compares file digests, outcome and leftover
 * files after each attempt. The acceptance test restores three files in turn through one handle,
 * so each restore starts from what the last one left.
 */
#include "core/database/handle/app_database.h"
#include "core/database/files/database_checks.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/database_test_support.h"
#include "core/database/schema/schema_fixture.h"

#include <QDir>
#include <QFile>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::thrownMessage;

const QString kRefusal = u"Yedek dosyasının şeması bu Orvel sürümünün şemasıyla eşleşmiyor."_s;

// The live files' bytes, so a refusal is seen to leave every one of them alone.
QStringList liveFileDigests(const DataDirectory &dir)
{
    QStringList digests;
    for (const QString &name : {u"orvel.sqlite"_s, u"orvel.sqlite-wal"_s}) {
        const QString path = dir.filePath(name);
        // A missing file gets the word "absent" instead of a digest, so a WAL that appears or
        // vanishes during a refusal also counts as a change.
        digests << name + u" "_s + (QFile::exists(path) ? fileSha256(path) : u"absent"_s);
    }
    return digests;
}

QStringList leftovers(const DataDirectory &dir)
{
    QStringList files = QDir(dir.path()).entryList({u"orvel.sqlite.restore-*"_s}, QDir::Files | QDir::Hidden);
    // Lease files beside checked copies match the pattern too, but they stay by design and are not
    // leftovers.
    files.removeIf([](const QString &name) { return name.endsWith(u".restore-lease"_s); });
    return files + QDir(dir.filePath(u"backups"_s)).entryList({u"orvel-pre-restore-*"_s}, QDir::Files);
}

class RestoreSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.exclusive([](SqlConnection &db) {
            db.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'backup')"_s);
        });
        goodBackup = dir.filePath(u"good.sqlite"_s);
        database.createConsistentBackup(goodBackup);
        database.exclusive([](SqlConnection &db) {
            db.execute(u"UPDATE app_settings SET value = 'live' WHERE key = 'test.marker'"_s);
            // TRUNCATE moves the WAL's frames into the main file and empties the WAL, so both
            // files have settled before a test takes their digests.
            db.query(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        });
    }

    // Works on a copy, so goodBackup stays intact for the next case. QFile::copy does not
    // overwrite, so each call within a test needs its own name. The connection is closed before
    // the path is returned, which leaves the file free for the restore.
    QString backupWith(const QString &name, const QString &script)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(goodBackup, path));
        SqlConnection db = SqlConnection::open(path);
        db.executeScript(script);
        db.close();
        return path;
    }

    // Declared before the handle so that it is destroyed after it: the directory outlives the open
    // database.
    DataDirectory dir;
    AppDatabase database{DatabaseMigrations::schema()};
    QString goodBackup;
};

// A trigger, view, index or column of the backup's own would run inside the program or change
// what its statements do; the file is refused before anything live is touched.
TEST_F(RestoreSchemaTest, ABackupWithObjectsOfItsOwnIsRefusedAndTheLiveFilesKeepTheirBytes)
{
    // The two "changed" cases keep the original trigger's name, so comparing object names alone
    // would let them through.
    const struct {
        const char *name;
        QString script;
    } cases[] = {
        {"extra trigger", u"CREATE TRIGGER tasks_wipe AFTER INSERT ON tasks BEGIN DELETE FROM tags; END;"_s},
        {"changed trigger", u"DROP TRIGGER tasks_recurrence_pair_insert;"
                            "CREATE TRIGGER tasks_recurrence_pair_insert BEFORE INSERT ON tasks BEGIN SELECT 1; END;"_s},
        {"changed sync trigger", u"DROP TRIGGER sync_tags_delete;"
                                 "CREATE TRIGGER sync_tags_delete AFTER DELETE ON tags BEGIN DELETE FROM tasks; END;"_s},
        {"extra view", u"CREATE VIEW every_task AS SELECT * FROM tasks;"_s},
        {"extra index", u"CREATE INDEX idx_tasks_title_only ON tasks(title);"_s},
        {"extra column", u"ALTER TABLE tasks ADD COLUMN shadow TEXT;"_s},
        {"extra table", u"CREATE TABLE stash (payload TEXT);"_s},
    };
    // Taken once, before the loop, so every case is held to the same starting bytes and small
    // changes cannot add up unnoticed.
    const QStringList before = liveFileDigests(dir);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString backup = backupWith(QString::fromLatin1(c.name).replace(u' ', u'-') + u".sqlite"_s, c.script);
        const auto observation = std::make_shared<DatabaseRestoreObservation>();
        EXPECT_EQ(thrownMessage<StateError>([&] { database.restoreFromBackup(backup, observation); }), kRefusal);
        EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::previousUnchanged);
        EXPECT_EQ(liveFileDigests(dir), before);
        // This also covers the safety copy in backups: a refusal has to come before one is made.
        EXPECT_EQ(leftovers(dir), QStringList());
    }
    EXPECT_EQ(database.restoreGeneration(), 0);
    EXPECT_EQ(database.read([](SqlConnection &db) {
        return db.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s).front().text(u"value"_s);
    }),
              u"live"_s);
}

// What this program and its older builds wrote is taken in: a fresh backup, one of a file
// that climbed from an older version, and an older file itself.
TEST_F(RestoreSchemaTest, TheProgramsOwnBackupsAreTakenIn)
{
    DataDirectory climbed;
    testing::writeSchemaFixture(climbed.databasePath(), 80);
    const QString climbedBackup = dir.filePath(u"climbed.sqlite"_s);
    {
        // Opening the version 80 fixture brings it up to the current schema, so the backup holds a
        // migrated file and not a freshly created one.
        AppDatabase older(DatabaseMigrations::schema());
        older.createConsistentBackup(climbedBackup);
        older.close();
    }
    const QString olderFile = dir.filePath(u"older-88.sqlite"_s);
    // No handle opens this file first, so the restore itself meets the version 88 schema.
    testing::writeSchemaFixture(olderFile, 88);

    for (const QString &backup : {goodBackup, climbedBackup, olderFile}) {
        SCOPED_TRACE(backup.toStdString());
        // Read anew on each pass because the handle is shared: the three restores take the count
        // from 0 to 1, 2 and 3.
        const qint64 generation = database.restoreGeneration();
        const auto observation = std::make_shared<DatabaseRestoreObservation>();
        database.restoreFromBackup(backup, observation);
        EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::restored);
        EXPECT_EQ(database.restoreGeneration(), generation + 1);
        // Only .tmp names are checked, since a successful restore keeps its safety copy in
        // backups.
        EXPECT_EQ(leftovers(dir).filter(u".tmp"_s), QStringList());
    }
}

} // namespace
} // namespace orvel
