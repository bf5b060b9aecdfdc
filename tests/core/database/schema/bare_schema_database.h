#pragma once

#include "core/database/sqlite/sql_connection.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel::testing {

// An empty SQLite file with foreign keys on, for steps tested on their own: the test
// creates exactly the tables a step needs.
class BareSchemaDatabase {
public:
    BareSchemaDatabase()
    {
        _connection = SqlConnection::open(_directory.filePath(QStringLiteral("orvel.sqlite")));
        _connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Nothing here needs to survive a power cut; keeps the many small writes fast.
        _connection.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    }

    SqlConnection &db() { return _connection; }

    void run(const QString &sql, const std::vector<SqlValue> &params = {}) { _connection.execute(sql, params); }

    SqlValue value(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        const auto rows = _connection.query(sql, params);
        return rows.empty() ? SqlValue() : rows.front().entries().front().second;
    }

    qint64 count(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        return value(sql, params).toInteger();
    }

    // Every object of sqlite_master as "type name: sql", for checking that a step run
    // again changes nothing.
    QStringList master()
    {
        QStringList objects;
        for (const SqlRow &row : _connection.query(
                 QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")))
            objects << row.text(QStringLiteral("type")) + QLatin1Char(' ') + row.text(QStringLiteral("name"))
                    + QStringLiteral(": ") + row.value(QStringLiteral("sql")).debugText();
        return objects;
    }

    QStringList columns(const QString &table)
    {
        QStringList names;
        for (const SqlRow &row : _connection.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
            names << row.text(QStringLiteral("name"));
        return names;
    }

    // The key columns of an index, a DESC column written with " DESC".
    QStringList indexColumns(const QString &index)
    {
        QStringList names;
        for (const SqlRow &row :
             _connection.query(QStringLiteral("PRAGMA index_xinfo(") + index + QLatin1Char(')'))) {
            if (row.integer(QStringLiteral("key")) != 1)
                continue;
            names << row.text(QStringLiteral("name"))
                    + (row.integer(QStringLiteral("desc")) == 1 ? QStringLiteral(" DESC") : QString());
        }
        return names;
    }

    bool exists(const QString &type, const QString &name)
    {
        return count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = ? AND name = ?"), {type, name}) == 1;
    }

private:
    QTemporaryDir _directory;
    SqlConnection _connection;
};

// Column, index or object names written as plain literals.
inline QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromUtf8(name);
    return result;
}

// The message of the error that `action` throws, or "<no error>".
template <class Action>
QString errorMessage(Action &&action)
{
    try {
        action();
    } catch (const OrvelError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace orvel::testing
