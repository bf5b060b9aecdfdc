// AppDatabase against the same work on a bare sqlite3 connection. The bare side checks
// every return code, as the handle's layer does; the layer's own cost (rows as SqlRow)
// is measured apart, so what is left is what the handle adds: the lease, the locks and
// the check that the file is still the one at the database path. The bare select
// prepares its statement every time, as code without the layer would; the layer keeps
// its statements prepared between runs, so its selects do not.
//
// Repetitions run interleaved by default (a fresh order of all benchmarks for every
// repetition), so a slow moment of the machine does not fall on one side only; compare
// the medians.
#include "core/database/handle/app_database.h"
#include "core/platform/file_sync.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace orvel;

namespace {

const QString kSelect = QStringLiteral("SELECT id, title FROM items WHERE id = 1");
constexpr int kInsertRows = 10000;
// The file both backup benchmarks copy: about 20 MB, filled once.
constexpr int kBackupRows = 20000;
constexpr int kBackupRowBytes = 1000;

// Each side's files live in a directory of their own.
QTemporaryDir &benchDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

QString benchPath(const QString &name)
{
    return QDir(benchDirectory().path()).filePath(name);
}

const char *kCreateTables =
    "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, title TEXT NOT NULL);"
    "INSERT OR IGNORE INTO items (id, title) VALUES (1, 'one row');"
    "CREATE TABLE IF NOT EXISTS bulk (id INTEGER PRIMARY KEY, title TEXT, amount INTEGER);"
    "CREATE TABLE IF NOT EXISTS payload (id INTEGER PRIMARY KEY, data BLOB);";

DatabaseSchema benchSchema()
{
    DatabaseSchema schema;
    schema.version = 1;
    schema.onCreate = [](SqlConnection &db) { db.executeScript(QString::fromLatin1(kCreateTables)); };
    return schema;
}

// A handle on the file "orvel.sqlite" in the data directory `name`.
std::unique_ptr<AppDatabase> openHandle(const QString &name)
{
    QDir().mkpath(benchPath(name));
    qputenv("ORVEL_DATA_DIR", benchPath(name).toLocal8Bit());
    auto database = std::make_unique<AppDatabase>(benchSchema());
    database->databaseFilePath();
    qunsetenv("ORVEL_DATA_DIR");
    return database;
}

AppDatabase &handle()
{
    static const std::unique_ptr<AppDatabase> database = openHandle(QStringLiteral("handle"));
    return *database;
}

// Thrown by the bare side on any result code it did not expect.
struct BareError {
    std::string message;
};

void check(sqlite3 *db, int code, int expected = SQLITE_OK)
{
    if (code != expected)
        throw BareError{sqlite3_errmsg(db)};
}

void bareExec(sqlite3 *db, const char *sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

sqlite3 *bareOpen(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        throw BareError{message};
    }
    return db;
}

// A bare connection on its own file with the writer's settings.
sqlite3 *bareConnection()
{
    static sqlite3 *connection = [] {
        sqlite3 *db = bareOpen(benchPath(QStringLiteral("bare.sqlite")),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        bareExec(db, "PRAGMA busy_timeout = 5000; PRAGMA foreign_keys = ON;"
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -8000;");
        bareExec(db, kCreateTables);
        return db;
    }();
    return connection;
}

// Runs `body`, turning a bare failure into the benchmark's error.
template <class Body>
void runBare(benchmark::State &state, Body &&body)
{
    try {
        body();
    } catch (const BareError &error) {
        state.SkipWithError(error.message.c_str());
    }
}

void bareSelect(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, "SELECT id, title FROM items WHERE id = 1", -1, &statement, nullptr));
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
    }
    const int finalized = sqlite3_finalize(statement);
    check(db, code, SQLITE_DONE);
    check(db, finalized);
}

void BM_BareSelect(benchmark::State &state)
{
    sqlite3 *db = bareConnection();
    runBare(state, [&] {
        for (auto _ : state)
            bareSelect(db);
    });
}
BENCHMARK(BM_BareSelect);

// The same statement through the database layer alone, without the handle.
void BM_LayerSelect(benchmark::State &state)
{
    bareConnection(); // makes the file and its tables
    static SqlConnection db = SqlConnection::open(benchPath(QStringLiteral("bare.sqlite")));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.query(kSelect));
}
BENCHMARK(BM_LayerSelect);

void BM_ReadSelect(benchmark::State &state)
{
    AppDatabase &database = handle();
    for (auto _ : state)
        benchmark::DoNotOptimize(database.read([](SqlConnection &db) { return db.query(kSelect); }));
}
BENCHMARK(BM_ReadSelect);

void BM_ExclusiveSelect(benchmark::State &state)
{
    AppDatabase &database = handle();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            database.exclusive([](SqlConnection &db) { return db.query(kSelect); }));
}
BENCHMARK(BM_ExclusiveSelect);

void BM_BareInsertTransaction(benchmark::State &state)
{
    sqlite3 *db = bareConnection();
    runBare(state, [&] {
        for (auto _ : state) {
            bareExec(db, "BEGIN IMMEDIATE");
            sqlite3_stmt *statement = nullptr;
            check(db, sqlite3_prepare_v2(db, "INSERT INTO bulk (title, amount) VALUES (?, ?)", -1,
                                         &statement, nullptr));
            for (int i = 0; i < kInsertRows; ++i) {
                const QString title = QStringLiteral("row %1").arg(i);
                check(db, sqlite3_bind_text16(statement, 1, title.utf16(), int(title.size() * 2),
                                              SQLITE_TRANSIENT));
                check(db, sqlite3_bind_int64(statement, 2, i));
                check(db, sqlite3_step(statement), SQLITE_DONE);
                check(db, sqlite3_reset(statement));
            }
            check(db, sqlite3_finalize(statement));
            bareExec(db, "COMMIT");
            state.PauseTiming();
            bareExec(db, "DELETE FROM bulk");
            state.ResumeTiming();
        }
    });
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_BareInsertTransaction)->Unit(benchmark::kMillisecond);

void BM_ExclusiveInsertTransaction(benchmark::State &state)
{
    AppDatabase &database = handle();
    for (auto _ : state) {
        database.exclusive([](SqlConnection &db) {
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO bulk (title, amount) VALUES (?, ?)"));
            for (int i = 0; i < kInsertRows; ++i) {
                insert.bind(1, QStringLiteral("row %1").arg(i));
                insert.bind(2, i);
                insert.step();
                insert.reset();
            }
            transaction.commit();
        });
        state.PauseTiming();
        database.exclusive([](SqlConnection &db) { db.execute(QStringLiteral("DELETE FROM bulk")); });
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_ExclusiveInsertTransaction)->Unit(benchmark::kMillisecond);

// The handle whose file both backup benchmarks copy; nothing else writes to it.
AppDatabase &backupSource()
{
    static const std::unique_ptr<AppDatabase> database = [] {
        auto opened = openHandle(QStringLiteral("backup-source"));
        opened->exclusive([](SqlConnection &db) {
            SqlTransaction transaction(db);
            db.execute(QStringLiteral("INSERT INTO payload (data) SELECT randomblob(?) FROM "
                                      "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                      "WHERE i < ?) SELECT i FROM n)"),
                       {kBackupRowBytes, kBackupRows});
            transaction.commit();
            db.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        });
        return opened;
    }();
    return *database;
}

// Steps a statement that returns one row and answers its first column as text.
std::string firstText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
    const int code = sqlite3_step(statement);
    const std::string text = code == SQLITE_ROW && sqlite3_column_text(statement, 0)
                               ? reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))
                               : std::string();
    const int finalized = sqlite3_finalize(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        check(db, code);
    check(db, finalized);
    return text;
}

void requireIntegrity(sqlite3 *db)
{
    if (firstText(db, "PRAGMA integrity_check") != "ok")
        throw BareError{"integrity check failed"};
}

// The verified backup done by hand: the live file's check, VACUUM INTO a temporary
// file, the copy's integrity and foreign key checks, then a synced rename over the target.
void bareVerifiedBackup(const QString &source, const QString &target)
{
    const QString temporary = target + QStringLiteral(".tmp");
    sqlite3 *live = bareOpen(source, SQLITE_OPEN_READONLY);
    try {
        bareExec(live, "PRAGMA busy_timeout = 5000");
        requireIntegrity(live);
        QFile::remove(temporary);
        sqlite3_stmt *vacuum = nullptr;
        check(live, sqlite3_prepare_v2(live, "VACUUM INTO ?", -1, &vacuum, nullptr));
        const QByteArray path = temporary.toUtf8();
        check(live, sqlite3_bind_text(vacuum, 1, path.constData(), -1, SQLITE_TRANSIENT));
        const int stepped = sqlite3_step(vacuum);
        const int finalized = sqlite3_finalize(vacuum);
        check(live, stepped, SQLITE_DONE);
        check(live, finalized);
    } catch (...) {
        sqlite3_close(live);
        throw;
    }
    check(live, sqlite3_close(live));
    sqlite3 *copy = bareOpen(temporary, SQLITE_OPEN_READONLY);
    try {
        bareExec(copy, "PRAGMA foreign_keys = ON");
        requireIntegrity(copy);
        if (!firstText(copy, "PRAGMA foreign_key_check").empty())
            throw BareError{"foreign key violation"};
    } catch (...) {
        sqlite3_close(copy);
        throw;
    }
    check(copy, sqlite3_close(copy));
    syncFile(temporary);
    if (std::rename(temporary.toLocal8Bit().constData(), target.toLocal8Bit().constData()) != 0)
        throw BareError{"rename failed"};
    syncDirectory(benchDirectory().path());
}

void BM_BareVerifiedBackup(benchmark::State &state)
{
    const QString source = backupSource().databaseFilePath();
    const QString target = benchPath(QStringLiteral("bare-backup.sqlite"));
    runBare(state, [&] {
        for (auto _ : state)
            bareVerifiedBackup(source, target);
    });
}
BENCHMARK(BM_BareVerifiedBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConsistentBackup(benchmark::State &state)
{
    AppDatabase &database = backupSource();
    const QString target = benchPath(QStringLiteral("backup.sqlite"));
    for (auto _ : state)
        database.createConsistentBackup(target);
}
BENCHMARK(BM_ConsistentBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Interleaved repetitions unless the command line says otherwise.
int main(int argc, char **argv)
{
    std::vector<char *> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=10";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    const auto given = [&](const char *flag) {
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]).rfind(flag, 0) == 0)
                return true;
        }
        return false;
    };
    if (!given("--benchmark_repetitions"))
        arguments.insert(arguments.begin() + 1, repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        arguments.insert(arguments.begin() + 1, interleaving.data());
    if (!given("--benchmark_report_aggregates_only"))
        arguments.insert(arguments.begin() + 1, aggregates.data());
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
