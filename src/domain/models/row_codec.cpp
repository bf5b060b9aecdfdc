#include "domain/models/row_codec.h"

#include "core/errors/errors.h"
#include "core/database/sqlite/sql_statement_row.h"
#include "core/utils/date_key.h"
#include "core/utils/stored_text_utf8.h"

#include <limits>

namespace orvel {

qint64 truncateReal(double value)
{
    // 2^63 is exactly representable; anything at or beyond it would make the cast undefined.
    constexpr double limit = 9223372036854775808.0;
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

bool readFlag(const SqlColumns &row, const QString &column, bool nullValue)
{
    const std::optional<qint64> value = row.optionalInteger(column);
    return value ? *value == 1 : nullValue;
}

namespace {

// A text column read by `fromUtf8` straight from a statement's bytes, else by `fromText`;
// nothing for NULL.
template <class Value>
std::optional<Value> readOptionalStoredText(const SqlColumns &row, const QString &column,
                                            Value (*fromUtf8)(QByteArrayView), Value (*fromText)(const QString &))
{
    if (const auto *inPlace = dynamic_cast<const SqlStatementRow *>(&row)) {
        const std::optional<QByteArrayView> text = inPlace->optionalUtf8View(column);
        return text ? std::optional<Value>(fromUtf8(*text)) : std::nullopt;
    }
    const std::optional<QString> text = row.optionalText(column);
    return text ? std::optional<Value>(fromText(*text)) : std::nullopt;
}

} // namespace

Instant readInstant(const SqlColumns &row, const QString &column)
{
    if (std::optional<Instant> instant = readOptionalInstant(row, column))
        return *instant;
    // NULL: the TypeError of a required text.
    return Instant::parse(row.text(column));
}

Instant readLocalInstant(const SqlColumns &row, const QString &column)
{
    return readInstant(row, column).toLocal();
}

std::optional<Instant> readOptionalInstant(const SqlColumns &row, const QString &column)
{
    return readOptionalStoredText(row, column, parseInstantUtf8, Instant::parse);
}

std::optional<Instant> readOptionalDay(const SqlColumns &row, const QString &column)
{
    return readOptionalStoredText(row, column, parseDateKeyUtf8, parseDateKey);
}

std::optional<Json> parseJsonList(const QString &text)
{
    try {
        Json decoded = parseJson(text);
        return decoded.is_array() ? std::optional<Json>(std::move(decoded)) : std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

SqlValue instantValue(const std::optional<Instant> &instant)
{
    if (!instant)
        return SqlValue();
    requireStorableDay(*instant);
    return SqlValue(instant->toIsoString());
}

SqlValue dayValue(const std::optional<Instant> &day)
{
    return day ? SqlValue(storableDateKey(*day)) : SqlValue();
}

} // namespace orvel
