#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QAnyStringView>
#include <QString>
#include <array>
#include <optional>
#include <span>

namespace orvel {

// The columns a record's codec reads, taken from one row at once. From a statement's current
// row each is read by an index resolved once per statement, its type looked at once, with no
// call per column and no name to match; a SqlRow's are read by name. A value of a type the
// reader does not take directly is read by name as SqlColumns reads it, so values and errors
// are those of the by-name readers.
class SqlCells {
public:
    static constexpr std::size_t kMaxColumns = 32;

    // `columns` must outlive this; a codec keeps them in a static array, one per record type.
    SqlCells(const SqlColumns &row, std::span<const QString> columns);

    const SqlColumns &row() const { return _row; }
    const QString &column(std::size_t at) const { return _columns[at]; }

    std::optional<qint64> optionalInteger(std::size_t at) const
    {
        const SqlCell &cell = _cells[at];
        if (cell.kind == SqlCell::Kind::integer)
            return cell.integer;
        if (cell.kind == SqlCell::Kind::null)
            return std::nullopt;
        return _row.optionalInteger(_columns[at]);
    }
    // Integers are accepted as reals.
    std::optional<double> optionalReal(std::size_t at) const
    {
        const SqlCell &cell = _cells[at];
        if (cell.kind == SqlCell::Kind::real)
            return cell.real;
        if (cell.kind == SqlCell::Kind::integer)
            return double(cell.integer);
        if (cell.kind == SqlCell::Kind::null)
            return std::nullopt;
        return _row.optionalReal(_columns[at]);
    }
    QString text(std::size_t at) const;
    std::optional<QString> optionalText(std::size_t at) const;
    // The UTF-8 the row holds, valid until the row moves on; nothing for NULL.
    std::optional<QAnyStringView> optionalTextView(std::size_t at) const
    {
        const SqlCell &cell = _cells[at];
        if (cell.kind == SqlCell::Kind::text)
            return QUtf8StringView(cell.utf8, cell.utf8Size);
        if (cell.kind == SqlCell::Kind::null)
            return std::nullopt;
        return _row.optionalTextView(_columns[at]);
    }

private:
    const SqlColumns &_row;
    std::span<const QString> _columns;
    std::array<SqlCell, kMaxColumns> _cells;
};

} // namespace orvel
