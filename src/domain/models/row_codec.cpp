#include "domain/models/row_codec.h"

#include "core/utils/date_key.h"

namespace orvel {

bool readFlag(const SqlRow &row, const QString &column, bool nullValue)
{
    const std::optional<qint64> value = row.optionalInteger(column);
    return value ? *value == 1 : nullValue;
}

Instant readInstant(const SqlRow &row, const QString &column)
{
    return Instant::parse(row.text(column));
}

Instant readLocalInstant(const SqlRow &row, const QString &column)
{
    return readInstant(row, column).toLocal();
}

std::optional<Instant> readOptionalInstant(const SqlRow &row, const QString &column)
{
    const std::optional<QString> text = row.optionalText(column);
    return text ? std::optional<Instant>(Instant::parse(*text)) : std::nullopt;
}

std::optional<Instant> readOptionalDay(const SqlRow &row, const QString &column)
{
    const std::optional<QString> text = row.optionalText(column);
    return text ? std::optional<Instant>(parseDateKey(*text)) : std::nullopt;
}

SqlValue instantValue(const std::optional<Instant> &instant)
{
    return instant ? SqlValue(instant->toIsoString()) : SqlValue();
}

SqlValue dayValue(const std::optional<Instant> &day)
{
    return day ? SqlValue(dateKey(*day)) : SqlValue();
}

} // namespace orvel
