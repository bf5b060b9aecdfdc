/*
 * Wraps one SQLite statement through its run: compile, bind, step, read the columns, reset. Bound
 * texts are not copied by SQLite but read from `_boundText`, so those buffers must stay untouched
 * from bind() until the bindings are cleared or the statement is finalised. SQLite's error codes
 * pass through throwIfFailed() or throwSqliteError() and become an SqliteError, while step() turns
 * its two good codes into true and false. Column names are cached and read again once SQLite has
 * recompiled the statement.
 */
#include "core/database/sqlite/sql_statement.h"

#include "core/database/sqlite/sql_faults.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/utils/text.h"

#include <sqlite3.h>

namespace orvel {
namespace {

// The most room a parameter's text buffer keeps over reset(): 16 * 1024 = 16384 bytes.
constexpr qsizetype kKeptBoundTextBytes = 16 * 1024;

} // namespace

// Reads the message and the extended code from the connection, so it must run before another call
// there replaces them. The low byte of a result code is its primary code: SQLITE_IOERR_READ, 266,
// gives 266 & 0xff = 10, SQLITE_IOERR.
[[noreturn]] void throwSqliteError(sqlite3 *connection, int code)
{
    const int extended = connection ? sqlite3_extended_errcode(connection) : code;
    const char *message = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code);
    throw SqliteError(QString::fromUtf8(message), code & 0xff, extended);
}

// Takes the message from the code alone, since no SQLite call has failed and the connection holds
// no error to read.
[[noreturn]] void throwInjectedSqliteError(int code)
{
    throw SqliteError(QString::fromUtf8(sqlite3_errstr(code)), code & 0xff, code);
}

SqlStatement::SqlStatement(sqlite3_stmt *statement, QString sql)
    : _statement(statement), _sql(std::move(sql))
{
}

// Finalising a null statement does nothing, which covers default-built and moved-from objects.
SqlStatement::~SqlStatement()
{
    sqlite3_finalize(_statement);
}

// Moving the vector hands over its buffers without moving their bytes, so the places SQLite reads
// bound texts from stay valid. The source is left with a null statement and finalises nothing.
SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : _statement(std::exchange(other._statement, nullptr)), _sql(std::move(other._sql)),
      _boundText(std::move(other._boundText)), _columnNames(std::move(other._columnNames)),
      _columnNamesCompiledAs(other._columnNamesCompiledAs)
{
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    if (this != &other) {
        // Finalised before `_boundText` is replaced, because the old statement may still point
        // into the old buffers.
        sqlite3_finalize(_statement);
        _statement = std::exchange(other._statement, nullptr);
        _sql = std::move(other._sql);
        _boundText = std::move(other._boundText);
        _columnNames = std::move(other._columnNames);
        _columnNamesCompiledAs = other._columnNamesCompiledAs;
    }
    return *this;
}

SqlStatement SqlStatement::prepare(sqlite3 *connection, const QString &sql)
{
    if (SqlFaults::shouldFail(SqlCall::prepare, sql))
        throwInjectedSqliteError(SQLITE_ERROR);
    return compile(connection, sql);
}

SqlStatement SqlStatement::compile(sqlite3 *connection, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes, two for each UTF-16 unit: "SELECT 1" has 8 units and passes 16. With
    // no tail pointer asked for, text after the first statement goes unnoticed.
    const int code = sqlite3_prepare16_v2(connection, sql.utf16(), int(sql.size() * 2), &statement,
                                          nullptr);
    if (code != SQLITE_OK)
        throwSqliteError(connection, code);
    if (!statement) // only whitespace or a comment
        throw SqliteError(QStringLiteral("empty SQL statement"), SQLITE_MISUSE, SQLITE_MISUSE);
    return SqlStatement(statement, sql);
}

void SqlStatement::throwIfFailed(int code) const
{
    if (code != SQLITE_OK)
        throwSqliteError(sqlite3_db_handle(_statement), code);
}

void SqlStatement::bind(int index, const SqlValue &value)
{
    int code = SQLITE_OK;
    // The case numbers follow the order of the alternatives in SqlValue's storage: null, integer,
    // double, text, then blob as the default. Both must change together.
    switch (value.storage().index()) {
    case 0:
        code = sqlite3_bind_null(_statement, index);
        break;
    case 1:
        code = sqlite3_bind_int64(_statement, index, std::get<qint64>(value.storage()));
        break;
    case 2:
        code = sqlite3_bind_double(_statement, index, std::get<double>(value.storage()));
        break;
    case 3: {
        // An unpaired surrogate becomes U+FFFD, every other character reaches the file. Bound
        // as UTF-8: SQLite reads a leading U+FEFF of UTF-16 as a byte order mark and drops it.
        // The buffer outlives the binding, so SQLite reads it without a copy of its own.
        if (_boundText.empty())
            _boundText.resize(std::size_t(std::max(sqlite3_bind_parameter_count(_statement), 1)));
        // An index outside the parameters has no buffer, so a null is bound there just to get
        // SQLite's own range error.
        if (index < 1 || std::size_t(index) > _boundText.size())
            return throwIfFailed(sqlite3_bind_null(_statement, index));
        QByteArray &text = _boundText[std::size_t(index) - 1];
        writeRepairedUtf8(std::get<QString>(value.storage()), text);
        code = sqlite3_bind_text64(_statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_STATIC,
                                   SQLITE_UTF8);
        break;
    }
    default: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may be gone before the
        // statement runs, unlike the texts above.
        const QByteArray &blob = std::get<QByteArray>(value.storage());
        // An empty blob must stay a blob, not turn into NULL.
        code = blob.isEmpty() ? sqlite3_bind_zeroblob(_statement, index, 0)
                              : sqlite3_bind_blob(_statement, index, blob.constData(),
                                                  int(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    throwIfFailed(code);
}

void SqlStatement::bindUtf8(int index, QByteArrayView text)
{
    // A null pointer would bind NULL, so a null view passes "" and stays an empty text.
    throwIfFailed(sqlite3_bind_text64(_statement, index, text.isNull() ? "" : text.data(), sqlite3_uint64(text.size()),
                                      SQLITE_STATIC, SQLITE_UTF8));
}

void SqlStatement::bindAll(const std::vector<SqlValue> &values)
{
    // Checked before the first bind, because SQLite runs a parameter left unbound as NULL: two
    // values for three parameters would otherwise pass without an error.
    const int expected = sqlite3_bind_parameter_count(_statement);
    if (int(values.size()) != expected)
        throw SqliteError(QStringLiteral("%1 values for %2 parameters in: %3")
                              .arg(values.size())
                              .arg(expected)
                              .arg(_sql),
                          SQLITE_RANGE, SQLITE_RANGE);
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(int(i) + 1, values[i]);
}

bool SqlStatement::step()
{
    // An injected failure resets as a real one does below. Either way the bindings stay until
    // reset() clears them.
    if (SqlFaults::shouldFail(SqlCall::step, _sql)) {
        sqlite3_reset(_statement);
        throwInjectedSqliteError(SQLITE_IOERR);
    }
    const int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Reset so the statement releases its locks and read transaction at once.
    sqlite3_reset(_statement);
    throwSqliteError(sqlite3_db_handle(_statement), code);
}

void SqlStatement::reset()
{
    // The result is ignored: it only repeats the error of the last step, which step() has already
    // thrown.
    sqlite3_reset(_statement);
    // Must come before the loop below frees buffers, since SQLite holds pointers into them until
    // the bindings are cleared.
    sqlite3_clear_bindings(_statement);
    // A kept statement keeps the room of its usual texts, not of a large one it met once.
    for (QByteArray &text : _boundText)
        if (text.capacity() > kKeptBoundTextBytes)
            text = QByteArray();
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(_statement);
}

QString SqlStatement::columnName(int index) const
{
    // Counts how often SQLite recompiled the statement by itself. Names cached at count 0 are
    // dropped when it reads 1, as a SELECT * may have gained a column.
    const int compiledAs = sqlite3_stmt_status(_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (_columnNames.empty() || compiledAs != _columnNamesCompiledAs) {
        _columnNames.clear();
        _columnNamesCompiledAs = compiledAs;
        const int count = columnCount();
        _columnNames.reserve(count);
        for (int i = 0; i < count; ++i)
            _columnNames.push_back(QString::fromUtf8(sqlite3_column_name(_statement, i)));
    }
    // An index outside the result throws std::out_of_range.
    return _columnNames.at(std::size_t(index));
}

SqlValue SqlStatement::column(int index) const
{
    switch (sqlite3_column_type(_statement, index)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(_statement, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(_statement, index));
    case SQLITE_TEXT:
        return SqlValue(textColumn(index));
    case SQLITE_BLOB: {
        // The pointer is fetched before the size. A zero-length blob comes as a null pointer with
        // size 0 and gives an empty QByteArray.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(_statement, index));
        return SqlValue(QByteArray(data, sqlite3_column_bytes(_statement, index)));
    }
    default:
        return SqlValue();
    }
}

QString SqlStatement::textColumn(int index) const
{
    // From the UTF-8 the file holds: asking SQLite for UTF-16 would convert into a buffer of
    // its own that is then copied again, and drop a leading U+FEFF on the way.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, index));
    // Asked for after the text, so the size counts the bytes of its UTF-8 form.
    return textFromUtf8(QByteArrayView(text, sqlite3_column_bytes(_statement, index)));
}

std::optional<QByteArrayView> SqlStatement::utf8Column(int index) const
{
    // Checked first because sqlite3_column_text() would convert a number to text instead of
    // refusing it.
    if (sqlite3_column_type(_statement, index) != SQLITE_TEXT)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, index));
    return QByteArrayView(text, sqlite3_column_bytes(_statement, index));
}

SqlValue SqlStatement::column(const QString &name) const
{
    const int count = columnCount();
    // The first of several columns with the same name wins here, whereas SqlStatementRow searches
    // from the end.
    for (int i = 0; i < count; ++i) {
        if (columnName(i) == name)
            return column(i);
    }
    throw StateError(QStringLiteral("No column named %1 in: %2").arg(name, _sql));
}

SqlRow SqlStatement::row() const
{
    SqlRow result;
    const int count = columnCount();
    result.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        result.set(columnName(i), column(i));
    return result;
}

} // namespace orvel
