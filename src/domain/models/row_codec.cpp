/*
 * Converts between SQLite values and the domain's instants, days, flags and JSON lists. The
 * readers are templates in the unnamed namespace, and the public overloads bind them to a named
 * column or to a cell position, so both routes treat NULL and malformed text alike. The writers
 * turn an absent value into NULL and check a present one before it becomes text.
 */
#include "domain/models/row_codec.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"

#include <limits>

namespace orvel {
namespace {

// Each reader once, over a row's columns by name or over its cells by position.
template <class Row, class Column>
bool flagIn(const Row &row, const Column &column, bool nullValue)
{
    // `nullValue` stands in for NULL alone; a stored 2 or -1 is false even when `nullValue` is
    // true.
    const std::optional<qint64> value = row.optionalInteger(column);
    return value ? *value == 1 : nullValue;
}

template <class Row, class Column>
Instant instantIn(const Row &row, const Column &column)
{
    // Required: NULL throws as text() does.
    if (const std::optional<QAnyStringView> text = row.optionalTextView(column))
        return Instant::parse(*text);
    return Instant::parse(row.text(column));
}

template <class Row, class Column>
std::optional<Instant> optionalInstantIn(const Row &row, const Column &column)
{
    const std::optional<QAnyStringView> text = row.optionalTextView(column);
    return text ? std::optional<Instant>(Instant::parse(*text)) : std::nullopt;
}

template <class Row, class Column>
std::optional<Instant> optionalDayIn(const Row &row, const Column &column)
{
    const std::optional<QAnyStringView> text = row.optionalTextView(column);
    return text ? std::optional<Instant>(parseDateKey(*text)) : std::nullopt;
}

} // namespace

qint64 truncateReal(double value)
{
    // 2^63 is exactly representable; anything at or beyond it would make the cast undefined.
    constexpr double limit = 9223372036854775808.0;
    // Both bounds are tested before the cast: 1e19 gives the largest qint64 and -1e19 the
    // smallest, while 2.9 gives 2 and -2.9 gives -2.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

qint64 readTruncatedInteger(const SqlColumns &row, const QString &column)
{
    const SqlValue value = row.valueOf(column);
    return value.isReal() ? truncateReal(value.toReal()) : value.toInteger(column);
}

bool readFlag(const SqlColumns &row, const QString &column, bool nullValue) { return flagIn(row, column, nullValue); }

bool readFlag(const SqlCells &cells, std::size_t at, bool nullValue) { return flagIn(cells, at, nullValue); }

Instant readInstant(const SqlColumns &row, const QString &column) { return instantIn(row, column); }

Instant readInstant(const SqlCells &cells, std::size_t at) { return instantIn(cells, at); }

Instant readLocalInstant(const SqlColumns &row, const QString &column)
{
    return readInstant(row, column).toLocal();
}

std::optional<Instant> readOptionalInstant(const SqlColumns &row, const QString &column)
{
    return optionalInstantIn(row, column);
}

std::optional<Instant> readOptionalInstant(const SqlCells &cells, std::size_t at)
{
    return optionalInstantIn(cells, at);
}

std::optional<Instant> readOptionalDay(const SqlColumns &row, const QString &column)
{
    return optionalDayIn(row, column);
}

std::optional<Instant> readOptionalDay(const SqlCells &cells, std::size_t at) { return optionalDayIn(cells, at); }

std::optional<Json> parseJsonList(const QString &text)
{
    try {
        Json decoded = parseJson(text);
        // Valid JSON of another kind, such as {} or 3, gives nothing, just as unparsable text
        // does. Only FormatError is absorbed; another exception still reaches the caller.
        return decoded.is_array() ? std::optional<Json>(std::move(decoded)) : std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

SqlValue instantValue(const std::optional<Instant> &instant)
{
    if (!instant)
        return SqlValue();
    // Must come before the text is built, so that an instant out of range throws here and no value
    // is returned for storing.
    requireStorableDay(*instant);
    return SqlValue(instant->toIsoString());
}

SqlValue dayValue(const std::optional<Instant> &day)
{
    return day ? SqlValue(storableDateKey(*day)) : SqlValue();
}

} // namespace orvel
