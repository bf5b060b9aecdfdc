/*
 * Reads the current row of a statement in place, by column name. A typed getter finds the index
 * with indexOf(), reads SQLite's cell directly when its type fits, and otherwise leaves the result
 * or the error to SqlValue's conversion. indexOf() remembers its answers by their place in the
 * order of questions, so asking in the same order again spares the search. readCells() keeps a
 * separate list of names and indexes for reading many columns at once.
 */
#include "core/database/sqlite/sql_statement_row.h"

#include "core/utils/text.h"

#include <sqlite3.h>

namespace orvel {
namespace {

int cellType(sqlite3_value *cell)
{
    // A missing column has no cell and therefore counts as NULL.
    return cell ? sqlite3_value_type(cell) : SQLITE_NULL;
}

// Call only on a text cell: SQLite's view of it stays valid until the row moves on.
QByteArrayView cellUtf8(sqlite3_value *cell)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
    return QByteArrayView(text, sqlite3_value_bytes(cell));
}

// Whether a name kept from an earlier row is the one asked for now: a codec asks with the same
// texts row after row, so equal text pointers settle it without comparing characters.
bool sameName(const QString &kept, const QString &asked)
{
    // Texts that start at the same place may still differ in length, so the sizes decide there;
    // otherwise the characters are compared.
    return kept.constData() == asked.constData() ? kept.size() == asked.size() : kept == asked;
}

} // namespace

// Holds on to the statement without owning it, so the statement must outlive this object. The
// names are copied once, here.
SqlStatementRow::SqlStatementRow(const SqlStatement &statement) : _statement(statement)
{
    const int count = statement.columnCount();
    _names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        _names.push_back(statement.columnName(i));
}

sqlite3_value *SqlStatementRow::cellAt(int index) const
{
    // One call into SQLite per column read: its type and its value are both read from the
    // cell it hands out, which stays valid until the row moves on.
    return index < 0 ? nullptr : sqlite3_column_value(_statement._statement, index);
}

SqlValue SqlStatementRow::valueAt(int index) const
{
    // A column that was not found, index -1, becomes an empty SqlValue, the same as NULL.
    return index < 0 ? SqlValue() : _statement.column(index);
}

SqlValue SqlStatementRow::valueOf(const QString &column) const
{
    return valueAt(indexOf(column));
}

qint64 SqlStatementRow::integer(const QString &column) const
{
    const int index = indexOf(column);
    if (sqlite3_value *cell = cellAt(index); cellType(cell) == SQLITE_INTEGER)
        return sqlite3_value_int64(cell);
    // NULL, a missing column and every type but integer end here, with the column's name passed
    // along.
    return valueAt(index).toInteger(column);
}

std::optional<qint64> SqlStatementRow::optionalInteger(const QString &column) const
{
    const int index = indexOf(column);
    sqlite3_value *cell = cellAt(index);
    switch (cellType(cell)) {
    // Covers a missing column too, so the caller can't tell it from NULL.
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return sqlite3_value_int64(cell);
    default: return valueAt(index).toInteger(column);
    }
}

double SqlStatementRow::real(const QString &column) const
{
    const int index = indexOf(column);
    sqlite3_value *cell = cellAt(index);
    const int type = cellType(cell);
    // Integers are accepted as well, since SQLite may hold a whole number as one: a stored 3 reads
    // as 3.0.
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        return sqlite3_value_double(cell);
    return valueAt(index).toReal(column);
}

std::optional<double> SqlStatementRow::optionalReal(const QString &column) const
{
    const int index = indexOf(column);
    sqlite3_value *cell = cellAt(index);
    switch (cellType(cell)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: return sqlite3_value_double(cell);
    default: return valueAt(index).toReal(column);
    }
}

QString SqlStatementRow::text(const QString &column) const
{
    const int index = indexOf(column);
    if (sqlite3_value *cell = cellAt(index); cellType(cell) == SQLITE_TEXT)
        return textFromUtf8(cellUtf8(cell));
    return valueAt(index).toText(column);
}

std::optional<QString> SqlStatementRow::optionalText(const QString &column) const
{
    const int index = indexOf(column);
    sqlite3_value *cell = cellAt(index);
    switch (cellType(cell)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: return textFromUtf8(cellUtf8(cell));
    default: return valueAt(index).toText(column);
    }
}

// The view points into SQLite's memory and holds only until the row moves on. An empty text gives
// an empty view, not none.
std::optional<QAnyStringView> SqlStatementRow::optionalTextView(const QString &column) const
{
    const int index = indexOf(column);
    sqlite3_value *cell = cellAt(index);
    switch (cellType(cell)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: {
        const QByteArrayView text = cellUtf8(cell);
        return QUtf8StringView(text.data(), text.size());
    }
    default:
        // The TypeError that optionalText() throws.
        valueAt(index).toText(column);
        // Reached only if toText() returns; its result is a temporary that no view could point
        // into.
        return std::nullopt;
    }
}

QByteArray SqlStatementRow::utf8Text(const QString &column) const
{
    const int index = indexOf(column);
    // toByteArray() copies the bytes, so the result may outlive the row.
    if (sqlite3_value *cell = cellAt(index); cellType(cell) == SQLITE_TEXT)
        return cellUtf8(cell).toByteArray();
    // NULL or a value of another type: the TypeError that text() throws.
    return valueAt(index).toText(column).toUtf8();
}

// Fills `count` cells from as many names. Only the fields that belong to a cell's kind are
// written, so `kind` must be checked before the others are read. Text is not copied: `utf8` points
// into SQLite's memory and holds until the row moves on.
void SqlStatementRow::readCells(const QString *columns, SqlCell *cells, std::size_t count) const
{
    bool same = _cellColumns.size() == count;
    for (std::size_t i = 0; same && i < count; ++i)
        same = sameName(_cellColumns[i], columns[i]);
    // The indexes are looked up again only when the list of names changed; a caller asking for the
    // same columns row after row pays for one comparison a name.
    if (!same) {
        _cellColumns.assign(columns, columns + count);
        _cellIndexes.clear();
        for (std::size_t i = 0; i < count; ++i)
            _cellIndexes.push_back(lastIndexOf(columns[i]));
    }
    for (std::size_t i = 0; i < count; ++i) {
        SqlCell &cell = cells[i];
        sqlite3_value *value = cellAt(_cellIndexes[i]);
        switch (cellType(value)) {
        case SQLITE_NULL: cell.kind = SqlCell::Kind::null; break;
        case SQLITE_INTEGER:
            cell.kind = SqlCell::Kind::integer;
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            cell.kind = SqlCell::Kind::real;
            cell.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT: {
            const QByteArrayView text = cellUtf8(value);
            cell.kind = SqlCell::Kind::text;
            cell.utf8 = text.data();
            cell.utf8Size = text.size();
            break;
        }
        // Blobs land here and are left for the caller to read in another way.
        default: cell.kind = SqlCell::Kind::unread; break;
        }
    }
}

// Searches from the end, so the last of several equal names wins: among id, name, id the answer
// for "id" is 2. A name that isn't there runs the index down to -1.
int SqlStatementRow::lastIndexOf(const QString &column) const
{
    int index = int(_names.size()) - 1;
    while (index >= 0 && _names[std::size_t(index)] != column)
        --index;
    return index;
}

int SqlStatementRow::indexOf(const QString &column) const
{
    // The number of this question, counted over all getters. If id and name were questions 0 and 1
    // and are asked again under those numbers, both indexes come from the list.
    const std::size_t question = _asked++;
    if (question < _indexByQuestion.size()) {
        // A codec names its columns with literals, so the same name is mostly the same text.
        const QString &asked = _indexByQuestion[question].first;
        if (sameName(asked, column))
            return _indexByQuestion[question].second;
    }
    const int index = lastIndexOf(column);
    // Another name under a known number replaces the old answer, so a reader that changes its
    // order still gets the right index and only pays for the search.
    if (question < _indexByQuestion.size())
        _indexByQuestion[question] = {column, index};
    else
        _indexByQuestion.emplace_back(column, index);
    return index;
}

} // namespace orvel
