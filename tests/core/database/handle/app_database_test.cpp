#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/platform/file_lock.h"
#include "core/database/database_test_support.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::SchemaCalls;
using testing::thrownMessage;

const QString kClosedInDoubt =
    QStringLiteral("SQLite kapanış sonucu belirsiz; yeniden açma/kaynak değişimi engellendi.");

class AppDatabaseTest : public ::testing::Test {
protected:
    qint64 itemCount(AppDatabase &database)
    {
        return database.read([](SqlConnection &db) { return schemaRowCount(db, u"items"_s); });
    }
    static void addItem(SqlConnection &db, const QString &title)
    {
        db.insert(QStringLiteral("items"), {{QStringLiteral("title"), title}});
    }

    DataDirectory dir;
    std::shared_ptr<SchemaCalls> calls = std::make_shared<SchemaCalls>();
    AppDatabase database{testing::itemsSchema(1, calls)};
};

// Records the order of events seen by several threads.
class EventLog {
public:
    void add(const char *event)
    {
        std::lock_guard lock(_mutex);
        _events.emplace_back(event);
    }
    std::vector<std::string> events()
    {
        std::lock_guard lock(_mutex);
        return _events;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _events;
};

TEST_F(AppDatabaseTest, OpensTheSupportDirectoryFileWithItsSettings)
{
    EXPECT_EQ(database.databaseFilePath(), dir.databasePath());
    const auto writer = database.exclusive([](SqlConnection &db) {
        std::vector<qint64> values;
        for (const char *pragma : {"foreign_keys", "synchronous", "busy_timeout", "cache_size"})
            values.push_back(db.query(QStringLiteral("PRAGMA ") + QString::fromLatin1(pragma))
                                 .front().entries().front().second.toInteger());
        return std::make_pair(db.query(u"PRAGMA journal_mode"_s).front().text(u"journal_mode"_s),
                              values);
    });
    EXPECT_EQ(writer.first, QStringLiteral("wal"));
    EXPECT_EQ(writer.second, (std::vector<qint64>{1, 1, 5000, -8000}));
    const auto reader = database.read([](SqlConnection &db) {
        return std::make_pair(db.query(u"PRAGMA query_only"_s).front().integer(u"query_only"_s),
                              db.query(u"PRAGMA cache_size"_s).front().integer(u"cache_size"_s));
    });
    EXPECT_EQ(reader, std::make_pair(qint64(1), qint64(-8000)));
    EXPECT_THROW(database.read([](SqlConnection &db) { addItem(db, u"x"_s); }), SqliteError);
    EXPECT_EQ(calls->creates, 1);
}

// The database, its journal files and its lease are the user's alone, made new or found
// readable by everyone (as an older version, or another program, left them).
TEST_F(AppDatabaseTest, TheDatabaseFilesAreTheUsersAlone)
{
    const auto othersMay = [](const QString &path) {
        return QFileInfo(path).permissions()
               & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    };
    const auto files = [&] {
        return QStringList{dir.databasePath(), dir.databasePath() + u"-wal"_s, dir.databasePath() + u"-shm"_s,
                           dir.databasePath() + u".restore-lease"_s};
    };
    database.exclusive([](SqlConnection &db) { addItem(db, u"yeni"_s); });
    for (const QString &file : files()) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_FALSE(othersMay(file));
    }
    database.close();

    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const QString &file : files()) {
        if (QFileInfo::exists(file)) {
            ASSERT_TRUE(QFile::setPermissions(file, everyone));
        }
    }
    AppDatabase reopened{testing::itemsSchema(1)};
    EXPECT_EQ(itemCount(reopened), 1);
    for (const QString &file : files()) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(othersMay(file));
        EXPECT_TRUE(QFileInfo(file).permissions() & QFile::WriteOwner);
    }
}

TEST_F(AppDatabaseTest, TenConcurrentReadsOpenOnceAndRunOneAtATime)
{
    std::latch start(10);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::future<qint64>> results;
    for (int i = 0; i < 10; ++i) {
        results.push_back(std::async(std::launch::async, [&] {
            start.arrive_and_wait();
            return database.read([&](SqlConnection &db) {
                const int now = ++running;
                mostAtOnce = std::max(mostAtOnce.load(), now);
                std::this_thread::sleep_for(5ms);
                --running;
                return schemaRowCount(db, u"items"_s);
            });
        }));
    }
    for (auto &result : results)
        EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(calls->opens, 1);
    EXPECT_EQ(calls->creates, 1);
    EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(AppDatabaseTest, FirstExclusiveCreatesTheFileUnderTheSharedLease)
{
    const QString leasePath = dir.databasePath() + QStringLiteral(".restore-lease");
    bool restoreLockRefused = false;
    database.exclusive([&](SqlConnection &db) {
        // A restore's exclusive lock must not be possible while the first write runs.
        FileLock restoreLock = FileLock::open(leasePath);
        try {
            restoreLock.lock(FileLockMode::exclusive);
        } catch (const StateError &) {
            restoreLockRefused = true;
        }
        addItem(db, u"first"_s);
    });
    EXPECT_TRUE(restoreLockRefused);
    // The lease file stays, empty and unlocked.
    EXPECT_TRUE(QFileInfo::exists(leasePath));
    EXPECT_EQ(QFileInfo(leasePath).size(), 0);
    FileLock after = FileLock::open(leasePath);
    EXPECT_NO_THROW(after.lock(FileLockMode::exclusive));
}

TEST_F(AppDatabaseTest, CloseWaitsForTheRunningActionAndALaterCallReopens)
{
    // The running action is an exclusive (which close would also wait for through the
    // write lock) or a read (which only the drain of operations in flight holds back).
    database.databaseFilePath();
    for (const bool runningIsRead : {false, true}) {
        SCOPED_TRACE(runningIsRead ? "read" : "exclusive");
        const int opensBefore = calls->opens;
        EventLog log;
        std::promise<void> actionStarted;
        std::promise<void> releaseAction;
        auto running = std::async(std::launch::async, [&] {
            const auto action = [&](SqlConnection &db) {
                actionStarted.set_value();
                releaseAction.get_future().wait();
                schemaRowCount(db, u"items"_s); // the connection is still usable
                log.add("action end");
            };
            if (runningIsRead)
                database.read(action);
            else
                database.exclusive(action);
        });
        actionStarted.get_future().wait();
        auto closer = std::async(std::launch::async, [&] {
            database.close();
            log.add("close end");
        });
        std::this_thread::sleep_for(50ms); // the close now waits for the action to drain
        auto later = std::async(std::launch::async, [&] {
            database.exclusive([&](SqlConnection &db) {
                log.add("later action");
                addItem(db, QStringLiteral("after close %1").arg(runningIsRead));
            });
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(log.events(), std::vector<std::string>{});
        releaseAction.set_value();
        EXPECT_NO_THROW(running.get());
        closer.get();
        later.get();
        const auto events = log.events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events.front(), "action end");
        // The later call reopened the file, so it ran after the close had finished.
        EXPECT_EQ(calls->opens, opensBefore + 1);
    }
    EXPECT_EQ(itemCount(database), 2);
    EXPECT_EQ(database.restoreGeneration(), 0);
}

TEST_F(AppDatabaseTest, FailingActionsPassTheirErrorAndLeaveNothingInFlight)
{
    const std::function<void()> failing[] = {
        [&] { database.exclusive([](SqlConnection &) { throw FormatError(u"exclusive failed"_s); }); },
        [&] { database.read([](SqlConnection &) { throw FormatError(u"read failed"_s); }); },
        [&] { database.exclusive([](SqlConnection &db) { db.execute(u"INSERT INTO nowhere VALUES (1)"_s); }); },
    };
    for (const auto &call : failing)
        EXPECT_ANY_THROW(call());
    EXPECT_EQ(thrownMessage<FormatError>(failing[0]), QStringLiteral("exclusive failed"));
    EXPECT_EQ(thrownMessage<SqliteError>(failing[2]), QStringLiteral("no such table: nowhere"));
    // A leaked in-flight count would make close wait forever.
    auto closed = std::async(std::launch::async, [&] { database.close(); });
    ASSERT_EQ(closed.wait_for(5s), std::future_status::ready);
    closed.get();
}

TEST_F(AppDatabaseTest, CloseInDoubtPoisonsTheHandle)
{
    database.exclusive([](SqlConnection &db) { addItem(db, u"a"_s); });
    SqlFaults::failNextClose(SqlCloseFault::failAfterRelease, 1, QStringLiteral("orvel.sqlite"));
    EXPECT_THROW(database.close(), SqliteError);
    EXPECT_EQ(thrownMessage<StateError>([&] { database.databaseFilePath(); }), kClosedInDoubt);
    EXPECT_EQ(thrownMessage<StateError>([&] { database.exclusive([](SqlConnection &) {}); }),
              kClosedInDoubt);
    EXPECT_EQ(thrownMessage<StateError>([&] { database.close(); }),
              QStringLiteral("SQLite kapanış sonucu belirsiz; aynı native handle yeniden kullanılamaz."));
    // Another handle of the process must not open the file either.
    AppDatabase other(testing::itemsSchema());
    EXPECT_EQ(thrownMessage<StateError>([&] { other.databaseFilePath(); }),
              QStringLiteral("SQLite yolu başka bir owner tarafından kapanış bekliyor (primary); yeni owner açılamaz."));
}

struct FailedCloseCase {
    SqlCloseFault fault;
    const char *message; // empty: SQLite's own error
};

TEST_F(AppDatabaseTest, FailedCloseBlocksOtherOwnersUntilARetrySucceeds)
{
    const FailedCloseCase cases[] = {
        {SqlCloseFault::failKeepingHandle, ""},
        {SqlCloseFault::returnStillOpen, "SQLite bağlantısı kapalı olarak doğrulanamadı."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        database.databaseFilePath();
        SqlFaults::failNextClose(c.fault);
        const QString message = thrownMessage<StateError>([&] { database.close(); });
        if (*c.message) {
            EXPECT_EQ(message, QString::fromUtf8(c.message));
        }
        AppDatabase other(testing::itemsSchema());
        EXPECT_EQ(thrownMessage<StateError>([&] { other.databaseFilePath(); }),
                  QStringLiteral("SQLite yolu başka bir owner tarafından kapanış bekliyor (primary); yeni owner açılamaz."));
        database.close(); // the connection still reported open, so it is closed again
        EXPECT_NO_THROW(other.databaseFilePath());
        other.close();
    }
}

TEST_F(AppDatabaseTest, NewerFileDoesNotOpenAndGetsNoSafetyCopy)
{
    testing::writeItemsFile(dir.databasePath(), 92);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            database.read([](SqlConnection &) {});
            FAIL() << "a newer file opened";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("can't change version from 92 to 1"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"backups"_s)));
    SqlConnection raw = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
    EXPECT_EQ(raw.userVersion(), 92);
}

TEST_F(AppDatabaseTest, OwnerLeaseKnowsThePathWithoutOpening)
{
    database.acquireOwnerLease();
    EXPECT_FALSE(QFileInfo::exists(dir.databasePath()));
    EXPECT_EQ(calls->opens, 0);
}

// The file under the open connections went away (another process moved it) and nothing
// stands at the path: reopening would put an empty new database in the place of the
// user's data, so operations fail instead and the path stays empty.
TEST_F(AppDatabaseTest, OperationsFailWhenTheOpenFileLeftThePathAndNothingReplacedIt)
{
    database.exclusive([](SqlConnection &db) { addItem(db, u"a"_s); });
    EXPECT_EQ(itemCount(database), 1);
    const QString movedAway = dir.filePath(u"elsewhere.sqlite"_s);
    ASSERT_TRUE(QFile::rename(dir.databasePath(), movedAway));
    const QString message = u"Veritabanı dosyası başka bir işlem tarafından değiştirildi."_s;
    EXPECT_EQ(thrownMessage<StateError>([&] { database.exclusive([](SqlConnection &db) { addItem(db, u"b"_s); }); }),
              message);
    EXPECT_EQ(thrownMessage<StateError>([&] { itemCount(database); }), message);
    EXPECT_FALSE(QFileInfo::exists(dir.databasePath()));
    // Once the file is back, the same connections go on.
    ASSERT_TRUE(QFile::rename(movedAway, dir.databasePath()));
    EXPECT_EQ(itemCount(database), 1);
}

struct LockedOpeningCase {
    const char *name;
    const char *holderSetup; // run on the other connection, which then keeps its lock
};

// Another connection (another process, on a user's machine) holds a lock on the file
// while this handle opens it: the opening waits as the busy time-out says instead of
// failing with "database is locked". On a file still in rollback mode the switch to
// WAL meets a reader or a writer (another opening switching it too); on a WAL file the
// first read meets a connection that holds the file exclusively, as one that closes does.
TEST(AppDatabaseOpening, WaitsForAnotherConnectionsLockInsteadOfFailing)
{
    const LockedOpeningCase cases[] = {
        {"rollback file with a reader", "BEGIN; SELECT count(*) FROM items;"},
        {"rollback file with a writer", "BEGIN IMMEDIATE; INSERT INTO items (title) VALUES ('held');"},
        {"WAL file held exclusively",
         "PRAGMA journal_mode = WAL; PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
         " INSERT INTO items (title) VALUES ('held'); COMMIT;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory dir;
        testing::writeItemsFile(dir.databasePath(), 1);
        auto holder = std::make_unique<SqlConnection>(SqlConnection::open(dir.databasePath()));
        holder->executeScript(QString::fromUtf8(c.holderSetup));
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            holder->close();
        });
        AppDatabase database(testing::itemsSchema());
        EXPECT_NO_THROW(database.databaseFilePath());
        release.join();
        EXPECT_EQ(database.exclusive([](SqlConnection &db) {
            return db.query(u"PRAGMA journal_mode"_s).front().text(u"journal_mode"_s);
        }), u"wal"_s);
        database.close();
    }
}

struct TimerGuardCase {
    const char *activeTimer; // SQL that fills active_timer, or empty
    bool refused;
};

TEST_F(AppDatabaseTest, ActiveTimerGuardRefusesOnlyAMatchingTarget)
{
    const TimerGuardCase cases[] = {
        {"", false},
        {"INSERT INTO active_timer VALUES (1, 'task', 8)", false},
        {"INSERT INTO active_timer VALUES (1, 'routine', 7)", false},
        {"INSERT INTO active_timer VALUES (1, 'task', 7)", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.activeTimer);
        const auto refusal = database.exclusive([&](SqlConnection &db) -> QString {
            db.executeScript(u"DROP TABLE IF EXISTS active_timer; DELETE FROM items;"
                             "CREATE TABLE active_timer (id INTEGER PRIMARY KEY, target_type TEXT,"
                             " target_id INTEGER);"_s);
            if (*c.activeTimer)
                db.execute(QString::fromUtf8(c.activeTimer));
            try {
                SqlTransaction transaction(db);
                addItem(db, u"changed"_s);
                ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::task, 7);
                transaction.commit();
                return {};
            } catch (const StateError &error) {
                return error.message();
            }
        });
        EXPECT_EQ(refusal, c.refused ? QStringLiteral("Çalışan kronometre durdurulmadan bu kayıt "
                                                      "değiştirilemez. Önce kronometreyi durdurun.")
                                     : QString());
        EXPECT_EQ(itemCount(database), c.refused ? 0 : 1);
    }
}

} // namespace
} // namespace orvel
