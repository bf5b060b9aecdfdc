/*
 * Exercises copying a live database to a backup file, the safety copy taken before a schema
 * upgrade, and the moving and deleting of a database together with its side files. The fixture
 * pairs a data directory with a database handle; its tests write rows, trigger a copy and read the
 * result back through a separate connection. The failure tests set up a fault or a bad row first,
 * then compare bytes, row counts or directory listings with what must have survived. The remaining
 * tests call the naming and file functions directly, without a handle.
 */
#include "core/database/handle/app_database.h"
#include "core/database/files/backup_names.h"
#include "core/database/files/database_files.h"
#include "core/database/restore/restore_intent.h"
#include "core/platform/file_call_shim.h"
#include "core/platform/file_system_error.h"
#include "core/database/database_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::thrownMessage;

// A failed open is recorded as a test failure but does not stop the caller, which then gets an
// empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Creates the file or truncates an existing one. The ASSERT returns from this helper alone, so the
// calling test carries on after a failed open.
void touch(const QString &path, const QByteArray &content = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Sorted by name so that two listings compare directly. Hidden files are included so that a
// leftover whose name starts with a dot shows up too; a missing directory gives an empty list.
QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class DatabaseBackupTest : public ::testing::Test {
protected:
    void addItems(int count)
    {
        database.exclusive([&](SqlConnection &db) {
            SqlTransaction transaction(db);
            // Titles continue from the current row count: with 3 rows stored, addItems(2) adds
            // "item 3" and "item 4". The count is read inside the transaction that inserts.
            const qint64 start = schemaRowCount(db, u"items"_s);
            for (int i = 0; i < count; ++i)
                db.insert(u"items"_s, {{u"title"_s, QStringLiteral("item %1").arg(start + i)}});
            transaction.commit();
        });
    }
    // Opens a backup on its own connection: its integrity and its row count.
    static std::pair<QString, qint64> inspect(const QString &path)
    {
        SqlConnection db = SqlConnection::open(path, SqlOpenMode::readOnly);
        return {db.query(u"PRAGMA integrity_check"_s).front().text(u"integrity_check"_s),
                schemaRowCount(db, u"items"_s)};
    }

    // Must stay declared before the database: members are built in this order and destroyed in
    // reverse, so the directory exists for the handle's whole life.
    DataDirectory dir;
    AppDatabase database{testing::itemsSchema()};
};

TEST_F(DatabaseBackupTest, TwoBackupsToOneTargetLeaveOneVerifiedFile)
{
    // A directory of its own, so that the listing at the end shows just what the backups left
    // there and none of the live database's files.
    QDir(dir.path()).mkpath(u"export"_s);
    const QString target = dir.filePath(u"export/orvel-backup.sqlite"_s);
    addItems(3);
    database.createConsistentBackup(target);
    EXPECT_EQ(inspect(target), std::make_pair(u"ok"_s, qint64(3)));
    addItems(2);
    database.createConsistentBackup(target);
    EXPECT_EQ(inspect(target), std::make_pair(u"ok"_s, qint64(5)));
    // The temporary copies go with their lease files.
    EXPECT_EQ(entriesOf(dir.filePath(u"export"_s)), QStringList{u"orvel-backup.sqlite"_s});
}

// The live database's own files too: a backup moved over its WAL or its lease would
// tear it apart while reporting success.
TEST_F(DatabaseBackupTest, TargetNamingTheLiveDatabaseOrOneOfItsFilesIsRefused)
{
    addItems(1);
    const QStringList before = entriesOf(dir.path());
    const QByteArray bytes = fileBytes(dir.databasePath());
    // The handle is still open, so the row just committed may be in the WAL and not yet in the
    // main file. Both are compared afterwards.
    const QByteArray wal = fileBytes(dir.databasePath() + u"-wal"_s);
    // Besides the plain path, the list spells it in another letter case and with a ".." step, and
    // names side files, so comparing path strings as given would not be enough to refuse them all.
    for (const QString &target :
         {dir.databasePath(), dir.filePath(u"ORVEL.SQLITE"_s), dir.filePath(u"export/../orvel.sqlite"_s),
          dir.filePath(u"orvel.sqlite-wal"_s), dir.filePath(u"ORVEL.SQLITE-SHM"_s),
          dir.filePath(u"orvel.sqlite-journal"_s), dir.filePath(u"orvel.sqlite.restore-lease"_s),
          dir.filePath(u"orvel.sqlite.restore-intent.json"_s)}) {
        SCOPED_TRACE(qPrintable(target));
        EXPECT_EQ(thrownMessage<StateError>([&] { database.createConsistentBackup(target); }),
                  u"Yedek dosyası aktif veritabanının üzerine yazılamaz."_s);
    }
    EXPECT_EQ(entriesOf(dir.path()), before);
    EXPECT_EQ(fileBytes(dir.databasePath()), bytes);
    EXPECT_EQ(fileBytes(dir.databasePath() + u"-wal"_s), wal);
    // The refusals must leave the handle usable: one row from before and one from now make 2.
    addItems(1);
    EXPECT_EQ(database.read([](SqlConnection &db) { return schemaRowCount(db, u"items"_s); }), 2);
}

// If the path were pasted into a quoted SQL string, the apostrophe in "it's" would end the string
// early and the rest would be read as SQL. Bound as a value, it is just an odd file name.
TEST_F(DatabaseBackupTest, TargetPathWithQuotesIsBoundNotPasted)
{
    QDir(dir.path()).mkpath(u"it's"_s);
    const QString target = dir.filePath(u"it's/a'; DROP TABLE items; --.sqlite"_s);
    addItems(2);
    database.createConsistentBackup(target);
    EXPECT_EQ(inspect(target), std::make_pair(u"ok"_s, qint64(2)));
}

TEST_F(DatabaseBackupTest, FailedVerificationKeepsTheEarlierBackup)
{
    const QString target = dir.filePath(u"backup.sqlite"_s);
    addItems(1);
    database.createConsistentBackup(target);
    const QByteArray earlier = fileBytes(target);
    // A row whose reference dangles passes the live integrity check but not the
    // foreign key check of the copy.
    database.exclusive([](SqlConnection &db) {
        db.execute(u"PRAGMA foreign_keys = OFF"_s);
        db.execute(u"INSERT INTO notes (id, item_id) VALUES (1, 999)"_s);
        db.execute(u"PRAGMA foreign_keys = ON"_s);
    });
    EXPECT_EQ(thrownMessage<StateError>([&] { database.createConsistentBackup(target); }),
              u"SQLite yedeğinde foreign key tutarsızlığı bulundu."_s);
    // Identical bytes show that the new copy is checked before it takes the target's place; a
    // check after the replacement would already have lost the good backup.
    EXPECT_EQ(fileBytes(target), earlier);
    for (const QString &name : entriesOf(dir.path()))
        EXPECT_FALSE(name.contains(u".tmp-"_s)) << qPrintable(name);
}

TEST_F(DatabaseBackupTest, OlderFileGetsAPreMigrationCopyBeforeItsUpgrade)
{
    testing::writeItemsFile(dir.databasePath(), 1, 4);
    DatabaseSchema schema = testing::itemsSchema(2);
    // The upgrade deletes the rows before it throws, so finding 4 rows and version 1 afterwards
    // proves that its changes were rolled back, not merely that it stopped early.
    schema.onUpgrade = [](SqlConnection &db, int, int) {
        db.execute(u"DELETE FROM items"_s);
        throw StateError(u"upgrade failed"_s);
    };
    AppDatabase upgrading(schema);
    // Asking for the path is what opens the file and runs the upgrade. The second attempt starts
    // from version 1 again and so makes a second copy.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(thrownMessage<StateError>([&] { upgrading.databaseFilePath(); }), u"upgrade failed"_s);
    {
        SqlConnection db = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
        EXPECT_EQ(db.userVersion(), 1);
        EXPECT_EQ(schemaRowCount(db, u"items"_s), 4);
    }
    // Each attempt left its own copy; a later one never replaces an earlier one.
    const QStringList copies = QDir(dir.filePath(u"backups"_s)).entryList({u"*.sqlite"_s}, QDir::Files);
    ASSERT_EQ(copies.size(), 2);
    // The last time field is milliseconds padded to six digits, hence the fixed 000. The optional
    // number at the end covers two attempts that fall in the same millisecond.
    const QRegularExpression name(u"^orvel-pre-migration-v1-to-v2-\\d{8}-\\d{6}-000\\d{3}(-\\d+)?\\.sqlite$"_s);
    for (const QString &copy : copies) {
        SCOPED_TRACE(qPrintable(copy));
        EXPECT_TRUE(name.match(copy).hasMatch());
        SqlConnection db = SqlConnection::open(dir.filePath(u"backups/"_s + copy), SqlOpenMode::readOnly);
        EXPECT_EQ(db.userVersion(), 1);
        EXPECT_EQ(schemaRowCount(db, u"items"_s), 4);
    }
}

// A copy that could not be written whole (the disk full, its check failing) is no safety
// copy: it must not lie in backups/ beside the real ones.
TEST_F(DatabaseBackupTest, AFailedPreMigrationCopyLeavesNothingInBackups)
{
    // The faults hit two different stages: one after the copy has been written, the other when it
    // is opened for its check. Each is armed just before the opening that should meet it.
    const std::pair<const char *, std::function<void()>> failures[] = {
        {"the copy fails once written",
         [] { FaultPoints::arm(u"safety-copy.after-vacuum"_s, FaultAction::throwError); }},
        {"the copy's check cannot open it", [] { SqlFaults::failNext(SqlCall::open, 1, u"pre-migration"_s); }},
    };
    for (const auto &[name, arm] : failures) {
        SCOPED_TRACE(name);
        testing::writeItemsFile(dir.databasePath(), 1, 4);
        arm();
        AppDatabase upgrading(testing::itemsSchema(2));
        EXPECT_ANY_THROW(upgrading.databaseFilePath());
        // Holds whether backups/ is empty or was not created at all.
        EXPECT_EQ(entriesOf(dir.filePath(u"backups"_s)), QStringList());
        SqlConnection db = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
        EXPECT_EQ(db.userVersion(), 1);
        EXPECT_EQ(schemaRowCount(db, u"items"_s), 4);
        // Closed before the files are deleted, so that no connection is left on them when the next
        // case writes a fresh version 1 file at the same path.
        db.close();
        deleteDatabaseFiles(dir.databasePath());
    }
}

// The copy belongs to an upgrade, not to opening as such: with no upgrade to run, not even the
// backups directory may appear.
TEST_F(DatabaseBackupTest, FileAtTheCurrentVersionGetsNoCopy)
{
    testing::writeItemsFile(dir.databasePath(), 1, 1);
    database.databaseFilePath();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"backups"_s)));
}

TEST_F(DatabaseBackupTest, SafetyCopyNameThatIsTakenGetsASuffix)
{
    // Take every name the next two seconds could produce.
    QDir(dir.path()).mkpath(u"backups"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Three stamps of 1000 names each, 3000 files, so the call below still meets a taken name if
    // the clock moves on while they are written.
    for (int second = 0; second < 3; ++second) {
        const QString stamp = now.addSecs(second).toString(u"yyyyMMdd-HHmmss"_s);
        // Padded to six digits, as in the real names: 7 becomes 000007.
        for (int micro = 0; micro < 1000; ++micro)
            touch(dir.filePath(QStringLiteral("backups/orvel-pre-restore-%1-%2.sqlite")
                                   .arg(stamp)
                                   .arg(micro, 6, 10, QLatin1Char('0'))),
                  "earlier copy");
    }
    // The first alternative to a taken name ends in -2. The function picks a free name and leaves
    // creating the file to its caller, which the last check confirms.
    const QString path = persistentSafetyBackupPath(dir.databasePath(), u"pre-restore"_s);
    EXPECT_TRUE(QRegularExpression(u"/backups/orvel-pre-restore-\\d{8}-\\d{6}-000\\d{3}-2\\.sqlite$"_s)
                    .match(path)
                    .hasMatch())
        << qPrintable(path);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(BackupNames, VacuumIntoNeedsSqlite3_27)
{
    // Major and minor decide: 4.0 passes although its minor is below 27, 3.26.99 fails whatever
    // its patch, and 3.27.x passes because the patch need not be a number. A missing or
    // non-numeric part before that counts as unsupported.
    const std::pair<const char *, bool> cases[] = {
        {"3.45.1", true}, {"4.0", true},     {"3.27", true},   {"3.27.0", true}, {"3.27.x", true},
        {"3.26.99", false}, {"3.26.0", false}, {"3", false},   {"", false},      {"x.30", false},
    };
    for (const auto &[version, expected] : cases)
        EXPECT_EQ(supportsVacuumInto(QString::fromLatin1(version)), expected) << version;
}

TEST(BackupNames, SuggestedNameUsesLocalTimeWithMilliseconds)
{
    const QString name = orvelBackupFileName();
    EXPECT_TRUE(QRegularExpression(u"^orvel-backup-\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.sqlite$"_s)
                    .match(name)
                    .hasMatch())
        << qPrintable(name);
    // Yesterday is accepted as well, because midnight may pass between making the name and reading
    // the date here.
    EXPECT_TRUE(name.startsWith(u"orvel-backup-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s))
                || name.startsWith(u"orvel-backup-"_s + QDate::currentDate().addDays(-1).toString(u"yyyy-MM-dd"_s)));
}

// When rename(2) fails (here as across file systems), nothing may copy the file and
// delete its source instead: the move fails and every file keeps its name.
TEST(DatabaseFiles, FailedRenameIsAFailureNotACopy)
{
    if (!testing::kFileCallShimAvailable)
        GTEST_SKIP() << "no rename shim on this platform";
    DataDirectory dir;
    const QString from = dir.filePath(u"a.sqlite"_s);
    const QString to = dir.filePath(u"b.sqlite"_s);
    touch(from, "main");
    touch(from + u"-wal"_s, "wal");
    {
        // The fault lasts for this block and hits the -wal file alone. If the main file was
        // already moved by then, it must be put back, or the database would be split between two
        // names.
        testing::RenameFailure failure(u"a.sqlite-wal"_s);
        EXPECT_THROW(moveDatabaseFiles(from, to), FileSystemError);
    }
    EXPECT_EQ(fileBytes(from), QByteArray("main"));
    EXPECT_EQ(fileBytes(from + u"-wal"_s), QByteArray("wal"));
    EXPECT_FALSE(hasDatabaseFiles(to));

    const RestoreIntent intent(dir.databasePath(), u"orvel-pre-restore-1.sqlite"_s, QString(64, u'a'),
                               u"1"_s, 4242, QString());
    {
        // The final name ends in .json with no dot after it, so this pattern matches a longer,
        // temporary name: the failure comes when the finished text is to be renamed into place.
        testing::RenameFailure failure(u".restore-intent.json."_s);
        EXPECT_THROW(intent.write(), FileSystemError);
    }
    EXPECT_FALSE(QFileInfo::exists(RestoreIntent::filePath(dir.databasePath())));
}

TEST(DatabaseFiles, MoveCarriesTheWholeFamilyAndReplacesTheTarget)
{
    DataDirectory dir;
    const QString from = dir.filePath(u"a.sqlite"_s);
    const QString to = dir.filePath(u"b.sqlite"_s);
    touch(from, "main");
    touch(from + u"-wal"_s, "wal");
    // The target has a main file but no WAL, so the move must both overwrite one file and bring a
    // new one.
    touch(to, "old main");
    moveDatabaseFiles(from, to);
    EXPECT_FALSE(hasDatabaseFiles(from));
    EXPECT_EQ(fileBytes(to), QByteArray("main"));
    EXPECT_EQ(fileBytes(to + u"-wal"_s), QByteArray("wal"));
    deleteDatabaseFiles(to);
    EXPECT_FALSE(hasDatabaseFiles(to));
}

} // namespace
} // namespace orvel
