#pragma once

#include "core/database/schema/database_migrations.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sync_account_for_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel::testing {

// A real "orvel.sqlite" in its own temporary directory, opened the way the database
// layer opens it: foreign keys on, creation inside one exclusive transaction that
// also sets user_version, then open-time maintenance outside any transaction.
class SchemaTestDatabase {
public:
    SchemaTestDatabase() { open(); }

    SqlConnection &db() { return _connection; }
    QString path() const { return _directory.filePath(QStringLiteral("orvel.sqlite")); }

    // Closes and opens the file again, running what an open runs.
    void reopen()
    {
        _connection.close();
        open();
    }

    qint64 count(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        return _connection.query(sql, params).front().entries().front().second.toInteger();
    }

    void bindAccount(const QString &account = QStringLiteral("account-1")) { bindSyncAccount(_connection, account); }

    QString deviceId()
    {
        return _connection.query(QStringLiteral("SELECT device_id FROM sync_metadata WHERE id = 1"))
            .front()
            .text(QStringLiteral("device_id"));
    }

private:
    void open()
    {
        _connection = SqlConnection::open(path());
        _connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (_connection.userVersion() != DatabaseMigrations::currentVersion)
            DatabaseMigrations::createCurrentSchema(_connection);
        DatabaseMigrations::ensureCurrentSchemaOnce(_connection);
    }

    QTemporaryDir _directory;
    SqlConnection _connection;
};

// Every object of sqlite_master, in a stable order, to compare a schema before and after.
inline std::vector<SqlRow> schemaObjects(SqlConnection &db)
{
    return db.query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
}

// SQLite's count of schema changes: it moves with every object created or dropped.
inline qint64 schemaVersion(SqlConnection &db)
{
    return db.query(QStringLiteral("PRAGMA schema_version")).front().integer(QStringLiteral("schema_version"));
}

} // namespace orvel::testing
