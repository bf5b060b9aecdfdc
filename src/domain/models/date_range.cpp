/*
 * Builds day ranges from instants or from strict JSON and writes them back as date keys. Both
 * paths end in the constructor, which reduces the bounds to midnights before checking them, so
 * equality and hash work on whole days.
 */
#include "domain/models/date_range.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "domain/models/value_hash.h"

namespace orvel {
namespace {

// "YYYY-MM-DD" with ASCII digits; anything else is not a bound text at all.
bool hasDateKeyShape(const QString &text)
{
    // The length test comes first because the index accesses after it need ten characters.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isEcmaDigit(text[i].unicode()))
            return false;
    return true;
}

std::optional<Instant> readBound(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_string()) {
        const QString text = jsonText(found->get<std::string>());
        if (hasDateKeyShape(text)) {
            const QDate day(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
            // A day that does not exist (2025-02-30, month 13) would not write back as the
            // same text; with the shape fixed, validity is that test.
            if (!day.isValid())
                throw FormatError(QStringLiteral("Invalid date range bound: ") + text);
            return localMidnight(day);
        }
    }
    // Reached by values that are not strings and by strings of another shape, such as "2025-1-5",
    // so both give this message.
    throw FormatError(QStringLiteral("Date range bound must be a string"));
}

} // namespace

DateRange::DateRange(const std::optional<Instant> &from, const std::optional<Instant> &to)
    : _from(_dateOnly(from)), _to(_dateOnly(to))
{
    if (!_from && !_to)
        throw ArgumentError(QStringLiteral("A date range needs at least one bound"));
    // Compared after the reduction to days: a start at 18:00 and an end at 09:00 of the same day
    // make a valid one-day range.
    if (_from && _to && _from->isAfter(*_to))
        throw ArgumentError(QStringLiteral("Date range start must not be after its end"));
}

std::optional<Instant> DateRange::_dateOnly(const std::optional<Instant> &bound)
{
    if (!bound)
        return std::nullopt;
    return localMidnight(bound->date());
}

DateRange DateRange::fromJson(const Json &value)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("Date range must be an object"));
    // Unknown keys are refused before a bound is read, so a misspelled "form" is reported instead
    // of passing as an open start.
    for (const auto &entry : value.items())
        if (entry.key() != "from" && entry.key() != "to")
            throw FormatError(QStringLiteral("Unknown date range bound: ") + jsonText(entry.key()));
    // Separate statements fix the order, so a bad "from" is reported before a bad "to". An empty
    // object or reversed bounds get past the reader and fail in the constructor with
    // ArgumentError.
    const std::optional<Instant> from = readBound(value, "from");
    const std::optional<Instant> to = readBound(value, "to");
    return DateRange(from, to);
}

Json DateRange::toJson() const
{
    Json json = Json::object();
    if (_from)
        json["from"] = jsonString(dateKey(*_from));
    if (_to)
        json["to"] = jsonString(dateKey(*_to));
    return json;
}

std::size_t DateRange::hash() const
{
    return hashCombine(hashOf(_from), hashOf(_to));
}

} // namespace orvel
