/*
 * Changes a database's files on disk between two operations of an open handle and checks what the
 * next operation does. A table supplies each change together with the operations that follow it,
 * and one test runs the whole table twice, with the data directory reached directly and through a
 * link. Depending on the change, the handle must take its lease on the new file, refuse with a
 * fixed message, or work again once the file is back.
 */
#include "core/database/handle/app_database.h"
#include "core/platform/file_lock.h"
#include "core/database/database_test_support.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::thrownMessage;

const QString kFileReplaced = u"Veritabanı dosyası başka bir işlem tarafından değiştirildi."_s;
const QString kWalFilesLeft = u"Veritabanının günlük dosyaları (-wal, -shm) başka bir program tarafından silindi; "
                               u"başka bir işlemin yazdıklarını ezmemek için işlem yapılmadı. Uygulamayı yeniden "
                               u"başlatın."_s;

qint64 storedItemCount(AppDatabase &database)
{
    return database.read([](SqlConnection &db) { return schemaRowCount(db, u"items"_s); });
}

// The handle keeps the renamed file open while the path now leads to a different one. Equal
// content means that comparing bytes or sizes could not reveal the swap.
void replaceByACopy(const QString &path)
{
    ASSERT_TRUE(QFile::rename(path, path + u".moved"_s));
    ASSERT_TRUE(QFile::copy(path + u".moved"_s, path)); // the same content, another file
}

// The first function runs while no operation is in progress; the second makes the operations that
// must notice and holds the expectations.
struct BetweenOperationsCase {
    const char *name;
    std::function<void(const QString &databasePath)> change;
    std::function<void(AppDatabase &, const QString &databasePath)> nextOperations;
};

const BetweenOperationsCase kBetweenOperationsCases[] = {
    {"lease file removed",
     [](const QString &path) { ASSERT_TRUE(QFile::remove(path + u".restore-lease"_s)); },
     [](AppDatabase &database, const QString &path) {
         // Another process's restore would lock the new file at the path: the operation holds it.
         database.read([&](SqlConnection &) {
             // Tried from inside a read, while the operation holds its lease. Had the handle kept
             // only its lock on the removed file, this exclusive lock on the new one would
             // succeed.
             FileLock restoreLease = FileLock::open(path + u".restore-lease"_s);
             EXPECT_THROW(restoreLease.lock(FileLockMode::exclusive), StateError);
         });
     }},
    {"-wal replaced",
     [](const QString &path) { replaceByACopy(path + u"-wal"_s); },
     [](AppDatabase &database, const QString &) {
         EXPECT_EQ(thrownMessage<StateError>([&] { database.exclusive([](SqlConnection &) {}); }), kWalFilesLeft);
     }},
    {"-shm replaced",
     [](const QString &path) { replaceByACopy(path + u"-shm"_s); },
     [](AppDatabase &database, const QString &) {
         EXPECT_EQ(thrownMessage<StateError>([&] { storedItemCount(database); }), kWalFilesLeft);
     }},
    {"database moved away and back",
     [](const QString &path) { ASSERT_TRUE(QFile::rename(path, path + u".elsewhere"_s)); },
     [](AppDatabase &database, const QString &path) {
         // A missing file gets the same refusal as a replaced one, for writes and reads alike.
         // Renaming the original back makes it the same file again, and the handle reads its one
         // row without being reopened.
         EXPECT_EQ(thrownMessage<StateError>([&] { database.exclusive([](SqlConnection &) {}); }), kFileReplaced);
         EXPECT_EQ(thrownMessage<StateError>([&] { storedItemCount(database); }), kFileReplaced);
         ASSERT_TRUE(QFile::rename(path + u".elsewhere"_s, path));
         EXPECT_EQ(storedItemCount(database), 1);
     }},
};

// A change to the database's files between two operations is honoured by the very next one,
// both where the handle hears of changes through a watch on its directory and where it
// cannot (a data directory reached through a link) and looks at the files themselves.
TEST(DatabaseFileChecks, AChangeBetweenTwoOperationsIsHonouredByTheNext)
{
    for (const bool throughLink : {false, true}) {
        for (const auto &c : kBetweenOperationsCases) {
            SCOPED_TRACE(std::string(throughLink ? "through a link: " : "directly: ") + c.name);
            DataDirectory dir;
            QString dataDirectory = dir.path();
            if (throughLink) {
                ASSERT_TRUE(QDir().mkpath(dir.filePath(u"real"_s)));
                dataDirectory = dir.filePath(u"link"_s);
                ASSERT_TRUE(QFile::link(dir.filePath(u"real"_s), dataDirectory));
                // Set before the handle is created, which takes no path and finds its directory
                // through this variable.
                qputenv("ORVEL_DATA_DIR", dataDirectory.toLocal8Bit());
            }
            const QString path = QDir(dataDirectory).filePath(u"orvel.sqlite"_s);
            AppDatabase database{testing::itemsSchema()};
            // A write and a read come first, so that the handle has its files open and -wal and
            // -shm exist for the change to act on.
            database.exclusive([](SqlConnection &db) { db.insert(u"items"_s, {{u"title"_s, u"a"_s}}); });
            ASSERT_EQ(storedItemCount(database), 1);
            // Makes sure the change below hits the file the handle really uses, spelled through
            // the link where there is one.
            ASSERT_EQ(database.databaseFilePath(), path);
            c.change(path);
            c.nextOperations(database, path);
            database.close();
        }
    }
}

} // namespace
} // namespace orvel
