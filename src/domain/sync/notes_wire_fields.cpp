/*
 * Reads and writes the single fields that folder and document payloads share. A decoder calls
 * checkEnvelope first, since the field readers index the object without looking whether a key
 * exists. Each reader then refuses a wrong JSON type before it looks at the content, and times
 * also compares the three instants with each other. The writers produce the canonical form, with
 * null for an absent value.
 */
#include "domain/sync/notes_wire_fields.h"

#include "core/utils/text.h"
#include "domain/document/document_json.h"
#include "domain/document/text_document_block.h"
#include "domain/sync/notes_wire_budget.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel::notes_wire {
namespace {

bool isLeapYear(int year)
{
    // 2000 and 2024 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must already be known to lie within 1 to 12.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

QString text(const Json &value)
{
    if (!value.is_string())
        throw notesWireError();
    return jsonQString(value);
}

Instant instant(const Json &value)
{
    // "\z" rather than "$": PCRE's "$" also matches before a final line break.
    static const QRegularExpression pattern(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})"
                                            "(?:\\.([0-9]{1,6}))?(Z|([+-])([0-9]{2}):([0-9]{2}))\\z"_s);
    const QRegularExpressionMatch match = pattern.match(text(value));
    if (!match.hasMatch())
        throw notesWireError();
    const auto field = [&](int group) { return match.captured(group).toInt(); };
    const int year = field(1), month = field(2), day = field(3);
    const int hour = field(4), minute = field(5), second = field(6);
    // The month is tested before daysInMonth uses it. A leap second, written as 60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 59)
        throw notesWireError();
    // Padding on the right turns the fraction into microseconds: "5" becomes 500000, which is 500
    // ms and 0 µs, and a missing fraction becomes 0.
    const int microsecond = match.captured(7).leftJustified(6, u'0').toInt();
    qint64 offsetMinutes = 0;
    if (match.captured(8) != u"Z"_s) {
        const int offsetHour = field(10), offsetMinute = field(11);
        if (offsetHour > 23 || offsetMinute > 59)
            throw notesWireError();
        offsetMinutes = (match.captured(9) == u"-"_s ? -1 : 1) * (offsetHour * 60 + offsetMinute);
    }
    // The offset is subtracted to reach UTC: 12:00+03:00 gives 180 minutes and becomes 09:00Z.
    const Instant result = Instant::utc(year, month, day, hour, minute, second, microsecond / 1000, microsecond % 1000)
                               .addSeconds(-offsetMinutes * 60);
    // The year is tested after the shift, because an offset can carry it out of range:
    // 9999-12-31T23:30:00-01:00 falls in year 10000.
    if (result.year() < 1 || result.year() > 9999)
        throw notesWireError();
    return result;
}

std::optional<Instant> optionalInstant(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return instant(value);
}

} // namespace

void checkEnvelope(const Json &value, std::initializer_list<std::string_view> keys)
{
    if (!jsonHasExactKeys(value, keys) || jsonInteger(value["payload_version"]) != 1)
        throw notesWireError();
    validateNotesWireBudget(value);
}

QString identity(const Json &value)
{
    QString id = text(value);
    if (!isTextDocumentIdentity(id))
        throw notesWireError();
    return id;
}

std::optional<QString> optionalIdentity(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return identity(value);
}

QString name(const Json &value)
{
    QString candidate = text(value);
    // The length counts UTF-16 units, so a character outside the basic plane takes two of the 200.
    if (candidate.isEmpty() || candidate.size() > 200 || trimEcma(candidate) != candidate)
        throw notesWireError();
    for (const QChar unit : candidate)
        if (unit.unicode() < 0x20 || unit.unicode() == 0x7f)
            throw notesWireError();
    return candidate;
}

Times times(const Json &value)
{
    Times times{.createdAt = instant(value["created_at"]),
                .updatedAt = instant(value["updated_at"]),
                .trashedAt = optionalInstant(value["trashed_at"])};
    // Equal instants pass: a row may be trashed at the very moment of its last update.
    if (times.updatedAt.isBefore(times.createdAt)
        || (times.trashedAt && (times.trashedAt->isBefore(times.createdAt) || times.trashedAt->isAfter(times.updatedAt))))
        throw notesWireError();
    return times;
}

void writeTimes(Json &map, const Times &times)
{
    // An instant received with an offset leaves in UTC.
    const auto text = [](const Instant &instant) { return jsonStringValue(instant.toUtc().toIsoString()); };
    map["created_at"] = text(times.createdAt);
    map["updated_at"] = text(times.updatedAt);
    map["trashed_at"] = times.trashedAt ? text(*times.trashedAt) : Json(nullptr);
}

Json optionalText(const std::optional<QString> &text)
{
    return text ? jsonStringValue(*text) : Json(nullptr);
}

} // namespace orvel::notes_wire
