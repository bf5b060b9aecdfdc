// Two processes with handles on one data directory: one opening at a time decides on
// creation and migration, concurrent openings wait instead of failing, and a handle
// kept open across another process's restore writes into the restored file.
#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/schema/schema_fixture.h"
#include "core/database/schema/schema_support.h"
#include "core/database/database_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <optional>

namespace orvel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::DataDirectory;
using testing::DatabasePeer;
using testing::thrownMessage;

constexpr int kOlderFileRounds = 50;
constexpr int kCurrentFileRounds = 100;

// Pairs of processes run side by side, on directories of their own, as far as the
// machine has cores for them.
int pairsAtOnce()
{
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

// What an opening leaves in a file: every schema object by type and name, and the
// number of rows of every table.
std::string fileState(const QString &path)
{
    SqlConnection db = SqlConnection::open(path, SqlOpenMode::readOnly);
    QStringList state;
    for (const SqlRow &object : db.query(u"SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"
                                         " ORDER BY type, name"_s)) {
        QString line = object.text(u"type"_s) + u' ' + object.text(u"name"_s);
        if (object.text(u"type"_s) == u"table"_s)
            line += u" rows "_s + QString::number(schemaRowCount(db, quoteSqlIdentifier(object.text(u"name"_s))));
        state << line;
    }
    db.close();
    return state.join(u'\n').toStdString();
}

QStringList preMigrationCopies(const QString &directory)
{
    return QDir(directory + u"/backups"_s).entryList({u"orvel-pre-migration-*.sqlite"_s}, QDir::Files);
}

struct TimedAnswer {
    QString text;
    qint64 milliseconds; // from sending the commands to this answer
};

// Every peer gets its command before any answer is read, so their work overlaps.
std::vector<TimedAnswer> sendTogether(const std::vector<DatabasePeer *> &peers, const QStringList &commands)
{
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < peers.size(); ++i)
        peers[i]->send(commands[int(i)]);
    std::vector<std::optional<TimedAnswer>> answers(peers.size());
    for (std::size_t pending = peers.size(); pending > 0;) {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (!answers[i] && peers[i]->hasAnswer(5)) {
                answers[i] = TimedAnswer{peers[i]->answer(), timer.elapsed()};
                --pending;
            }
        }
        if (pending > 0 && timer.elapsed() > 120000) {
            ADD_FAILURE() << "a peer process did not answer";
            break;
        }
    }
    std::vector<TimedAnswer> result;
    for (const auto &answer : answers)
        result.push_back(answer.value_or(TimedAnswer{}));
    return result;
}

// The answers, one a line.
std::string runTogether(const std::vector<DatabasePeer *> &peers, const QStringList &commands)
{
    QStringList texts;
    for (const TimedAnswer &answer : sendTogether(peers, commands))
        texts << answer.text;
    return texts.join(u'\n').toStdString();
}

std::string okTimes(qsizetype count)
{
    return QStringList(count, u"ok"_s).join(u'\n').toStdString();
}

struct PairedOpeningCase {
    const char *name;
    int fixtureVersion; // 0: a data directory without a database file
    int rounds;
    qsizetype preMigrationCopies;
};

// Both processes of a pair open the same file at once; whichever decides on creation or
// migration under the lock, the other must find the work done: one pass of the ladder,
// one safety copy, the file of a single opening.
TEST(DatabaseProcesses, PairedOpeningsCreateOrMigrateAFileOnce)
{
    const PairedOpeningCase cases[] = {
        {"version 23", 23, kOlderFileRounds, 1},
        {"new directory", 0, 20, 0},
    };
    const int pairs = pairsAtOnce();
    std::vector<std::unique_ptr<DatabasePeer>> peers;
    for (int i = 0; i < 2 * pairs; ++i)
        peers.push_back(std::make_unique<DatabasePeer>());

    for (const PairedOpeningCase &c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectory dir;
        const QString older = dir.filePath(u"orvel-older.sqlite"_s);
        if (c.fixtureVersion > 0)
            testing::writeSchemaFixture(older, c.fixtureVersion);
        const auto prepare = [&](const QString &name) {
            const QString directory = dir.filePath(name);
            EXPECT_TRUE(QDir().mkpath(directory));
            if (c.fixtureVersion > 0) {
                EXPECT_TRUE(QFile::copy(older, directory + u"/orvel.sqlite"_s));
            }
            return directory;
        };

        const QString single = prepare(u"single"_s);
        ASSERT_EQ(peers.front()->run(u"open "_s + single), u"ok"_s);
        ASSERT_EQ(peers.front()->run(u"close"_s), u"ok"_s);
        const std::string expected = fileState(single + u"/orvel.sqlite"_s);
        ASSERT_EQ(preMigrationCopies(single).size(), c.preMigrationCopies);

        for (int first = 0; first < c.rounds; first += pairs) {
            const int count = std::min(pairs, c.rounds - first);
            std::vector<DatabasePeer *> opening;
            QStringList commands;
            QStringList directories;
            for (int round = first; round < first + count; ++round) {
                directories << prepare(u"round-%1"_s.arg(round));
                for (int side = 0; side < 2; ++side) {
                    opening.push_back(peers[std::size_t(2 * (round - first) + side)].get());
                    commands << u"open "_s + directories.back();
                }
            }
            const std::vector<TimedAnswer> answers = sendTogether(opening, commands);
            for (std::size_t i = 0; i < answers.size(); ++i) {
                SCOPED_TRACE(qPrintable(commands[int(i)]));
                if (answers[i].text == u"ok"_s)
                    continue;
                // On a busy machine the other side's migration can outlast SQLite's busy
                // time-out of five seconds; that side waited all of it and gave up, and
                // must open the migrated file on its next try. A lock that was not waited
                // for, or any other failure, is a fault.
                EXPECT_EQ(answers[i].text, u"failed: database is locked"_s);
                EXPECT_GE(answers[i].milliseconds, 5000) << "gave up without waiting for the lock";
                EXPECT_EQ(answers[i ^ 1].text, u"ok"_s) << "both sides of a pair failed";
                EXPECT_EQ(opening[i]->run(commands[int(i)]), u"ok"_s);
            }
            EXPECT_EQ(runTogether(opening, QStringList(commands.size(), u"close"_s)), okTimes(commands.size()));
            for (const QString &directory : directories) {
                SCOPED_TRACE(qPrintable(directory));
                EXPECT_EQ(preMigrationCopies(directory).size(), c.preMigrationCopies);
                EXPECT_EQ(fileState(directory + u"/orvel.sqlite"_s), expected);
            }
            if (::testing::Test::HasFailure())
                return; // one failing round says it; fifty say nothing more
        }
    }
}

TEST(DatabaseProcesses, PairedOpeningsOfACurrentFileNeverFail)
{
    DataDirectory dir;
    DatabasePeer first;
    DatabasePeer second;
    ASSERT_EQ(first.run(u"open "_s + dir.path()), u"ok"_s);
    ASSERT_EQ(first.run(u"close"_s), u"ok"_s);
    const QString open = u"open "_s + dir.path();
    for (int round = 0; round < kCurrentFileRounds; ++round) {
        // Each opening also closes the handle of the round before.
        ASSERT_EQ(runTogether({&first, &second}, {open, open}), okTimes(2)) << "round " << round;
    }
}

// The other process keeps its connections open while this one restores; what it reads
// next must come from the restored database, and its next write must reach it, not
// the file the restore displaced. Each connection is checked on its own: the first
// restore meets the reader first, the second the writer.
TEST(DatabaseProcesses, HandleKeptOpenAcrossAnotherProcessRestoreUsesTheRestoredFile)
{
    DataDirectory dir;
    AppDatabase database{DatabaseMigrations::schema()};
    const auto marker = [&] {
        return database.read([](SqlConnection &db) {
            const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s);
            return rows.empty() ? QString() : rows.front().text(u"value"_s);
        });
    };
    DatabasePeer peer;
    ASSERT_EQ(peer.run(u"open "_s + dir.path()), u"ok"_s);
    ASSERT_EQ(peer.run(u"set backup"_s), u"ok"_s);
    const QString backup = dir.filePath(u"picked.sqlite"_s);
    database.createConsistentBackup(backup);
    ASSERT_EQ(peer.run(u"set live"_s), u"ok"_s);
    ASSERT_EQ(peer.run(u"get"_s), u"ok live"_s); // the peer's read connection is open now
    ASSERT_EQ(marker(), u"live"_s);

    database.restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());
    ASSERT_EQ(marker(), u"backup"_s);
    EXPECT_EQ(peer.run(u"get"_s), u"ok backup"_s);

    database.restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());
    EXPECT_EQ(peer.run(u"set after restore"_s), u"ok"_s);
    EXPECT_EQ(marker(), u"after restore"_s);
    EXPECT_EQ(peer.run(u"get"_s), u"ok after restore"_s);
    // Closing the connections on the displaced files leaves the restored file's own
    // companions alone.
    EXPECT_EQ(peer.run(u"close"_s), u"ok"_s);
    EXPECT_EQ(marker(), u"after restore"_s);
    database.exclusive([](SqlConnection &db) { EXPECT_EQ(db.query(u"PRAGMA integrity_check"_s).front().text(u"integrity_check"_s), u"ok"_s); });
}

const QString kWalFilesGone = u"Veritabanının günlük dosyaları (-wal, -shm) başka bir program tarafından silindi; "
                               u"başka bir işlemin yazdıklarını ezmemek için işlem yapılmadı. Uygulamayı yeniden "
                               u"başlatın."_s;

QString markerOf(SqlConnection &db)
{
    const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s);
    return rows.empty() ? QString() : rows.front().text(u"value"_s);
}

// Regression: another program deleted the WAL and its index under an open handle; a second
// process then opened the file, made new ones and wrote, all reported as done, and the
// handle's close put its old frames back over the file and deleted the other's WAL: none
// of the second process's writes survived.
TEST(DatabaseProcesses, AHandleWhoseWalFilesWereDeletedStopsAndLeavesAnotherProcessWritesAlone)
{
    DataDirectory dir;
    AppDatabase database{DatabaseMigrations::schema()};
    const auto write = [&](const QString &value) {
        database.exclusive([&](SqlConnection &db) {
            db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('test.marker', ?)"_s, {value});
        });
    };
    write(u"before"_s);
    EXPECT_EQ(database.read([](SqlConnection &db) { return markerOf(db); }), u"before"_s);
    ASSERT_TRUE(QFile::remove(dir.databasePath() + u"-wal"_s));
    ASSERT_TRUE(QFile::remove(dir.databasePath() + u"-shm"_s));
    {
        DatabasePeer peer;
        ASSERT_EQ(peer.run(u"open "_s + dir.path()), u"ok"_s);
        ASSERT_EQ(peer.run(u"set from the peer"_s), u"ok"_s);
        EXPECT_EQ(thrownMessage<StateError>([&] { write(u"stale"_s); }), kWalFilesGone);
        EXPECT_EQ(thrownMessage<StateError>([&] { database.read([](SqlConnection &db) { markerOf(db); }); }),
                  kWalFilesGone);
        EXPECT_EQ(peer.run(u"get"_s), u"ok from the peer"_s);
        EXPECT_EQ(peer.run(u"close"_s), u"ok"_s);
        database.close();
    }
    SqlConnection db = SqlConnection::open(dir.databasePath(), SqlOpenMode::readWrite);
    EXPECT_EQ(markerOf(db), u"from the peer"_s);
    EXPECT_EQ(db.query(u"PRAGMA integrity_check"_s).front().text(u"integrity_check"_s), u"ok"_s);
    db.close();
}

// Either file leaving the path is enough: the handle would otherwise go on with a log or
// an index nobody else sees.
TEST(DatabaseProcesses, AHandleStopsWhenEitherWalFileLeavesThePath)
{
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        SCOPED_TRACE(suffix.toStdString());
        DataDirectory dir;
        AppDatabase database{DatabaseMigrations::schema()};
        database.read([](SqlConnection &db) { markerOf(db); });
        const QString path = dir.databasePath() + suffix;
        ASSERT_TRUE(QFile::rename(path, path + u".moved"_s));
        ASSERT_TRUE(QFile::copy(path + u".moved"_s, path)); // the same content, another file
        EXPECT_EQ(thrownMessage<StateError>([&] { database.exclusive([](SqlConnection &db) { markerOf(db); }); }),
                  kWalFilesGone);
        EXPECT_EQ(thrownMessage<StateError>([&] { database.read([](SqlConnection &db) { markerOf(db); }); }),
                  kWalFilesGone);
        database.close();
    }
}

} // namespace
} // namespace orvel
