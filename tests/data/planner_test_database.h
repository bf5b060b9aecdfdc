#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/sync_account_for_test.h"
#include "domain/models/task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace orvel::testing {

// A real schema-91 "orvel.sqlite" in its own temporary directory, opened through
// AppDatabase as the program opens it. The file is copied from one built per process,
// so each test starts from a fresh database without laying out the schema again.
class PlannerTestDatabase {
public:
    PlannerTestDatabase()
    {
        EXPECT_TRUE(_directory.isValid());
        EXPECT_TRUE(QFile::copy(templateFile(), _directory.filePath(QStringLiteral("orvel.sqlite"))));
        qputenv("ORVEL_DATA_DIR", _directory.path().toLocal8Bit());
        _database = std::make_unique<AppDatabase>(DatabaseMigrations::schema());
    }
    ~PlannerTestDatabase()
    {
        _database->close();
        qunsetenv("ORVEL_DATA_DIR");
    }

    AppDatabase &database() { return *_database; }

    // Statements of the test itself run on the writer connection, so they see every commit.
    void execute(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        _database->exclusive([&](SqlConnection &db) { db.execute(sql, params); });
    }
    std::vector<SqlRow> query(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        return _database->exclusive([&](SqlConnection &db) { return db.query(sql, params); });
    }
    // The first column of the first row.
    SqlValue value(const QString &sql, const std::vector<SqlValue> &params = {})
    {
        const auto rows = query(sql, params);
        return rows.empty() ? SqlValue() : rows.front().entries().front().second;
    }
    qint64 count(const QString &sql, const std::vector<SqlValue> &params = {}) { return value(sql, params).toInteger(); }

    // (meaningful_task_completed, focus_minutes, chain_qualified) of a day's record, or nothing.
    using DayRecord = std::tuple<qint64, qint64, qint64>;
    std::optional<DayRecord> dayRecord(const QString &day)
    {
        const auto rows = query(QStringLiteral("SELECT * FROM daily_records WHERE date = ?"), {day});
        if (rows.empty())
            return std::nullopt;
        const SqlRow &row = rows.front();
        return DayRecord{row.integer(QStringLiteral("meaningful_task_completed")),
                         row.integer(QStringLiteral("focus_minutes")), row.integer(QStringLiteral("chain_qualified"))};
    }

    // Binds the installation to a sync account: from now on the triggers queue outbox rows.
    void bindAccount(const QString &account = QStringLiteral("account-1"))
    {
        _database->exclusive([&](SqlConnection &db) { bindSyncAccount(db, account); });
    }
    qint64 outboxRows(const QString &entityType = QStringLiteral("tasks"))
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE entity_type = ?"), {entityType});
    }

    // The rows `call` inserted, updated or deleted, those of triggers included (SQLite's
    // total_changes of the writer connection before and after it).
    template <class Call>
    qint64 rowsWrittenBy(Call &&call)
    {
        const qint64 before = count(QStringLiteral("SELECT total_changes()"));
        call();
        return count(QStringLiteral("SELECT total_changes()")) - before;
    }

    void startTimerOn(const QString &targetType, qint64 targetId)
    {
        execute(QStringLiteral("INSERT INTO active_timer (id, target_type, target_id, started_at, last_observed_at) "
                               "VALUES (1, ?, ?, '2024-03-04T10:00:00.000Z', '2024-03-04T10:00:00.000Z')"),
                {targetType, targetId});
    }
    // A task row with just a title and a status; its id.
    qint64 insertTaskRow(const QString &title, const QString &status = QStringLiteral("active"))
    {
        return _database->exclusive([&](SqlConnection &db) {
            return db.insert(QStringLiteral("tasks"), {{QStringLiteral("title"), title},
                                                      {QStringLiteral("status"), status},
                                                      {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000")},
                                                      {QStringLiteral("updated_at"), QStringLiteral("2024-01-01T00:00:00.000")}});
        });
    }
    qint64 insertCategory(const QString &name)
    {
        return _database->exclusive([&](SqlConnection &db) {
            return db.insert(QStringLiteral("categories"),
                             {{QStringLiteral("name"), name}, {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000")}});
        });
    }

private:
    static QString templateFile()
    {
        static QTemporaryDir directory;
        static const QString path = [] {
            EXPECT_TRUE(directory.isValid());
            qputenv("ORVEL_DATA_DIR", directory.path().toLocal8Bit());
            {
                AppDatabase database(DatabaseMigrations::schema());
                database.databaseFilePath();
                database.close();
            }
            qunsetenv("ORVEL_DATA_DIR");
            return directory.filePath(QStringLiteral("orvel.sqlite"));
        }();
        return path;
    }

    QTemporaryDir _directory;
    std::unique_ptr<AppDatabase> _database;
};

// The message of the E that `call` throws; fails the test when it throws nothing.
template <class E, class Call>
QString errorMessageOf(Call &&call)
{
    try {
        call();
    } catch (const E &error) {
        return error.message();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// A new task as a command would build it: active, priority 1, created at `createdAt`.
inline Task newTask(const QString &title, TaskFields fields = {})
{
    fields.title = title;
    if (fields.createdAt == Instant())
        fields.createdAt = Instant::local(2024, 3, 4, 9);
    if (fields.updatedAt == Instant())
        fields.updatedAt = fields.createdAt;
    return Task(std::move(fields));
}

} // namespace orvel::testing
