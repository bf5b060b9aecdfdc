/*
 * Checks loosely typed JSON values and turns them into typed ones, with an empty result for
 * whatever does not fit. Lookups hand back a pointer into the map, or null, and the readers accept
 * that null, so a lookup can be passed straight to a reader without a check between.
 */
#include "core/platform/channel_values.h"

#include "core/utils/text.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {

const Json *channelEntry(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &*found;
}

std::optional<QString> nonEmptyText(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    // Trimmed before the emptiness check, so " a " gives "a" and a text of blanks alone gives
    // nothing.
    QString text = trimUnicode(jsonText(value->get_ref<const std::string &>()));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> integerValue(const Json *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // A value above the signed maximum would come out negative from the conversion below.
    if (value->is_number_unsigned()
        && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value->get<qint64>();
}

std::optional<qint64> positiveId(const Json *value)
{
    if (!value)
        return std::nullopt;
    std::optional<qint64> id;
    // 7.5 leaves a remainder of 0.5 and is refused. The bound 9.2e18 lies just under the largest
    // qint64, about 9.22e18, so the cast cannot overflow.
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Only integral doubles of the 64-bit range convert; NaN and infinities fail the remainder.
        if (std::fmod(number, 1.0) == 0.0 && std::abs(number) < 9.2e18)
            id = qint64(number);
    } else {
        id = integerValue(value);
    }
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

std::optional<Instant> parseDateOnly(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    static const QRegularExpression pattern(u"^(\\d{4})-(\\d{2})-(\\d{2})$"_s);
    // \d of the pattern is the ASCII digits only, as the native side writes them.
    const QString text = jsonText(value->get_ref<const std::string &>());
    // The pattern's $ also matches before a final line break; the character check below refuses
    // such a text.
    const auto match = pattern.match(text);
    if (!match.hasMatch() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == u'-' || isEcmaDigit(c.unicode());
        }))
        return std::nullopt;
    const int year = match.captured(1).toInt();
    // QDate refuses days the calendar lacks: "2023-02-30" fits the pattern but gives an invalid
    // date.
    const QDate day(year, match.captured(2).toInt(), match.captured(3).toInt());
    if (year < 2000 || year > 2100 || !day.isValid())
        return std::nullopt;
    return localMidnight(day);
}

bool hasNonNull(const Json &map, const char *key)
{
    const Json *value = channelEntry(map, key);
    return value && !value->is_null();
}

} // namespace orvel
