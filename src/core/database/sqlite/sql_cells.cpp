/*
 * Copies a fixed set of a row's columns into an array once, then answers from it by position,
 * going back to the row by name for kinds it does not convert itself.
 */
#include "core/database/sqlite/sql_cells.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace orvel {

SqlCells::SqlCells(const SqlColumns &row, std::span<const QString> columns) : _row(row), _columns(columns)
{
    // The array has fixed room, so a longer span is refused before readCells fills it: 32 columns
    // pass, 33 throw.
    if (columns.size() > kMaxColumns)
        throw ArgumentError(QStringLiteral("A codec reads at most %1 columns at once.").arg(kMaxColumns));
    row.readCells(columns.data(), _cells.data(), columns.size());
}

QString SqlCells::text(std::size_t at) const
{
    const SqlCell &cell = _cells[at];
    if (cell.kind == SqlCell::Kind::text)
        return textFromUtf8(QByteArrayView(cell.utf8, cell.utf8Size));
    // NULL comes here too, whereas optionalText answers it with nullopt.
    return _row.text(_columns[at]);
}

std::optional<QString> SqlCells::optionalText(std::size_t at) const
{
    const SqlCell &cell = _cells[at];
    if (cell.kind == SqlCell::Kind::text)
        return textFromUtf8(QByteArrayView(cell.utf8, cell.utf8Size));
    if (cell.kind == SqlCell::Kind::null)
        return std::nullopt;
    return _row.optionalText(_columns[at]);
}

} // namespace orvel
