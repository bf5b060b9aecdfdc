#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_migrations.h"
#include "core/platform/app_runtime.h"
#include "core/platform/in_memory_secure_storage.h"
#include "services/diagnostics/local_diagnostics.h"
#include "sync/failures/file_sync_diagnostic_recorder.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/secure_sync_session_store.h"

#include "core/database/schema/schema_fixture.h"
#include "scoped_environment_variable.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The mode of everything under `folder` (the folder too), by its path below it; links not followed.
std::map<QString, mode_t> modesUnder(const QString &folder)
{
    std::map<QString, mode_t> modes;
    const auto note = [&](const QString &path) {
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        modes[QDir(folder).relativeFilePath(path)] = status.st_mode;
    };
    note(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        note(entries.next());
    return modes;
}

// The process's file-creation mask of the usual desktop (022) for the test: a new file is then
// open to everyone unless its writer makes it otherwise.
class UsualCreationMask {
public:
    UsualCreationMask() : _previous(::umask(022)) {}
    ~UsualCreationMask() { ::umask(_previous); }

private:
    mode_t _previous;
};

// Everything the program writes in its data folder is the user's alone: files 0600, folders
// 0700. Driven through each writer: the database opened over an older file (its upgrade takes
// the pre-migration copy), its journal files and lease, a backup, a restore from it (its safety
// copy), the error log rotated once with a log an earlier version left readable, the sync
// diagnostics file and the sync session's lock file.
TEST(DataFolder, EveryFileTheProgramWritesIsTheUsersAlone)
{
    const UsualCreationMask mask;
    QTemporaryDir data;
    // As a folder an earlier version or the user made: open to others.
    ASSERT_EQ(::chmod(QFile::encodeName(data.path()).constData(), 0755), 0);
    const testing::ScopedEnvironmentVariable dataFolder("ORVEL_DATA_DIR", data.path().toLocal8Bit());
    testing::writeSchemaFixture(data.filePath(u"orvel.sqlite"_s), 90);
    ASSERT_TRUE(QDir().mkdir(data.filePath(u"diagnostics"_s)));
    QFile olderLog(data.filePath(u"diagnostics/orvel-errors.log"_s));
    ASSERT_TRUE(olderLog.open(QIODevice::WriteOnly));
    olderLog.write("[2026-01-01T00:00:00.000Z] database-bootstrap\nan older entry\n\n\n");
    olderLog.close();

    AppDatabase database(DatabaseMigrations::schema());
    database.exclusive([](SqlConnection &db) {
        db.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'x')"_s);
    });
    const QString backup = data.filePath(u"orvel-backup-2026-01-01_10-00-00-000.sqlite"_s);
    database.createConsistentBackup(backup);
    const auto observation = std::make_shared<DatabaseRestoreObservation>();
    database.restoreFromBackup(backup, observation);
    database.exclusive([](SqlConnection &db) { db.execute(u"DELETE FROM app_settings WHERE key = 'test.marker'"_s); });

    LocalDiagnostics log(AppRuntime::supportDirectory);
    log.record(u"platform-dispatcher"_s, QString(1 << 20, u'x'));
    log.record(u"platform-dispatcher"_s, u"after the rotation"_s);
    FileSyncDiagnosticRecorder(AppRuntime::supportDirectory).record(
        SyncFailurePresentation::fromError(SyncConnectionException()));
    InMemorySecureStorage keyring;
    PlatformSecureSyncValueStore values(keyring);
    const Instant later = Instant::now().toUtc().addSeconds(3600);
    SecureSyncSessionStore sessions(values, AppRuntime::supportDirectory);
    sessions.withExclusiveLock([&] { sessions.write({u"a"_s, u"d"_s, u"t"_s, later, u"r"_s, later.addSeconds(86400)}); });

    const std::map<QString, mode_t> modes = modesUnder(data.path());
    QStringList names;
    for (const auto &[name, mode] : modes) {
        SCOPED_TRACE(name.toStdString());
        names << name;
        EXPECT_TRUE(S_ISREG(mode) || S_ISDIR(mode)) << "no link or other kind of file";
        EXPECT_EQ(QString::number(mode & 07777, 8).toStdString(), S_ISDIR(mode) ? "700" : "600");
    }
    RecordProperty("files", names.join(u", "_s).toStdString());
    // Each writer's file is among them.
    for (const QString &expected :
         {u"."_s, u"orvel.sqlite"_s, u"orvel.sqlite-wal"_s, u"orvel.sqlite-shm"_s, u"orvel.sqlite.restore-lease"_s,
          QFileInfo(backup).fileName(), u"diagnostics/orvel-errors.log"_s, u"diagnostics/orvel-errors.log.previous"_s,
          u"sync-diagnostics.jsonl"_s, u"orvel.sync.session.v1.lock"_s})
        EXPECT_TRUE(names.contains(expected)) << expected.toStdString() << " in " << names.join(u", "_s).toStdString();
    EXPECT_EQ(names.filter(QRegularExpression(u"^backups/orvel-pre-migration-v90-to-v\\d+-.*\\.sqlite$"_s)).size(), 1)
        << names.join(u", "_s).toStdString();
    EXPECT_EQ(names.filter(QRegularExpression(u"^backups/orvel-pre-restore-.*\\.sqlite$"_s)).size(), 1)
        << names.join(u", "_s).toStdString();
}

} // namespace
} // namespace orvel
