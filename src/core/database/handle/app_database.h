#pragma once

#include "core/database/schema/database_schema.h"
#include "core/database/sqlite/sql_connection.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace orvel {

class AppDatabaseState;
class DatabaseRestoreObservation;
class HeadlessWidgetDatabaseOwner;

// The owner of the application's database file "orvel.sqlite" in the support
// directory. Safe to call from any thread. Writes (and reads that must see the
// writer's state) go through exclusive(), plain reads through read() on a separate
// read-only connection. Every operation holds a shared lock on the lease file beside
// the database, so a restore in another process never runs under it.
//
// An action must not call read, exclusive, close or a backup of the same handle, nor
// keep the connection after it returns: the locks are not re-entrant.
class AppDatabase {
public:
    // The writer folds its write-ahead log into the file once the log holds this many pages;
    // set on every writer connection, so a writer that changes it for a while can put it back.
    static constexpr int kAutocheckpointPages = 1000;

    explicit AppDatabase(DatabaseSchema schema, bool singleInstance = true);
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // Runs `action` with the read-only connection and returns its result.
    template <class Action>
    auto read(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>;
    // Runs `action` with the writer connection, one action at a time in the process,
    // and returns its result. Opens no transaction.
    template <class Action>
    auto exclusive(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>;

    // Waits for the operations in flight, then closes every connection; a later call
    // opens the file again from the start.
    void close();

    // Opens the database when needed and returns the path of its file.
    QString databaseFilePath();
    // Rises by one whenever a restore replaces the file.
    qint64 restoreGeneration() const;

    // Makes this handle the owner of its file (refused while another handle of the
    // process has a failed close on it); opens nothing.
    void acquireOwnerLease();

    // Writes a verified, consistent copy of the database to `targetPath`.
    void createConsistentBackup(const QString &targetPath);

    // Replaces the live database with the backup at `backupPath`, re-bound as a new
    // installation. Returns once the backup is live; fails otherwise, `observation`
    // telling whether the previous database is in place. One observation per attempt.
    void restoreFromBackup(const QString &backupPath,
                           const std::shared_ptr<DatabaseRestoreObservation> &observation);
    // After a restore that ended uncertain: puts the safety copy back. True when it
    // did; false when there was nothing to do or the attempt failed (it may be repeated).
    bool recoverFailedRestore(const std::shared_ptr<DatabaseRestoreObservation> &observation);

private:
    // The widget hosts' owner hands its database's writer connection out.
    friend class HeadlessWidgetDatabaseOwner;

    // The writer connection; concurrent callers share one opening. Everything else
    // reaches it through exclusive(), so nothing goes around the locks.
    std::shared_ptr<SqlConnection> open();
    void _read(const std::function<void(SqlConnection &)> &action);
    void _exclusive(const std::function<void(SqlConnection &)> &action);

    std::unique_ptr<AppDatabaseState> _state;
};

template <class Action>
auto AppDatabase::read(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    if constexpr (std::is_void_v<Result>) {
        _read([&](SqlConnection &connection) { action(connection); });
    } else {
        std::optional<Result> result;
        _read([&](SqlConnection &connection) { result.emplace(action(connection)); });
        return std::move(*result);
    }
}

template <class Action>
auto AppDatabase::exclusive(Action &&action) -> std::invoke_result_t<Action &, SqlConnection &>
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    if constexpr (std::is_void_v<Result>) {
        _exclusive([&](SqlConnection &connection) { action(connection); });
    } else {
        std::optional<Result> result;
        _exclusive([&](SqlConnection &connection) { result.emplace(action(connection)); });
        return std::move(*result);
    }
}

} // namespace orvel
