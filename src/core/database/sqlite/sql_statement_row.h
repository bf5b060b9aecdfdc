#pragma once

#include "core/database/sqlite/sql_statement.h"
#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <utility>
#include <vector>

struct sqlite3_value;

namespace orvel {

// The current row of a statement, read in place, column by column index: no SqlRow is built,
// and the typed readers take each value straight from the statement, texts from the UTF-8
// the file holds. A name is resolved to its index once and remembered by the order the codec
// asks for the columns, which is the same for every row. As in a SqlRow, a name the result
// has twice reads its last column; values and errors are those the same row read as a SqlRow
// gives.
class SqlStatementRow final : public SqlColumns {
public:
    explicit SqlStatementRow(const SqlStatement &statement);

    SqlValue valueOf(const QString &column) const override;
    qint64 integer(const QString &column) const override;
    std::optional<qint64> optionalInteger(const QString &column) const override;
    double real(const QString &column) const override;
    std::optional<double> optionalReal(const QString &column) const override;
    QString text(const QString &column) const override;
    std::optional<QString> optionalText(const QString &column) const override;
    // The UTF-8 the file holds.
    std::optional<QAnyStringView> optionalTextView(const QString &column) const override;
    // Read as the file holds it, without a UTF-16 copy.
    QByteArray utf8Text(const QString &column) const override;
    // Each cell from the statement by its index: a blob is left unread.
    void readCells(const QString *columns, SqlCell *cells, std::size_t count) const override;
    // Before each row: the codec asks for its columns again from the first.
    void startRow() { _asked = 0; }

private:
    int indexOf(const QString &column) const;
    // The index of the last column named `column`, -1 for none.
    int lastIndexOf(const QString &column) const;
    // The value at `index` as SQLite holds it, null for no such column (-1).
    sqlite3_value *cellAt(int index) const;
    // The value at `index` as a SqlValue, NULL for no such column (-1): the way every value
    // the typed readers do not take directly is read, so it converts and throws as a SqlRow's.
    SqlValue valueAt(int index) const;

    const SqlStatement &_statement;
    std::vector<QString> _names;
    mutable std::vector<std::pair<QString, int>> _indexByQuestion; // -1: no such column
    mutable std::size_t _asked = 0;
    // The columns readCells was last asked for and their indexes: a codec asks for the same
    // names row after row, so they are resolved on its first row.
    mutable std::vector<QString> _cellColumns;
    mutable std::vector<int> _cellIndexes;
};

} // namespace orvel
