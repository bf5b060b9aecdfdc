#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvel {

// A prepared statement. Move-only; finalised by its destructor.
class SqlStatement {
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Prepares the first statement of `sql`; throws SqliteError on a syntax error.
    static SqlStatement prepare(sqlite3 *connection, const QString &sql);

    bool isValid() const { return _statement != nullptr; }
    const QString &sql() const { return _sql; }

    // Binds a value to the 1-based parameter `index`.
    void bind(int index, const SqlValue &value);
    // Binds all values in order, starting at index 1.
    void bindAll(const std::vector<SqlValue> &values);
    // Binds `text`, which must be well-formed UTF-8, as text without copying it: it must
    // stay unchanged until the statement is reset or destroyed. A long text held as UTF-8
    // then reaches the file without a UTF-16 copy and SQLite's conversion back.
    void bindUtf8(int index, QByteArrayView text);
    // Runs the statement one step: true when a row is available, false when done.
    bool step();
    // Resets the statement for another run; bound values are cleared.
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    SqlValue column(int index) const;
    // Throws StateError when the result has no such column.
    SqlValue column(const QString &name) const;
    // The text of column `index` as the UTF-8 the file holds, none for a value of another
    // type. The view holds until the next step or reset.
    std::optional<QByteArrayView> utf8Column(int index) const;
    // The current row, columns keyed by their result names.
    SqlRow row() const;

private:
    // The cache checks the faults of a preparation itself, also when it compiles nothing.
    friend class SqlStatementCache;
    // A row read in place takes each column's value from SQLite once.
    friend class SqlStatementRow;
    // prepare() without the tests' faults.
    static SqlStatement compile(sqlite3 *connection, const QString &sql);
    SqlStatement(sqlite3_stmt *statement, QString sql);
    void throwIfFailed(int code) const;
    QString textColumn(int index) const;

    sqlite3_stmt *_statement = nullptr;
    QString _sql;
    // The UTF-8 of each bound text, which SQLite reads in place until the statement is reset:
    // one buffer a parameter, kept with its room for the next run.
    std::vector<QByteArray> _boundText;
    // Kept across runs: a statement SQLite compiled again (the schema changed) reads them anew.
    mutable std::vector<QString> _columnNames;
    mutable int _columnNamesCompiledAs = 0;
};

} // namespace orvel
