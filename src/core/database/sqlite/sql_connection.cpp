#include "core/database/sqlite/sql_connection.h"

#include "core/database/sqlite/sql_faults.h"
#include "core/database/sqlite/sql_quoting.h"
#include "core/database/sqlite/sql_statement_row.h"
#include "core/platform/file_sync.h"
#include "core/utils/instant.h"

#include <QStringList>
#include <mutex>
#include <sqlite3.h>

namespace orvel {
namespace {

int accessFlags(SqlOpenMode mode)
{
    switch (mode) {
    case SqlOpenMode::readOnly:
        return SQLITE_OPEN_READONLY;
    case SqlOpenMode::readWrite:
        return SQLITE_OPEN_READWRITE;
    case SqlOpenMode::readWriteCreate:
        break;
    }
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

// Without SQLite's connection mutex: it is taken and left on every call (each step and each
// column of a read), and our own locks already keep each connection to one thread at a time.
int openFlags(SqlOpenMode mode)
{
    return accessFlags(mode) | SQLITE_OPEN_NOMUTEX;
}

// SQLite's memory statistics take one lock of the whole process around every allocation and
// free. A reader then waits for the writer's thread whenever the scheduler parks that thread
// inside one, which on a loaded machine lasts many milliseconds. Nothing reads the statistics,
// so they are off; SQLite takes the setting only before it starts.
void startLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

} // namespace

SqlConnection::SqlConnection(sqlite3 *handle, QString path, SqlOpenMode mode, OpenedFile file)
    : _handle(handle), _statements(std::make_unique<SqlStatementCache>(handle)),
      _claim(std::make_unique<SqlConnectionClaim>()), _file(std::move(file)), _path(std::move(path)), _mode(mode)
{
}

SqlConnection::~SqlConnection()
{
    dropStatements();
    // Deferred close: SQLite frees the handle once its last statement is gone.
    sqlite3_close_v2(_handle);
}

SqlConnection::SqlConnection(SqlConnection &&other) noexcept
    : _handle(std::exchange(other._handle, nullptr)), _statements(std::move(other._statements)),
      _claim(std::move(other._claim)), _file(std::move(other._file)), _path(std::move(other._path)),
      _mode(other._mode)
{
}

SqlConnection &SqlConnection::operator=(SqlConnection &&other) noexcept
{
    if (this != &other) {
        dropStatements();
        sqlite3_close_v2(_handle);
        _handle = std::exchange(other._handle, nullptr);
        _statements = std::move(other._statements);
        _claim = std::move(other._claim);
        _file = std::move(other._file);
        _path = std::move(other._path);
        _mode = other._mode;
    }
    return *this;
}

// The main file SQLite has just opened, looked at on the opening thread: the path's file
// before and after SQLite's own check that it still has that file open. A file another process
// put in its place meanwhile counts as moved from the start.
SqlConnection::OpenedFile SqlConnection::identifyOpenedFile(sqlite3 *handle)
{
    OpenedFile file{QString::fromUtf8(sqlite3_db_filename(handle, "main")), std::nullopt};
    if (file.path.isEmpty())
        return file;
    file.identity = fileIdentity(file.path);
    int moved = 0;
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    file.movedWhileOpening = moved != 0 || fileIdentity(file.path) != file.identity;
    return file;
}

SqlConnection SqlConnection::open(const QString &path, SqlOpenMode mode)
{
    if (SqlFaults::shouldFail(SqlCall::open, path))
        throwInjectedSqliteError(SQLITE_CANTOPEN);
    startLibraryOnce();
    sqlite3 *handle = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &handle, openFlags(mode), nullptr);
    if (code != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(code));
        const int extended = handle ? sqlite3_extended_errcode(handle) : code;
        sqlite3_close(handle);
        throw SqliteError(message + QStringLiteral(" (") + path + QLatin1Char(')'), code & 0xff,
                          extended);
    }
    sqlite3_extended_result_codes(handle, 1);
    return SqlConnection(handle, path, mode, identifyOpenedFile(handle));
}

void SqlConnection::requireOpen() const
{
    if (!_handle)
        throw SqliteError(QStringLiteral("database_closed"), SQLITE_MISUSE, SQLITE_MISUSE);
}

SqlConnectionClaim::Use SqlConnection::use() const
{
    requireOpen();
    return SqlConnectionClaim::Use(*_claim);
}

SqlStatement SqlConnection::prepare(const QString &sql)
{
    const auto inside = use();
    return SqlStatement::prepare(_handle, sql);
}

void SqlConnection::dropStatements()
{
    _statements.reset();
}

void SqlConnection::execute(const QString &sql, const std::vector<SqlValue> &params)
{
    const auto inside = use();
    SqlStatementCache::Lease statement = _statements->take(sql);
    statement->bindAll(params);
    while (statement->step()) {
    }
}

void SqlConnection::executeScript(const QString &sql)
{
    const auto inside = use();
    const QByteArray utf8 = sql.toUtf8();
    const char *cursor = utf8.constData();
    const char *end = cursor + utf8.size();
    while (cursor < end) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        const int code = sqlite3_prepare_v2(_handle, cursor, int(end - cursor), &raw, &tail);
        if (code != SQLITE_OK)
            throwSqliteError(_handle, code);
        const QString text = QString::fromUtf8(cursor, int(tail - cursor));
        cursor = tail;
        if (!raw) // trailing whitespace or a comment
            continue;
        sqlite3_finalize(raw);
        // Prepared again through the statement class so faults and errors behave alike.
        execute(text);
    }
}

std::vector<SqlRow> SqlConnection::query(const QString &sql, const std::vector<SqlValue> &params)
{
    const auto inside = use();
    SqlStatementCache::Lease statement = _statements->take(sql);
    statement->bindAll(params);
    std::vector<SqlRow> rows;
    while (statement->step())
        rows.push_back(statement->row());
    return rows;
}

void SqlConnection::forEachRow(const QString &sql, const std::vector<SqlValue> &params,
                               const std::function<void(const SqlColumns &row)> &read)
{
    const auto inside = use();
    SqlStatementCache::Lease statement = _statements->take(sql);
    // A store decodes many local instants of many rows here: the local zone is looked at once
    // for the whole read, not again for each of them.
    const LocalZoneHold zone;
    statement->bindAll(params);
    if (!statement->step())
        return;
    // Its names are read after the first step, which compiles the statement again when the
    // schema changed since it was kept.
    SqlStatementRow row(*statement);
    do {
        row.startRow();
        read(row);
    } while (statement->step());
}

qint64 SqlConnection::insert(const QString &table, const SqlRow &row)
{
    QString sql = QStringLiteral("INSERT INTO ") + quoteSqlIdentifier(table);
    std::vector<SqlValue> values;
    if (row.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList columns;
        QStringList placeholders;
        for (const auto &[column, value] : row.entries()) {
            columns << quoteSqlIdentifier(column);
            placeholders << QStringLiteral("?");
            values.push_back(value);
        }
        sql += QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    execute(sql, values);
    return lastInsertRowId();
}

int SqlConnection::changes() const
{
    const auto inside = use();
    return sqlite3_changes(_handle);
}

qint64 SqlConnection::takeLogPagesWritten()
{
    const auto inside = use();
    int written = 0;
    int highest = 0;
    const int code = sqlite3_db_status(_handle, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1);
    if (code != SQLITE_OK)
        throwSqliteError(_handle, code);
    return written;
}

void SqlConnection::startLogWriteback() const
{
    // SQLite names the log after the file; the log takes no locks of its own, so the handle
    // opened and closed here for the hint cannot drop any of SQLite's.
    if (isOpen())
        startFileWriteback(_path + QStringLiteral("-wal"));
}

qint64 SqlConnection::lastInsertRowId() const
{
    const auto inside = use();
    return sqlite3_last_insert_rowid(_handle);
}

bool SqlConnection::inTransaction() const
{
    const auto inside = use();
    return sqlite3_get_autocommit(_handle) == 0;
}

bool SqlConnection::fileHasMoved() const
{
    requireOpen();
    if (_file.path.isEmpty())
        return false;
    return _file.movedWhileOpening || fileIdentity(_file.path) != _file.identity;
}

void SqlConnection::skipCheckpointOnClose()
{
    const auto inside = use();
    const int code = sqlite3_db_config(_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (code != SQLITE_OK)
        throwSqliteError(_handle, code);
}

int SqlConnection::userVersion()
{
    const auto rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.empty() ? 0 : int(rows.front().integer(QStringLiteral("user_version")));
}

void SqlConnection::setUserVersion(int version)
{
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqlConnection::close()
{
    if (!_handle)
        return true;
    const SqlConnectionClaim::Use inside(*_claim);
    _statements->clear();
    SqlCloseFault fault;
    if (SqlFaults::takeCloseFault(_path, fault)) {
        switch (fault) {
        case SqlCloseFault::failKeepingHandle:
            throwInjectedSqliteError(SQLITE_BUSY);
        case SqlCloseFault::failAfterRelease:
            dropStatements();
            sqlite3_close_v2(std::exchange(_handle, nullptr));
            throwInjectedSqliteError(SQLITE_IOERR);
        case SqlCloseFault::returnStillOpen:
            return false;
        }
    }
    const int code = sqlite3_close(_handle);
    if (code != SQLITE_OK)
        throwSqliteError(_handle, code);
    dropStatements();
    _handle = nullptr;
    return true;
}

} // namespace orvel
