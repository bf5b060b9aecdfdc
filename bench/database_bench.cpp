// AppDatabase against the same work on a bare sqlite3 connection.
#include "core/database/handle/app_database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace orvel;

namespace {

const QString kSelect = QStringLiteral("SELECT id, title FROM items WHERE id = 1");
constexpr int kInsertRows = 10000;

QTemporaryDir &dataDirectory()
{
    static QTemporaryDir directory;
    static const bool pointed = [] {
        qputenv("ORVEL_DATA_DIR", directory.path().toLocal8Bit());
        return true;
    }();
    (void)pointed;
    return directory;
}

DatabaseSchema benchSchema()
{
    DatabaseSchema schema;
    schema.version = 1;
    schema.onCreate = [](SqlConnection &db) {
        db.executeScript(QStringLiteral(
            "CREATE TABLE items (id INTEGER PRIMARY KEY, title TEXT NOT NULL);"
            "INSERT INTO items (title) VALUES ('one row');"
            "CREATE TABLE bulk (id INTEGER PRIMARY KEY, title TEXT, amount INTEGER);"));
    };
    return schema;
}

AppDatabase &handle()
{
    dataDirectory();
    static AppDatabase database(benchSchema());
    return database;
}

// A bare connection on its own file with the writer's settings.
sqlite3 *bareConnection()
{
    static sqlite3 *connection = [] {
        sqlite3 *db = nullptr;
        const QByteArray path = QDir(dataDirectory().path()).filePath(QStringLiteral("bare.sqlite")).toUtf8();
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                     "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, title TEXT NOT NULL);"
                     "INSERT INTO items (title) VALUES ('one row');"
                     "CREATE TABLE IF NOT EXISTS bulk (id INTEGER PRIMARY KEY, title TEXT, amount INTEGER);",
                     nullptr, nullptr, nullptr);
        return db;
    }();
    return connection;
}

void bareSelect(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, title FROM items WHERE id = 1", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
}

void BM_BareSelect(benchmark::State &state)
{
    sqlite3 *db = bareConnection();
    for (auto _ : state)
        bareSelect(db);
}
BENCHMARK(BM_BareSelect);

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
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO bulk (title, amount) VALUES (?, ?)", -1, &statement, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            const QString title = QStringLiteral("row %1").arg(i);
            sqlite3_bind_text16(statement, 1, title.utf16(), int(title.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 2, i);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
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
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_ExclusiveInsertTransaction)->Unit(benchmark::kMillisecond);

// About 50 MB of rows in the handle's database, filled once.
void fillForBackup()
{
    static const bool filled = [] {
        handle().exclusive([](SqlConnection &db) {
            db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS payload (id INTEGER PRIMARY KEY, data BLOB)"));
            SqlTransaction transaction(db);
            db.execute(QStringLiteral("INSERT INTO payload (data) SELECT randomblob(1000) FROM "
                                      "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                      "WHERE i < 50000) SELECT i FROM n)"));
            transaction.commit();
        });
        return true;
    }();
    (void)filled;
}

QString backupTarget(const char *name)
{
    return QDir(dataDirectory().path()).filePath(QString::fromLatin1(name));
}

void BM_BareVacuumIntoWithIntegrityCheck(benchmark::State &state)
{
    fillForBackup();
    const QString target = backupTarget("bare-backup.sqlite");
    for (auto _ : state) {
        QFile::remove(target);
        SqlConnection source = SqlConnection::open(handle().databaseFilePath(), SqlOpenMode::readOnly);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(source.nativeHandle(), "VACUUM INTO ?", -1, &statement, nullptr);
        const QByteArray path = target.toUtf8();
        sqlite3_bind_text(statement, 1, path.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
        SqlConnection copy = SqlConnection::open(target, SqlOpenMode::readOnly);
        benchmark::DoNotOptimize(copy.query(QStringLiteral("PRAGMA integrity_check")));
    }
}
BENCHMARK(BM_BareVacuumIntoWithIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConsistentBackup(benchmark::State &state)
{
    fillForBackup();
    const QString target = backupTarget("backup.sqlite");
    for (auto _ : state)
        handle().createConsistentBackup(target);
}
BENCHMARK(BM_ConsistentBackup)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
