#pragma once

#include "core/database/schema/database_schema.h"
#include "core/database/schema/schema_support.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_faults.h"
#include "core/utils/fault_point.h"
#include "line_peer_process.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

// Failures show texts as texts, not as arrays of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvel::testing {

// A fresh data directory that ORVEL_DATA_DIR points at for the test's lifetime;
// also disarms every SQL fault and fault point afterwards.
class DataDirectory {
public:
    DataDirectory()
    {
        EXPECT_TRUE(_directory.isValid());
        qputenv("ORVEL_DATA_DIR", _directory.path().toLocal8Bit());
    }
    ~DataDirectory()
    {
        qunsetenv("ORVEL_DATA_DIR");
        SqlFaults::clear();
        FaultPoints::clear();
    }
    QString path() const { return _directory.path(); }
    QString filePath(const QString &name) const { return _directory.filePath(name); }
    QString databasePath() const { return filePath(QStringLiteral("orvel.sqlite")); }

private:
    QTemporaryDir _directory;
};

// Counts what the handle's schema callbacks did.
struct SchemaCalls {
    std::atomic<int> creates{0};
    std::atomic<int> upgrades{0};
    std::atomic<int> opens{0};
};

// A small schema: "items" (id, title UNIQUE) and "notes" whose item_id references items.
inline DatabaseSchema itemsSchema(int version = 1, std::shared_ptr<SchemaCalls> calls = {})
{
    DatabaseSchema schema;
    schema.version = version;
    schema.onCreate = [calls](SqlConnection &db) {
        db.executeScript(QStringLiteral(
            "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL UNIQUE);"
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL"
            " REFERENCES items(id));"));
        if (calls)
            ++calls->creates;
    };
    schema.onUpgrade = [calls](SqlConnection &, int, int) {
        if (calls)
            ++calls->upgrades;
    };
    schema.onOpen = [calls](SqlConnection &) {
        if (calls)
            ++calls->opens;
    };
    return schema;
}

// Makes a database file at `path` with the items tables and the given user_version.
inline void writeItemsFile(const QString &path, int userVersion, int rows = 0)
{
    SqlConnection db = SqlConnection::open(path);
    itemsSchema().onCreate(db);
    for (int i = 0; i < rows; ++i)
        db.insert(QStringLiteral("items"), {{QStringLiteral("title"), QStringLiteral("item %1").arg(i)}});
    db.setUserVersion(userVersion);
    db.close();
}

// The message of what `call` throws as E; fails the test when it throws nothing.
template <class E, class Call>
QString thrownMessage(Call &&call)
{
    try {
        call();
    } catch (const E &error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// A second process that holds a lock on a lease file until it is stopped.
class LeaseHolder {
public:
    LeaseHolder(const QString &leasePath, const char *mode)
    {
        _process.start(QStringLiteral(ORVEL_LEASE_HOLDER_PATH),
                       {leasePath, QString::fromLatin1(mode)});
        EXPECT_TRUE(_process.waitForStarted(10000));
        EXPECT_TRUE(_process.waitForReadyRead(10000));
        EXPECT_EQ(_process.readLine().trimmed(), QByteArray("locked"));
    }
    ~LeaseHolder() { stop(); }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.closeWriteChannel();
        EXPECT_TRUE(_process.waitForFinished(10000));
        EXPECT_EQ(_process.exitCode(), 0);
    }

private:
    QProcess _process;
};

// A second process with an AppDatabase of its own on the real schema
// (helpers/database_peer_main.cpp), driven by one-line commands: "open <data
// directory>", "set <value>", "get", "close". Each answer is "ok", "ok <value>" or
// "failed: <error>".
class DatabasePeer : public LinePeerProcess {
public:
    DatabasePeer() : LinePeerProcess(QStringLiteral(ORVEL_DATABASE_PEER_PATH)) {}
};

} // namespace orvel::testing
