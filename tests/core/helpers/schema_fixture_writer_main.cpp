// Writes an older-schema fixture for the upgrade tests: starts from the hand-written
// version-1 file "schema_v1.sql", climbs the ladder one version at a time up to the
// target, running "data_v<N>.sql" right after version N is reached, and prints the
// result as one SQL script (tables, rows, indexes, views, triggers, user_version).
//
//   orvel_schema_fixture_writer <fixtures directory> <version> > orvel_v<version>.sql
//
// The fixtures are kept as written: they record how older files looked, so a later
// change to an old step must not regenerate them.

#include "core/database/schema/database_migrations.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace orvel;

namespace {

// A file that cannot be opened throws StateError, which main turns into exit code 1, so a missing
// schema_v1.sql stops the run.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("cannot read ") + path);
    return QString::fromUtf8(file.readAll());
}

// A version without a data file is normal: it adds no rows of its own and the climb goes on.
void runIfPresent(SqlConnection &database, const QString &path)
{
    if (QFile::exists(path))
        database.executeScript(readFile(path));
}

QString sqlLiteral(const SqlValue &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isReal()) {
        // Seventeen significant digits are enough for any finite double to read back as the same
        // value. The 'g' format drops the point from whole numbers, so 2.0 comes out as "2" and
        // gets ".0" appended; otherwise SQLite would read an integer literal. A text such as
        // "1e+20" already reads as a real and stays as it is.
        QString text = QString::number(value.toReal(), 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    if (value.isText())
        return quoteSqlText(value.toText());
    return QStringLiteral("X'") + QString::fromLatin1(value.toBlob().toHex()) + QLatin1Char('\'');
}

// The order of the script matters: tables, then rows, then the AUTOINCREMENT counters and the
// rebuild of virtual tables, and only then indexes, views and triggers. With the triggers created
// last, replaying the rows cannot fire them and add or change data a second time.
QString dump(SqlConnection &database)
{
    QString out;
    // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no sql and come back with
    // their table. Creation order by rowid is kept within each type.
    const std::vector<SqlRow> objects = database.query(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    QStringList virtualTables;
    for (const SqlRow &object : objects) {
        if (object.text(QStringLiteral("sql")).startsWith(QStringLiteral("CREATE VIRTUAL TABLE")))
            virtualTables << object.text(QStringLiteral("name"));
    }
    // A virtual table "x" keeps its content in ordinary tables named "x_...", which its own CREATE
    // statement makes again. Writing them out too would make the script fail on a table that
    // already exists.
    const auto isShadowTable = [&](const QString &name) {
        for (const QString &table : virtualTables) {
            if (name.startsWith(table + QLatin1Char('_')))
                return true;
        }
        return false;
    };

    QStringList rowTables;
    for (const SqlRow &object : objects) {
        const QString name = object.text(QStringLiteral("name"));
        if (object.text(QStringLiteral("type")) != QStringLiteral("table") || isShadowTable(name))
            continue;
        out += object.text(QStringLiteral("sql")) + QStringLiteral(";\n");
        if (!virtualTables.contains(name))
            rowTables << name;
    }
    for (const QString &table : rowTables) {
        // The INSERT names no columns, so the values must stay in the order of the table's CREATE
        // statement, which is the order SELECT * gives.
        for (const SqlRow &row : database.query(QStringLiteral("SELECT * FROM ") + quoteSqlIdentifier(table))) {
            QStringList values;
            for (const auto &entry : row.entries())
                values << sqlLiteral(entry.second);
            // Both places are filled by one call to arg, so a "%1" or "%2" inside a stored text is
            // not taken for a place to fill.
            out += QStringLiteral("INSERT INTO %1 VALUES(%2);\n").arg(quoteSqlIdentifier(table), values.join(QLatin1Char(',')));
        }
    }
    // The table exists only once some table has used AUTOINCREMENT. Replaying rows sets each
    // counter to the highest id inserted, which can be too low: if ids 1 to 5 were given and 5 was
    // deleted, the replay leaves 4 while the real counter is 5. So the replayed counters are
    // dropped and the saved ones written.
    if (tableExists(database, QStringLiteral("sqlite_sequence"))) {
        out += QStringLiteral("DELETE FROM sqlite_sequence;\n");
        for (const SqlRow &row : database.query(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name")))
            out += QStringLiteral("INSERT INTO sqlite_sequence VALUES(%1,%2);\n")
                       .arg(sqlLiteral(row.value(QStringLiteral("name"))), sqlLiteral(row.value(QStringLiteral("seq"))));
    }
    // Rows of virtual tables are not dumped; this command makes a full-text table build its index
    // again from its content, so it has to follow the rows.
    for (const QString &table : virtualTables)
        out += QStringLiteral("INSERT INTO %1(%1) VALUES('rebuild');\n").arg(quoteSqlIdentifier(table));
    for (const char *type : {"index", "view", "trigger"}) {
        for (const SqlRow &object : objects) {
            if (object.text(QStringLiteral("type")) == QString::fromLatin1(type))
                out += object.text(QStringLiteral("sql")) + QStringLiteral(";\n");
        }
    }
    out += QStringLiteral("PRAGMA user_version = %1;\n").arg(database.userVersion());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <fixtures directory> <version>\n", argv[0]);
        return 2;
    }
    try {
        const QDir fixtures(QString::fromLocal8Bit(argv[1]));
        const int target = QString::fromLocal8Bit(argv[2]).toInt();
        // Declared before the connection, so it is destroyed after it: the database is closed by
        // the time its folder is removed.
        QTemporaryDir directory;
        SqlConnection database = SqlConnection::open(directory.filePath(QStringLiteral("orvel.sqlite")));
        database.executeScript(readFile(fixtures.filePath(QStringLiteral("schema_v1.sql"))));
        runIfPresent(database, fixtures.filePath(QStringLiteral("data_v1.sql")));
        // For target 3 this upgrades 1 to 2, runs data_v2.sql, upgrades 2 to 3 and runs
        // data_v3.sql. Rows added at one version thus pass through every later step, as in a file
        // that had really aged.
        for (int version = 2; version <= target; ++version) {
            // The step, its data and the new version number are committed together. A data script
            // from version 2 on therefore runs inside a transaction and cannot begin one itself. A
            // failure leaves the loop before anything is printed.
            database.execute(QStringLiteral("BEGIN IMMEDIATE"));
            DatabaseMigrations::onUpgrade(database, version - 1, version);
            runIfPresent(database, fixtures.filePath(QStringLiteral("data_v%1.sql").arg(version)));
            database.setUserVersion(version);
            database.execute(QStringLiteral("COMMIT"));
        }
        QTextStream(stdout) << QStringLiteral("-- Orvel database at schema version %1 (orvel_schema_fixture_writer).\n")
                                   .arg(target)
                            << dump(database);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(describeError(error)));
        return 1;
    }
}
