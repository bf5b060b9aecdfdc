/*
 * Turns calendar days into sortable text keys and day numbers, reads keys back, and splits tracked
 * seconds over local days. The Instant overloads take the value's own date and pass it to the
 * QDate ones.
 */
#include "core/utils/date_key.h"

#include "core/errors/errors.h"
#include "core/utils/ascii_digits.h"
#include "core/utils/text.h"

#include <QStringList>
#include <algorithm>

namespace orvel {

QString dateKey(const QDate &day)
{
    // Padding never cuts: year 7 becomes "0007", but year 12345 keeps its five digits and would
    // sort wrongly as text.
    return QString::number(day.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
        + QString::number(day.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
        + QString::number(day.day()).rightJustified(2, QLatin1Char('0'));
}

QString dateKey(const Instant &instant)
{
    return dateKey(instant.date());
}

void requireStorableDay(const Instant &value)
{
    const int year = value.year();
    if (year < 1 || year > 9999)
        throw ArgumentError(QStringLiteral("Tarih 1 ile 9999 yılları arasında olmalı."));
}

QString storableDateKey(const Instant &day)
{
    requireStorableDay(day);
    return dateKey(day);
}

Instant parseDateKey(QAnyStringView key)
{
    // The form dateKey writes, read without splitting: the fields the split below gives it.
    const std::optional<Instant> written = key.visit([](auto view) -> std::optional<Instant> {
        if (view.size() != 10 || ascii::unitAt(view, 4) != u'-' || ascii::unitAt(view, 7) != u'-')
            return std::nullopt;
        const auto year = ascii::digitsAt(view, 0, 4), month = ascii::digitsAt(view, 5, 2),
                   day = ascii::digitsAt(view, 8, 2);
        // Not an error yet, as the split below decides: "2024-ab-05" fails there with FormatError,
        // while the shorter "2024-1-5" is read as a day.
        if (!year || !month || !day)
            return std::nullopt;
        return Instant::local(int(*year), int(*month), int(*day));
    });
    if (written)
        return *written;
    const QStringList parts = textOf(key).split(QLatin1Char('-'));
    // Parts after the third are ignored, so "2024-01-05-x" reads as 5 January 2024.
    if (parts.size() < 3)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range 0..%1: 2").arg(parts.size() - 1),
                         QStringLiteral("index"), QString::number(2));
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString &part = parts[i];
        fields[i] = part.toInt(&ok, 10);
        if (!ok)
            throw FormatError(QStringLiteral("Invalid radix-10 number: ") + part);
    }
    return Instant::local(fields[0], fields[1], fields[2]);
}

int dateSerial(const QDate &day)
{
    return static_cast<int>(QDate(2000, 1, 1).daysTo(day));
}

int dateSerial(const Instant &instant)
{
    return dateSerial(instant.date());
}

QDate weekStartOf(const QDate &day)
{
    // Qt numbers Monday 1 and Sunday 7, so a Monday stays where it is and a Sunday goes back six
    // days.
    return day.addDays(1 - day.dayOfWeek());
}

std::map<QString, qint64> distributeDurationByDate(qint64 seconds, const Instant &startValue, const Instant &endValue)
{
    std::map<QString, qint64> shares;
    if (seconds < 1)
        return shares;
    const Instant start = startValue.toLocal();
    const Instant end = endValue.toLocal();
    if (!end.isAfter(start)) {
        shares[dateKey(start)] = seconds;
        return shares;
    }
    const qint64 total = start.secondsUntil(end);
    // Keeps the division by total below from dividing by zero.
    if (total == 0) {
        shares[dateKey(start)] = seconds;
        return shares;
    }

    Instant position = start;
    Instant currentDay = start;
    qint64 previousCumulative = 0;
    while (position.isBefore(end)) {
        const QDate day = currentDay.date();
        // Asking for the next date's midnight, rather than adding 24 hours, allows for days of 23
        // or 25 hours where the clocks change.
        const Instant nextBoundary = localMidnight(day.addDays(1));
        const Instant segmentEnd = earlier(nextBoundary, end);
        const qint64 elapsed = std::clamp<qint64>(start.secondsUntil(segmentEnd), 0, total);
        // Each share is the difference of two rounded-down running totals, so rounding losses
        // don't add up. For 10 seconds over 23:00 to 02:00, total is 10800: the first day gets
        // 3600 * 10 / 10800 = 3, the second 10 - 3 = 7.
        const qint64 cumulative = elapsed * seconds / total;
        const qint64 share = cumulative - previousCumulative;
        previousCumulative = cumulative;
        // A day whose share rounds to zero gets no entry.
        if (share > 0)
            shares[dateKey(currentDay)] += share;
        currentDay = earlier(end, nextBoundary);
        // A boundary that does not move past the position would repeat this round forever.
        if (!segmentEnd.isAfter(position))
            break;
        position = segmentEnd;
    }
    // Left over only when the loop stopped early; it goes to the latest day that has a share, or
    // to the start day.
    const qint64 remainder = seconds - previousCumulative;
    if (remainder > 0)
        shares[shares.empty() ? dateKey(start) : shares.rbegin()->first] += remainder;
    return shares;
}

} // namespace orvel
