/*
 * Times opening a SQLite file in two states: absent, so the whole schema must be created, and
 * already current. Both work in a temporary directory and include closing the connection in the
 * measured time. The second prepares its file once, before the loop.
 */
#include "core/database/schema/database_migrations.h"
#include "core/database/sqlite/sql_connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

// Creating schema 91 in a new file the way an open does: the creation transaction,
// then open-time maintenance.
static void BM_CreateSchemaInNewFile(benchmark::State &state)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("orvel.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        SqlConnection connection = SqlConnection::open(path);
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        connection.query(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection.query(QStringLiteral("PRAGMA synchronous = NORMAL"));
        DatabaseMigrations::createCurrentSchema(connection);
        DatabaseMigrations::ensureCurrentSchemaOnce(connection);
        // Closing the last connection of a WAL file checkpoints and removes the log, so that work
        // is timed and no log outlives the file removed next.
        connection.close();
    }
}
BENCHMARK(BM_CreateSchemaInNewFile)->Unit(benchmark::kMillisecond);

// A second open of a current file: only the every-open repairs run.
static void BM_OpenCurrentFile(benchmark::State &state)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("orvel.sqlite"));
    {
        SqlConnection connection = SqlConnection::open(path);
        DatabaseMigrations::createCurrentSchema(connection);
        DatabaseMigrations::ensureCurrentSchemaOnce(connection);
    }
    for (auto _ : state) {
        SqlConnection connection = SqlConnection::open(path);
        connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        DatabaseMigrations::ensureCurrentSchemaOnce(connection);
        connection.close();
    }
}
BENCHMARK(BM_OpenCurrentFile)->Unit(benchmark::kMillisecond);
