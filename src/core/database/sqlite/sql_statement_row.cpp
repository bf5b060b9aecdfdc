#include "core/database/sqlite/sql_statement_row.h"

namespace orvel {

using ColumnType = SqlStatement::ColumnType;

SqlStatementRow::SqlStatementRow(const SqlStatement &statement) : _statement(statement)
{
    const int count = statement.columnCount();
    _names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        _names.push_back(statement.columnName(i));
}

SqlValue SqlStatementRow::valueAt(int index) const
{
    return index < 0 ? SqlValue() : _statement.column(index);
}

SqlValue SqlStatementRow::valueOf(const QString &column) const
{
    return valueAt(indexOf(column));
}

qint64 SqlStatementRow::integer(const QString &column) const
{
    const int index = indexOf(column);
    if (index >= 0 && _statement.columnType(index) == ColumnType::integer)
        return _statement.integerColumn(index);
    return valueAt(index).toInteger(column);
}

std::optional<qint64> SqlStatementRow::optionalInteger(const QString &column) const
{
    const int index = indexOf(column);
    switch (index < 0 ? ColumnType::null : _statement.columnType(index)) {
    case ColumnType::null: return std::nullopt;
    case ColumnType::integer: return _statement.integerColumn(index);
    default: return valueAt(index).toInteger(column);
    }
}

double SqlStatementRow::real(const QString &column) const
{
    const int index = indexOf(column);
    const ColumnType type = index < 0 ? ColumnType::null : _statement.columnType(index);
    if (type == ColumnType::real || type == ColumnType::integer)
        return _statement.realColumn(index);
    return valueAt(index).toReal(column);
}

std::optional<double> SqlStatementRow::optionalReal(const QString &column) const
{
    const int index = indexOf(column);
    switch (index < 0 ? ColumnType::null : _statement.columnType(index)) {
    case ColumnType::null: return std::nullopt;
    case ColumnType::real:
    case ColumnType::integer: return _statement.realColumn(index);
    default: return valueAt(index).toReal(column);
    }
}

QString SqlStatementRow::text(const QString &column) const
{
    const int index = indexOf(column);
    if (index >= 0 && _statement.columnType(index) == ColumnType::text)
        return _statement.textColumn(index);
    return valueAt(index).toText(column);
}

std::optional<QString> SqlStatementRow::optionalText(const QString &column) const
{
    const int index = indexOf(column);
    switch (index < 0 ? ColumnType::null : _statement.columnType(index)) {
    case ColumnType::null: return std::nullopt;
    case ColumnType::text: return _statement.textColumn(index);
    default: return valueAt(index).toText(column);
    }
}

std::optional<QAnyStringView> SqlStatementRow::optionalTextView(const QString &column) const
{
    const int index = indexOf(column);
    if (index >= 0)
        if (const std::optional<QByteArrayView> text = _statement.utf8Column(index))
            return QUtf8StringView(text->data(), text->size());
    // NULL, or a value of another type, which throws the TypeError that optionalText() throws.
    if (const SqlValue value = valueAt(index); !value.isNull())
        value.toText(column);
    return std::nullopt;
}

QByteArray SqlStatementRow::utf8Text(const QString &column) const
{
    const int index = indexOf(column);
    if (index >= 0)
        if (const std::optional<QByteArrayView> text = _statement.utf8Column(index))
            return text->toByteArray();
    // NULL or a value of another type: the TypeError that text() throws.
    return valueAt(index).toText(column).toUtf8();
}

int SqlStatementRow::indexOf(const QString &column) const
{
    const std::size_t question = _asked++;
    if (question < _indexByQuestion.size()) {
        // A codec names its columns with literals, so the same name is mostly the same text.
        const QString &asked = _indexByQuestion[question].first;
        if (asked.constData() == column.constData() ? asked.size() == column.size() : asked == column)
            return _indexByQuestion[question].second;
    }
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
