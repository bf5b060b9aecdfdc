#include "core/database/sqlite/sql_statement_row.h"

namespace orvel {

SqlStatementRow::SqlStatementRow(const SqlStatement &statement) : _statement(statement)
{
    const int count = statement.columnCount();
    _names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        _names.push_back(statement.columnName(i));
}

SqlValue SqlStatementRow::valueOf(const QString &column) const
{
    const int index = indexOf(column);
    return index < 0 ? SqlValue() : _statement.column(index);
}

QByteArray SqlStatementRow::utf8Text(const QString &column) const
{
    const int index = indexOf(column);
    if (index >= 0)
        if (const std::optional<QByteArrayView> text = _statement.utf8Column(index))
            return text->toByteArray();
    // NULL or a value of another type: the TypeError that text() throws.
    return (index < 0 ? SqlValue() : _statement.column(index)).toText(column).toUtf8();
}

int SqlStatementRow::indexOf(const QString &column) const
{
    const std::size_t question = _asked++;
    if (question < _indexByQuestion.size() && _indexByQuestion[question].first == column)
        return _indexByQuestion[question].second;
    int index = int(_names.size()) - 1;
    while (index >= 0 && _names[std::size_t(index)] != column)
        --index;
    if (question < _indexByQuestion.size())
        _indexByQuestion[question] = {column, index};
    else
        _indexByQuestion.emplace_back(column, index);
    return index;
}

} // namespace orvel
