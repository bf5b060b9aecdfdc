#pragma once

// The floor a sync figure stands beside, measured in the same run: the same rows inserted into
// a bare SQLite file in one transaction with WAL, one prepared statement per table, into the
// program's own tables with the program's own indexes and no triggers. What the program spends
// above it is its own bookkeeping: the outbox, the triggers, the codec, the transport.
#include "core/database/schema/database_migrations.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_quoting.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace orvel::bench {

// The rows of one table for the floor: `count` rows, row i holding `row(i)` in `columns`.
struct FloorRows {
    QString table;
    QStringList columns;
    qint64 count;
    std::function<std::vector<SqlValue>(qint64 row)> row;
};

// One value of a floor row, already in the form SQLite binds, so the timed part only binds.
struct FloorValue {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

// Every row of every table, made before the clock starts.
using FloorTables = std::vector<std::pair<QByteArray, std::vector<std::vector<FloorValue>>>>;

inline FloorTables floorTables(const std::vector<FloorRows> &tables)
{
    FloorTables made;
    for (const FloorRows &rows : tables) {
        QStringList marks;
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(rows.table, rows.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        std::vector<std::vector<FloorValue>> values;
        values.reserve(std::size_t(rows.count));
        for (qint64 i = 0; i < rows.count; ++i) {
            std::vector<FloorValue> row;
            for (const SqlValue &value : rows.row(i)) {
                if (value.isInteger())
                    row.push_back({SQLITE_INTEGER, value.toInteger(), 0, {}});
                else if (value.isReal())
                    row.push_back({SQLITE_FLOAT, 0, value.toReal(), {}});
                else if (value.isText())
                    row.push_back({SQLITE_TEXT, 0, 0, value.toText().toUtf8()});
                else
                    row.push_back({});
            }
            values.push_back(std::move(row));
        }
        made.emplace_back(sql, std::move(values));
    }
    return made;
}

inline void bindFloorValue(sqlite3_stmt *statement, int index, const FloorValue &value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(statement, index, value.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(statement, index, value.real);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(statement, index, value.text.constData(), int(value.text.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(statement, index);
    }
}

// A file with the program's schema, less every trigger: the tables and indexes the rows land
// in. Made once, before any run, and copied for each.
inline QString floorSchemaFile(const QTemporaryDir &directory)
{
    const QString path = directory.filePath(QStringLiteral("floor-schema.sqlite"));
    SqlConnection schema = SqlConnection::open(path);
    DatabaseMigrations::createCurrentSchema(schema);
    for (const SqlRow &trigger : schema.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
        schema.execute(QStringLiteral("DROP TRIGGER ") + quoteSqlIdentifier(trigger.text(QStringLiteral("name"))));
    schema.close();
    return path;
}

// Seconds of wall time for inserting every row of `tables`, in order, in one transaction into
// a fresh copy of `schemaFile` whose WAL already exists.
inline double bareInsertSecondsOnce(const FloorTables &tables, const QString &schemaFile)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("floor.sqlite"));
    if (!QFile::copy(schemaFile, path))
        qFatal("the floor's schema file could not be copied");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                     "CREATE TABLE floor_warmup (x); DROP TABLE floor_warmup;",
                 nullptr, nullptr, nullptr);
    const auto started = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto &[sql, rows] : tables) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        for (const std::vector<FloorValue> &row : rows) {
            for (std::size_t column = 0; column < row.size(); ++column)
                bindFloorValue(statement, int(column) + 1, row[column]);
            if (sqlite3_step(statement) != SQLITE_DONE)
                qFatal("the floor's insert (%s) failed: %s", sql.constData(), sqlite3_errmsg(db));
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    sqlite3_close(db);
    return seconds;
}

// The best of such inserts: the floor is what the machine can do, not its bad moments. Three
// runs at least; a small floor, which one bad moment on a loaded machine can double, runs
// again until its runs add up to two seconds, nine at most.
inline double bareInsertSeconds(const std::vector<FloorRows> &rows)
{
    const FloorTables tables = floorTables(rows);
    const QTemporaryDir directory;
    const QString schemaFile = floorSchemaFile(directory);
    double best = bareInsertSecondsOnce(tables, schemaFile);
    double total = best;
    for (int run = 1; run < 9 && (run < 3 || total < 2.0); ++run) {
        const double seconds = bareInsertSecondsOnce(tables, schemaFile);
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}

// The process's CPU seconds so far, user and system, every thread included.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's peak resident set so far, in MiB: run one size per process to read it per size.
inline double peakRssMebibytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace orvel::bench
