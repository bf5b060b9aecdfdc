#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/restore/restore_intent.h"
#include "core/database/schema/database_migrations.h"
#include "core/platform/file_call_shim.h"
#include "core/platform/file_lock.h"
#include "core/database/database_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <QRegularExpression>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::LeaseHolder;
using testing::thrownMessage;

QString marker(SqlConnection &db)
{
    const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s);
    return rows.empty() ? QString() : rows.front().text(u"value"_s);
}

void setMarker(AppDatabase &database, const QString &value)
{
    database.exclusive([&](SqlConnection &db) {
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('test.marker', ?)"_s, {value});
    });
}

QString deviceId(SqlConnection &db)
{
    return db.query(u"SELECT device_id FROM sync_metadata WHERE id = 1"_s).front().text(u"device_id"_s);
}

QStringList entries(const QString &directory, const QString &pattern)
{
    return QDir(directory).entryList({pattern}, QDir::Files | QDir::Hidden);
}

// What a restore leaves only while it runs: the incoming copy and the displaced file.
QStringList transientFiles(const QString &directory)
{
    // Lease files beside checked files stay, as every lease file does.
    QStringList files = QDir(directory).entryList(
        {u"orvel.sqlite.restore-*.tmp*"_s, u"orvel.sqlite.restore-*.previous*"_s}, QDir::Files | QDir::Hidden);
    files.removeIf([](const QString &name) { return name.endsWith(u".restore-lease"_s); });
    return files;
}

class DatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backup carries sync state that a restore must not take over.
        database.exclusive([](SqlConnection &db) {
            db.executeScript(uR"sql(
UPDATE sync_metadata SET account_id = 'account-1', server_cursor = 'cursor-9' WHERE id = 1;
INSERT INTO app_settings (key, value) VALUES ('orvel_cloud_sync_local_binding_account_id', 'account-1');
INSERT INTO app_settings (key, value) VALUES ('sync.deferred-delete.tasks', 'x');
INSERT INTO sync_outbox (entity_type, entity_key, operation, changed_at, created_at)
  VALUES ('tasks', 'k', 'upsert', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');
INSERT INTO local_sync_ack_receipts VALUES ('r', 'tasks', 'k', 'upsert',
  'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');
INSERT INTO sync_inbox_items VALUES (1, 's', 'tasks', 'k', 'delete', NULL, '2026-01-01T00:00:00Z', 'd', 'r');
INSERT INTO active_timer (id, target_type, target_id, started_at, last_observed_at)
  VALUES (1, 'category', 1, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');
)sql"_s);
        });
        setMarker(database, u"backup"_s);
        backupPath = dir.filePath(u"picked.sqlite"_s);
        database.createConsistentBackup(backupPath);
        backupDeviceId = database.exclusive([](SqlConnection &db) { return deviceId(db); });
        setMarker(database, u"live"_s);
    }

    QString liveMarker()
    {
        return database.exclusive([](SqlConnection &db) { return marker(db); });
    }

    // Closes the live database and keeps its files aside, for runs in fresh directories.
    QString keepClosedDatabase()
    {
        database.close();
        const QString kept = dir.filePath(u"fixture"_s);
        EXPECT_TRUE(QDir().mkpath(kept));
        for (const QString &file : {u"orvel.sqlite"_s, u"orvel.sqlite-wal"_s}) {
            if (QFile::exists(dir.filePath(file))) {
                EXPECT_TRUE(QFile::copy(dir.filePath(file), kept + u"/"_s + file));
            }
        }
        return kept;
    }

    // Puts the kept files into `run` and lets a second process restore the backup
    // there; it dies at exchange step `step`.
    void crashRestoreAt(const QString &kept, const DataDirectory &run, int step)
    {
        for (const QString &file : QDir(kept).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(kept + u"/"_s + file, run.filePath(file)));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ORVEL_DATA_DIR"_s, run.path());
        environment.insert(u"ORVEL_FAULT_POINTS"_s, u"restore.exchange.%1=exit"_s.arg(step));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(ORVEL_RESTORE_RUNNER_PATH), {backupPath});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), FaultPoints::exitCode) << step << child.readAllStandardError().toStdString();
    }

    DataDirectory dir;
    AppDatabase database{DatabaseMigrations::schema()};
    QString backupPath;
    QString backupDeviceId;
    std::shared_ptr<DatabaseRestoreObservation> observation = std::make_shared<DatabaseRestoreObservation>();
};

TEST_F(DatabaseRestoreTest, RestoredBackupIsReboundAsANewInstallation)
{
    database.restoreFromBackup(backupPath, observation);

    EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::restored);
    EXPECT_EQ(database.restoreGeneration(), 1);
    const auto receipt = observation->receipt();
    ASSERT_TRUE(receipt.has_value());
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(receipt->deviceId).hasMatch());
    EXPECT_NE(receipt->deviceId, backupDeviceId);
    EXPECT_EQ(receipt->accountId, std::nullopt);
    EXPECT_EQ(receipt->bindingAccountId, std::nullopt);
    EXPECT_EQ(receipt->generation, 1);

    database.read([&](SqlConnection &db) {
        EXPECT_EQ(marker(db), u"backup"_s);
        EXPECT_EQ(deviceId(db), receipt->deviceId);
        const auto meta = db.query(u"SELECT account_id, server_cursor FROM sync_metadata"_s).front();
        EXPECT_TRUE(meta.value(u"account_id"_s).isNull());
        EXPECT_TRUE(meta.value(u"server_cursor"_s).isNull());
        for (const QString &table : {u"sync_outbox"_s, u"local_sync_ack_receipts"_s, u"sync_inbox_items"_s,
                                     u"active_timer"_s})
            EXPECT_EQ(schemaRowCount(db, table), 0) << table.toStdString();
        EXPECT_EQ(schemaRowCount(db, u"app_settings WHERE key LIKE 'sync.%' OR key LIKE 'orvel_cloud_sync%'"_s), 0);
    });
    EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(dir.databasePath())));
    EXPECT_TRUE(transientFiles(dir.path()).isEmpty());

    // The safety copy holds the database as it was before the restore.
    const QStringList copies = entries(dir.filePath(u"backups"_s), u"orvel-pre-restore-*.sqlite"_s);
    ASSERT_EQ(copies.size(), 1);
    SqlConnection copy = SqlConnection::open(dir.filePath(u"backups/"_s + copies.front()), SqlOpenMode::readOnly);
    EXPECT_EQ(marker(copy), u"live"_s);
    copy.close();

    // The restore lease is gone once the restore committed: another process gets in.
    LeaseHolder other(dir.databasePath() + u".restore-lease"_s, "shared");
    other.stop();

    // Only an uncertain restore has anything for the recovery step to do.
    EXPECT_FALSE(database.recoverFailedRestore(observation));
    EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::restored);

    // An observation serves one restore only.
    EXPECT_EQ(thrownMessage<StateError>([&] { database.restoreFromBackup(backupPath, observation); }),
              u"Geri yükleme gözlemi yalnız bir kez kullanılabilir."_s);
}

TEST_F(DatabaseRestoreTest, RefusedBackupsChangeNothing)
{
    const auto writeBackup = [&](const QString &name, int version, const QString &dropTable) {
        const QString path = dir.filePath(name);
        QFile::copy(backupPath, path);
        SqlConnection db = SqlConnection::open(path);
        if (!dropTable.isEmpty())
            db.execute(u"DROP TABLE "_s + dropTable);
        db.setUserVersion(version);
        db.close();
        return path;
    };
    struct Case {
        QString path;
        QString message;
    };
    const std::vector<Case> cases = {
        {writeBackup(u"no-searches.sqlite"_s, 92, u"task_saved_searches"_s),
         u"Yedek dosyasında Orvel veritabanı tabloları eksik."_s},
        {writeBackup(u"version-0.sqlite"_s, 0, {}), u"Yedek dosyası geçerli bir Orvel şeması içermiyor."_s},
        {writeBackup(u"version-93.sqlite"_s, 93, {}),
         u"Yedek dosyası bu Orvel sürümünden daha yeni bir şema kullanıyor."_s},
        {dir.filePath(u"missing.sqlite"_s), u"Yedek dosyası bulunamadı."_s},
        {dir.databasePath().toUpper().replace(dir.path().toUpper(), dir.path()),
         u"Geri yüklenecek dosya aktif veritabanıyla aynı olamaz."_s},
    };
    for (const Case &c : cases) {
        const auto attempt = std::make_shared<DatabaseRestoreObservation>();
        EXPECT_EQ(thrownMessage<StateError>([&] { database.restoreFromBackup(c.path, attempt); }), c.message)
            << c.path.toStdString();
        EXPECT_EQ(attempt->outcome(), DatabaseRestoreOutcome::previousUnchanged);
    }
    EXPECT_EQ(liveMarker(), u"live"_s);
    EXPECT_EQ(database.restoreGeneration(), 0);
    EXPECT_TRUE(entries(dir.filePath(u"backups"_s), u"orvel-pre-restore-*"_s).isEmpty());
    EXPECT_TRUE(transientFiles(dir.path()).isEmpty());
}

TEST_F(DatabaseRestoreTest, FailureAtAnyExchangeStepRollsThePreviousDatabaseBack)
{
    for (int step : {1, 2, 3, 4, 5, 7, 9, 10, 11}) {
        const QString point = u"restore.exchange.%1"_s.arg(step);
        FaultPoints::arm(point, FaultAction::throwError);
        const auto attempt = std::make_shared<DatabaseRestoreObservation>();
        EXPECT_EQ(thrownMessage<StateError>([&] { database.restoreFromBackup(backupPath, attempt); }),
                  u"Fault point "_s + point);
        EXPECT_EQ(attempt->outcome(), DatabaseRestoreOutcome::previousRestored) << step;
        EXPECT_EQ(liveMarker(), u"live"_s) << step;
        database.read([&](SqlConnection &db) { EXPECT_EQ(marker(db), u"live"_s) << step; });
        EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(dir.databasePath()))) << step;
        EXPECT_TRUE(transientFiles(dir.path()).isEmpty()) << step;
    }
    EXPECT_EQ(database.restoreGeneration(), 0);
    // Every attempt kept its safety copy.
    EXPECT_EQ(entries(dir.filePath(u"backups"_s), u"orvel-pre-restore-*.sqlite"_s).size(), 9);
    database.restoreFromBackup(backupPath, observation);
    EXPECT_EQ(liveMarker(), u"backup"_s);
}

// The previous file went back in place but could not be reopened: the restore ends
// uncertain, and the recovery step later puts the safety copy back and opens it.
TEST_F(DatabaseRestoreTest, UncertainRestoreIsRecoveredFromItsSafetyCopy)
{
    FaultPoints::arm(u"restore.exchange.4"_s, FaultAction::throwError);
    // The checks of the incoming copy open three paths that contain the live one (the copy,
    // the schema's reference and the copy's copy); the next such open is the reopening of the
    // previous file.
    SqlFaults::failNext(SqlCall::open, 1, dir.databasePath(), 3);
    EXPECT_THROW(database.restoreFromBackup(backupPath, observation), OrvelError);
    ASSERT_EQ(observation->outcome(), DatabaseRestoreOutcome::uncertain);
    EXPECT_TRUE(QFile::exists(RestoreIntent::filePath(dir.databasePath())));

    EXPECT_TRUE(database.recoverFailedRestore(observation));
    EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::previousRestored);
    EXPECT_EQ(liveMarker(), u"live"_s);
    EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(dir.databasePath())));
    EXPECT_TRUE(transientFiles(dir.path()).isEmpty());
    EXPECT_EQ(database.restoreGeneration(), 0);
    // Done once: a second call has nothing left to recover.
    EXPECT_FALSE(database.recoverFailedRestore(observation));
}

TEST_F(DatabaseRestoreTest, LeaseHeldElsewhereLeavesThePreviousDatabaseVerifiedAndOpen)
{
    {
        LeaseHolder other(dir.databasePath() + u".restore-lease"_s, "shared");
        EXPECT_THROW(database.restoreFromBackup(backupPath, observation), StateError);
        // Nothing was moved, so the untouched file is verified and reopened.
        EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::previousRestored);
        EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(dir.databasePath())));
        EXPECT_EQ(liveMarker(), u"live"_s);
    }
    EXPECT_EQ(database.restoreGeneration(), 0);
    database.restoreFromBackup(backupPath, std::make_shared<DatabaseRestoreObservation>());
    EXPECT_EQ(liveMarker(), u"backup"_s);
}

TEST_F(DatabaseRestoreTest, IntentOfThisProcessBlocksOpeningUntilRecovered)
{
    // A failed move-back leaves the restore uncertain; simulated by an intent file of
    // this process that a fresh handle meets at opening.
    database.close();
    const RestoreIntent intent(dir.databasePath(), u"orvel-pre-restore-1.sqlite"_s, QString(64, u'a'),
                               u"1"_s, QCoreApplication::applicationPid(), RestoreIntent::processToken());
    intent.write();
    AppDatabase fresh{DatabaseMigrations::schema()};
    EXPECT_EQ(thrownMessage<StateError>([&] { fresh.databaseFilePath(); }),
              u"Geri yükleme bu uygulama oturumunda tamamlanmadı; açık kurtarma adımını kullanın veya "
              u"uygulamayı yeniden başlatın."_s);
    EXPECT_FALSE(fresh.recoverFailedRestore(observation));
}

TEST_F(DatabaseRestoreTest, LeftoverDisplacedFileReplacesAMissingDatabaseAtOpening)
{
    database.close();
    ASSERT_TRUE(QFile::rename(dir.databasePath(), dir.databasePath() + u".restore-17.previous"_s));
    QFile::remove(dir.databasePath() + u"-wal"_s);
    QFile::remove(dir.databasePath() + u"-shm"_s);
    AppDatabase next{DatabaseMigrations::schema()};
    EXPECT_EQ(next.exclusive([](SqlConnection &db) { return marker(db); }), u"live"_s);
    EXPECT_TRUE(transientFiles(dir.path()).isEmpty());
    next.close();
}

// A second process runs the restore and dies at one step of the exchange; the next
// opening must find the old or the new database, whole.
TEST_F(DatabaseRestoreTest, CrashDuringTheExchangeRecoversOneWholeDatabaseAtNextOpening)
{
    const QString kept = keepClosedDatabase();
    for (int step : {1, 2, 3, 4, 5, 7, 9, 10, 11}) {
        DataDirectory run;
        ASSERT_NO_FATAL_FAILURE(crashRestoreAt(kept, run, step));

        AppDatabase next{DatabaseMigrations::schema()};
        const QString found = next.exclusive([](SqlConnection &db) { return marker(db); });
        // Up to the retirement of the intent the safety copy comes back; after it the
        // verified restored file stays.
        EXPECT_EQ(found, step < 11 ? u"live"_s : u"backup"_s) << step;
        EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(run.databasePath()))) << step;
        // Once the intent was written, what stood at the path when the safety copy came
        // back is kept aside; after step 4's crash nothing stood there.
        const bool setAside = step > 1 && step != 4 && step < 11;
        EXPECT_EQ(entries(run.path(), u"orvel.sqlite.recovery-*.unverified"_s).size(), setAside ? 1 : 0) << step;
        next.read([&](SqlConnection &db) { EXPECT_EQ(marker(db), found) << step; });
        next.close();
    }
}

// A power cut may take the WAL frames that were never synced. Once the intent is gone
// nothing brings the safety copy back, so the re-binding must be in the file itself.
TEST_F(DatabaseRestoreTest, CommittedRestoreHoldsItsReBindingWithoutTheWal)
{
    const QString kept = keepClosedDatabase();
    DataDirectory run;
    ASSERT_NO_FATAL_FAILURE(crashRestoreAt(kept, run, 11)); // right after the intent went
    QFile::remove(run.databasePath() + u"-wal"_s);
    QFile::remove(run.databasePath() + u"-shm"_s);

    AppDatabase next{DatabaseMigrations::schema()};
    next.exclusive([&](SqlConnection &db) {
        EXPECT_EQ(marker(db), u"backup"_s);
        EXPECT_NE(deviceId(db), backupDeviceId);
        EXPECT_TRUE(db.query(u"SELECT account_id FROM sync_metadata"_s).front().value(u"account_id"_s).isNull());
        EXPECT_EQ(schemaRowCount(db, u"sync_outbox"_s), 0);
    });
    next.close();
}

struct DamagedSafetyCopyCase {
    int crashStep;
    bool previousDamaged;
};

// The safety copy fails its digest after a crash; the database the restore replaced
// is still beside it (in place, or moved aside), and is what the next start opens.
TEST_F(DatabaseRestoreTest, DamagedSafetyCopyFallsBackToThePreviousDatabase)
{
    const QString kept = keepClosedDatabase();
    const DamagedSafetyCopyCase cases[] = {
        {2, false}, // the previous database still at its path
        {4, false}, // moved aside, nothing at the path
        {5, false}, // moved aside, the restored file at the path
        {5, true},  // nothing to trust: the opening fails and every file stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.crashStep);
        SCOPED_TRACE(c.previousDamaged);
        DataDirectory run;
        ASSERT_NO_FATAL_FAILURE(crashRestoreAt(kept, run, c.crashStep));
        const QStringList copies = entries(run.filePath(u"backups"_s), u"orvel-pre-restore-*.sqlite"_s);
        ASSERT_EQ(copies.size(), 1);
        QFile copy(run.filePath(u"backups/"_s + copies.front()));
        ASSERT_TRUE(copy.open(QIODevice::Append));
        copy.write("damage");
        copy.close();
        if (c.previousDamaged) {
            const QStringList previous = entries(run.path(), u"orvel.sqlite.restore-*.previous"_s);
            ASSERT_EQ(previous.size(), 1);
            QFile file(run.filePath(previous.front()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }

        AppDatabase next{DatabaseMigrations::schema()};
        if (c.previousDamaged) {
            EXPECT_EQ(thrownMessage<StateError>([&] { next.databaseFilePath(); }),
                      u"Geri yükleme güvenlik yedeği doğrulanamadı."_s);
            EXPECT_TRUE(QFile::exists(RestoreIntent::filePath(run.databasePath())));
            EXPECT_EQ(entries(run.path(), u"orvel.sqlite.restore-*.previous"_s).size(), 1);
            continue;
        }
        EXPECT_EQ(next.exclusive([](SqlConnection &db) { return marker(db); }), u"live"_s);
        EXPECT_FALSE(QFile::exists(RestoreIntent::filePath(run.databasePath())));
        // The restored file that stood at the path is kept aside, not deleted.
        EXPECT_EQ(entries(run.path(), u"orvel.sqlite.recovery-*.unverified"_s).size(), c.crashStep == 5 ? 1 : 0);
        next.close();
    }
}

TEST_F(DatabaseRestoreTest, SafetyCopyIsSyncedByTheRestoreItself)
{
    if (!testing::kFileCallShimAvailable)
        GTEST_SKIP() << "no fsync recorder on this platform";
    testing::SyncRecorder syncs;
    database.restoreFromBackup(backupPath, observation);
    const QStringList copies = entries(dir.filePath(u"backups"_s), u"orvel-pre-restore-*.sqlite"_s);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(syncs.syncedFiles().contains(QFileInfo(dir.filePath(u"backups/"_s + copies.front())).canonicalFilePath()))
        << syncs.syncedFiles().join(u", "_s).toStdString();
}

// A leftover displaced file is kept only until a verified database stands at the path;
// after that every start would check that database in full again.
TEST_F(DatabaseRestoreTest, LeftoverDisplacedFilesGoOnceTheDatabaseVerifies)
{
    database.close();
    for (const QString &name : {u"orvel.sqlite.restore-17.previous"_s, u"orvel.sqlite.restore-18.previous"_s}) {
        ASSERT_TRUE(QFile::copy(backupPath, dir.filePath(name)));
        ASSERT_TRUE(QFile::copy(backupPath, dir.filePath(name + u"-wal"_s)));
    }
    {
        AppDatabase next{DatabaseMigrations::schema()};
        EXPECT_EQ(next.exclusive([](SqlConnection &db) { return marker(db); }), u"live"_s);
        next.close();
    }
    EXPECT_TRUE(transientFiles(dir.path()).isEmpty()) << transientFiles(dir.path()).join(u", "_s).toStdString();

    // An unverified database keeps them: they may be all that is left.
    ASSERT_TRUE(QFile::copy(backupPath, dir.filePath(u"orvel.sqlite.restore-19.previous"_s)));
    {
        QFile live(dir.databasePath());
        ASSERT_TRUE(live.open(QIODevice::WriteOnly));
        live.write("not a database");
    }
    QFile::remove(dir.databasePath() + u"-wal"_s);
    AppDatabase damaged{DatabaseMigrations::schema()};
    EXPECT_THROW(damaged.databaseFilePath(), StateError);
    EXPECT_EQ(transientFiles(dir.path()).join(u", "_s), u"orvel.sqlite.restore-19.previous"_s);
}

// Without the restore lease (its publication failed), the reopening of the previous
// database must hold the shared lease: its maintenance writes, and another process
// could be starting a restore.
TEST(DatabaseRestoreRollback, ReopeningAfterAFailedPublicationHoldsTheSharedLease)
{
    DataDirectory dir;
    const QString leasePath = dir.databasePath() + u".restore-lease"_s;
    std::atomic<int> openingsWithoutLease{0};
    DatabaseSchema schema = DatabaseMigrations::schema();
    schema.onOpen = [&, maintain = schema.onOpen](SqlConnection &db) {
        FileLock probe = FileLock::open(leasePath);
        try {
            probe.lock(FileLockMode::exclusive); // only possible while nobody holds the lease
            ++openingsWithoutLease;
        } catch (const StateError &) {
        }
        probe.close();
        maintain(db);
    };
    AppDatabase database(schema);
    const QString backup = dir.filePath(u"picked.sqlite"_s);
    database.createConsistentBackup(backup);

    FaultPoints::arm(u"restore.exchange.1"_s, FaultAction::throwError);
    const auto observation = std::make_shared<DatabaseRestoreObservation>();
    EXPECT_THROW(database.restoreFromBackup(backup, observation), StateError);
    EXPECT_EQ(observation->outcome(), DatabaseRestoreOutcome::previousRestored);
    EXPECT_EQ(openingsWithoutLease, 0);
}

} // namespace
} // namespace orvel
