#pragma once

#include "core/database/sqlite/sql_connection_claim.h"
#include "core/database/sqlite/sql_statement.h"
#include "core/database/sqlite/sql_statement_cache.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/database/sqlite/sql_value.h"
#include "core/platform/file_identity.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace orvel {

enum class SqlOpenMode {
    readOnly,        // the file must exist; writes fail
    readWrite,       // the file must exist
    readWriteCreate, // the file is created when missing
};

// One SQLite connection. Move-only; the destructor closes a connection that is
// still open (ignoring a failure there: callers that care call close()).
// A connection is used by one thread at a time, and so are the statements it prepared: it is
// opened without SQLite's own mutex, which would otherwise be taken on every call, so the
// handle that owns it serialises (SqlConnectionClaim checks that it did). Only fileHasMoved()
// and isOpen() may be called while another thread is inside.
// execute, query and forEachRow keep their statements prepared for the next run of the
// same text (SqlStatementCache); prepare hands out a statement of the caller's own.
class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(SqlConnection &&other) noexcept;
    SqlConnection &operator=(SqlConnection &&other) noexcept;
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens `path`; throws SqliteError (with SQLite's message) when it cannot.
    static SqlConnection open(const QString &path, SqlOpenMode mode = SqlOpenMode::readWriteCreate);

    bool isOpen() const { return _handle != nullptr; }
    const QString &path() const { return _path; }
    SqlOpenMode mode() const { return _mode; }

    // Runs one statement (its rows, if any, are stepped through and dropped).
    void execute(const QString &sql, const std::vector<SqlValue> &params = {});
    // Runs several statements separated by ';', none of them with parameters.
    void executeScript(const QString &sql);
    // Runs one statement and returns its rows, columns keyed by their result names.
    std::vector<SqlRow> query(const QString &sql, const std::vector<SqlValue> &params = {});
    // Runs one statement and hands each row to `read` as it is stepped, read in place by
    // column index (SqlStatementRow): how a store decodes many rows into records.
    void forEachRow(const QString &sql, const std::vector<SqlValue> &params,
                    const std::function<void(const SqlColumns &row)> &read);
    // The rows of one statement, each decoded into a record by `decode` as it is stepped.
    template <class Record>
    std::vector<Record> queryRecords(const QString &sql, const std::vector<SqlValue> &params,
                                     Record (*decode)(const SqlColumns &row))
    {
        std::vector<Record> records;
        forEachRow(sql, params, [&](const SqlColumns &row) { records.push_back(decode(row)); });
        return records;
    }
    // Inserts one row; `table` must be a literal of the code, the values are bound.
    // Returns the new row id.
    qint64 insert(const QString &table, const SqlRow &row);
    // Prepares a statement for repeated use; it must be destroyed before close().
    SqlStatement prepare(const QString &sql);

    int changes() const;
    qint64 lastInsertRowId() const;
    // True while a transaction is open on this connection.
    bool inTransaction() const;

    // True when the file this connection has open is no longer the file at its path
    // (moved, deleted or replaced by another process): one stat of the path against
    // the file opened. False where the file system cannot tell. Asks nothing of SQLite,
    // so a thread may call it while another uses the connection.
    bool fileHasMoved() const;

    // The pages this connection has written to its write-ahead log since the last call (or since
    // it opened): an upper bound of how far the log has grown, for a writer that folds the log
    // itself rather than at the automatic threshold.
    qint64 takeLogPagesWritten();

    // Starts writing what the write-ahead log holds to the disk without waiting for it: a
    // writer that folds the log itself later (a long run of commits) then waits less for the
    // log's sync that every fold begins with.
    void startLogWriteback() const;

    // Closing will not checkpoint the WAL into the file nor delete the log: for a log that
    // is no longer the one at the path, whose frames would overwrite others' writes.
    void skipCheckpointOnClose();

    int userVersion();
    void setUserVersion(int version);

    // Closes the connection. Returns true when it is closed, false when SQLite
    // returned but the connection still reports itself open. Throws SqliteError when
    // SQLite refuses (for example while a statement is unfinalised); isOpen() then
    // tells whether the native handle was kept or already let go.
    bool close();

    // The native handle for code that needs SQLite directly (benchmarks, diagnostics).
    sqlite3 *nativeHandle() const { return _handle; }

private:
    // The file SQLite opened for the main database, as it stood then.
    struct OpenedFile {
        QString path;                         // empty for a database in memory
        std::optional<FileIdentity> identity; // none where the file system cannot tell
        bool movedWhileOpening = false;
    };

    static OpenedFile identifyOpenedFile(sqlite3 *handle);

    SqlConnection(sqlite3 *handle, QString path, SqlOpenMode mode, OpenedFile file);
    void requireOpen() const;
    // Throws unless open; in builds with assertions, also unless no other thread is inside.
    // The caller keeps the use for as long as it touches the connection.
    [[nodiscard]] SqlConnectionClaim::Use use() const;
    // Finalises the kept statements: SQLite closes no connection that has one.
    void dropStatements();

    sqlite3 *_handle = nullptr;
    std::unique_ptr<SqlStatementCache> _statements; // while _handle is open
    std::unique_ptr<SqlConnectionClaim> _claim;      // on the heap: a move keeps the one being checked
    OpenedFile _file;
    QString _path;
    SqlOpenMode _mode = SqlOpenMode::readWriteCreate;
};

} // namespace orvel
