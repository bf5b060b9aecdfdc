/*
 * Expands a recurrence rule into calendar days and derives the sync ids tied to those days. The
 * constructor checks the rule once, and the walkers build on that: a positive interval and
 * strictly ascending weekdays that fit the frequency. Queries end in `_occurrences`, which clips
 * the range to the rule's own days and picks the walker for the frequency. A walker jumps by
 * division to the start of the range, then emits days until the end or the limit.
 */
#include "domain/recurrence/recurrence_schedule.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "core/utils/text.h"

#include <QStringList>
#include <algorithm>

namespace orvel {
namespace {

const QDate kLastDay(9999, 12, 31);
constexpr int kRecurrenceScheduleMaxSyncIdLength = 256;

Instant utcMidnight(const QDate &day)
{
    return Instant::utc(day.year(), day.month(), day.day());
}

QString listText(const std::vector<int> &values)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Ceiling of a / b for a >= 0 and b > 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

} // namespace

Instant normalizeDate(const Instant &dateTime)
{
    return utcMidnight(dateTime.date());
}

// Weekdays are checked in the initializer list, so a bad one is reported before a bad interval or
// end day.
RecurrenceSchedule::RecurrenceSchedule(const Instant &startDate, RecurrenceFrequency frequency, int interval,
                                       const std::optional<Instant> &endDate, std::vector<int> weekdays)
    : _startDate(startDate.date()),
      _frequency(frequency),
      _interval(interval),
      _endDate(endDate ? std::optional<QDate>(endDate->date()) : std::nullopt),
      _weekdays(_validateAndFreezeWeekdays(frequency, weekdays))
{
    // The walkers divide by the interval and advance by it, so zero would divide by zero and a
    // negative value would walk backwards.
    if (interval < 1)
        throw ArgumentError(QStringLiteral("must be at least 1"), QStringLiteral("interval"), QString::number(interval));
    if (_endDate && *_endDate < _startDate)
        throw ArgumentError(QStringLiteral("must not be before startDate"), QStringLiteral("endDate"),
                            endDate->toIsoString());
}

Instant RecurrenceSchedule::startDate() const
{
    return utcMidnight(_startDate);
}

std::optional<Instant> RecurrenceSchedule::endDate() const
{
    if (!_endDate)
        return std::nullopt;
    return utcMidnight(*_endDate);
}

std::vector<int> RecurrenceSchedule::_validateAndFreezeWeekdays(RecurrenceFrequency frequency,
                                                                const std::vector<int> &weekdays)
{
    const auto fail = [&](const QString &message) {
        throw ArgumentError(message, QStringLiteral("weekdays"), listText(weekdays));
    };
    std::vector<int> copy = weekdays;
    if (std::any_of(copy.begin(), copy.end(), [](int day) { return day < 1 || day > 7; }))
        fail(QStringLiteral("must contain ISO 1..7"));
    // Comparing neighbours with `<=` rejects {3, 1} as well as {3, 3}. `_selectedWeekdays` needs
    // this order to stop at the first day past the end.
    for (std::size_t i = 1; i < copy.size(); ++i)
        if (copy[i] <= copy[i - 1])
            fail(QStringLiteral("must be unique and sorted in ascending order"));
    switch (frequency) {
    case RecurrenceFrequency::weekly:
        if (copy.size() != 1)
            fail(QStringLiteral("weekly recurrence requires exactly one ISO weekday"));
        break;
    case RecurrenceFrequency::selectedWeekdays:
        if (copy.empty())
            fail(QStringLiteral("selectedWeekdays requires at least one ISO weekday"));
        break;
    case RecurrenceFrequency::daily:
    case RecurrenceFrequency::monthly:
        if (!copy.empty())
            fail(recurrenceFrequencyText(frequency) + QStringLiteral(" does not accept weekdays"));
        break;
    }
    return copy;
}

std::vector<Instant> RecurrenceSchedule::occurrencesInRange(const Instant &rangeStart, const Instant &rangeEnd,
                                                            int limit) const
{
    if (limit < 1 || limit > kMaxLimit)
        throw ArgumentError(QStringLiteral("must be between 1 and 256"), QStringLiteral("limit"),
                            QString::number(limit));
    const QDate start = rangeStart.date();
    const QDate end = rangeEnd.date();
    if (end < start)
        throw ArgumentError(QStringLiteral("rangeEnd must not be before rangeStart"));
    return _occurrences(start, end, limit);
}

std::vector<Instant> RecurrenceSchedule::_occurrences(const QDate &rangeStart, const QDate &rangeEnd, int limit) const
{
    // After clipping, the walkers can rely on a start that is not before the series start. A range
    // wholly outside the series gives an empty list, not an error.
    const QDate start = std::max(_startDate, rangeStart);
    const QDate end = _endDate ? std::min(*_endDate, rangeEnd) : rangeEnd;
    std::vector<Instant> days;
    if (end < start)
        return days;
    days.reserve(static_cast<std::size_t>(std::min<qint64>(limit, start.daysTo(end) + 1)));
    switch (_frequency) {
    case RecurrenceFrequency::daily: _daily(start, end, limit, days); break;
    case RecurrenceFrequency::weekly: _weekly(start, end, limit, days); break;
    case RecurrenceFrequency::monthly: _monthly(start, end, limit, days); break;
    case RecurrenceFrequency::selectedWeekdays: _selectedWeekdays(start, end, limit, days); break;
    }
    return days;
}

void RecurrenceSchedule::_daily(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const
{
    const qint64 step = _interval;
    // Rounding up keeps the rhythm of the series: with a start on 1 January, step 3 and a range
    // from 6 January, ceil(5 / 3) = 2 steps lead to 7 January.
    QDate day = _addDays(_startDate, step * ceilDiv(_daysBetween(_startDate, start), step));
    for (; day <= end && static_cast<int>(out.size()) < limit; day = _addDays(day, step))
        out.push_back(utcMidnight(day));
}

void RecurrenceSchedule::_weekly(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const
{
    const qint64 step = qint64(7) * _interval;
    const QDate monday = _addDays(_startDate, 1 - _startDate.dayOfWeek());
    QDate day = _addDays(monday, _weekdays.front() - 1);
    // The interval counts from the first matching weekday on or after the start, not from the
    // start's week. For a Wednesday start, Monday as weekday and interval 2, the first day is the
    // Monday 5 days later; `_selectedWeekdays` would give the one 12 days later.
    if (day < _startDate)
        day = _addDays(day, 7);
    if (day < start)
        day = _addDays(day, step * ceilDiv(_daysBetween(day, start), step));
    for (; day <= end && static_cast<int>(out.size()) < limit; day = _addDays(day, step))
        out.push_back(utcMidnight(day));
}

QDate RecurrenceSchedule::_monthOccurrence(qint64 monthOffset) const
{
    // The day is always derived from the start's day of month, so a start on the 31st
    // returns to the 31st after a shorter month.
    const qint64 monthIndex = _startDate.month() - 1 + monthOffset;
    // Month and year come from a zero-based month count, which must not be negative: 31 January
    // 2023 with offset 13 gives index 13, so February 2024 and, after the cap, the 29th.
    const QDate first(_startDate.year() + static_cast<int>(monthIndex / 12), static_cast<int>(monthIndex % 12) + 1, 1);
    return QDate(first.year(), first.month(), std::min(_startDate.day(), first.daysInMonth()));
}

void RecurrenceSchedule::_monthly(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const
{
    const qint64 step = _interval;
    qint64 offset = qint64(start.year() - _startDate.year()) * 12 + (start.month() - _startDate.month());
    offset = std::max<qint64>(offset, 0);
    offset = ceilDiv(offset, step) * step;
    // The right month can still hold a day before the range. A series from 10 January with
    // interval 2 and a range from 20 March first gets offset 2, 10 March, then moves to offset 4,
    // 10 May.
    if (_monthOccurrence(offset) < start)
        offset += step;
    for (QDate day = _monthOccurrence(offset); day <= end && static_cast<int>(out.size()) < limit;
         offset += step, day = _monthOccurrence(offset))
        out.push_back(utcMidnight(day));
}

void RecurrenceSchedule::_selectedWeekdays(const QDate &start, const QDate &end, int limit,
                                           std::vector<Instant> &out) const
{
    const qint64 periodDays = qint64(7) * _interval;
    const QDate anchor = _addDays(_startDate, 1 - _startDate.dayOfWeek());
    const qint64 q = _daysBetween(anchor, start) / periodDays;
    // Periods count from the Monday of the start's week, which keeps that week as number 0. The
    // loop has no bound of its own: it ends at a day past `end` or at the limit, so it depends on
    // the weekday list not being empty.
    for (qint64 period = std::max<qint64>(0, q - 1);; ++period) {
        const QDate monday = _addDays(anchor, periodDays * period);
        for (int weekday : _weekdays) {
            const QDate day = _addDays(monday, weekday - 1);
            // The effective start is never before the start day, so this also skips the
            // start week's days that precede the start.
            if (day < start)
                continue;
            if (day > end)
                return;
            out.push_back(utcMidnight(day));
            if (static_cast<int>(out.size()) >= limit)
                return;
        }
    }
}

Instant RecurrenceSchedule::firstOccurrence() const
{
    // One hit is enough, so an open rule can search up to the last day. A Friday rule that starts
    // on Monday and ends on Wednesday finds none.
    const std::vector<Instant> first = occurrencesInRange(startDate(), endDate().value_or(utcMidnight(kLastDay)), 1);
    if (first.empty())
        throw StateError(QStringLiteral("The recurrence schedule has no occurrence"));
    return first.front();
}

// Calls `_occurrences` directly because `occurrencesInRange` throws when the end precedes the
// start, which here just means that nothing follows.
std::optional<Instant> RecurrenceSchedule::nextOccurrenceAfter(const Instant &day) const
{
    // A day at or after the end day leaves an empty effective range.
    const std::vector<Instant> found = _occurrences(day.date().addDays(1), _endDate.value_or(kLastDay), 1);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

void RecurrenceSchedule::_validateSyncId(const QString &seriesSyncId)
{
    // The colon separates the parts of a task sync id, so a series id may not contain one. The id
    // is checked but not trimmed, so outer blanks change the derived ids.
    if (trimUnicode(seriesSyncId).isEmpty() || seriesSyncId.contains(QLatin1Char(':')))
        throw ArgumentError(QStringLiteral("must be non-empty and colon-free"), QStringLiteral("seriesSyncId"),
                            seriesSyncId);
}

QString RecurrenceSchedule::_sha256(const QString &text)
{
    return sha256Hex(text.toUtf8());
}

QString RecurrenceSchedule::overrideSyncId(const QString &seriesSyncId, const Instant &occurrenceDate,
                                           RecurrenceOverrideScope scope)
{
    _validateSyncId(seriesSyncId);
    // The scope is part of the hashed text, so a single and a future override of the same day get
    // different ids. Changing the order or separators would change every id.
    const QString material = seriesSyncId + QLatin1Char('|') + dateKey(occurrenceDate) + QLatin1Char('|')
        + toCode(scope);
    return QStringLiteral("task-rec-override-v1:") + _sha256(material);
}

QString RecurrenceSchedule::occurrenceTaskSyncId(const QString &seriesSyncId, const Instant &occurrenceDate)
{
    _validateSyncId(seriesSyncId);
    const QString prefix = QStringLiteral("task-rec-task-v1:");
    const QString suffix = QLatin1Char(':') + dateKey(occurrenceDate);
    const QString id = prefix + seriesSyncId + suffix;
    // A series id may itself be 256 characters long, so prefix and day can push the result over
    // the limit. Only then is the series id replaced by its hash; the day stays readable in both
    // forms.
    if (id.size() <= kRecurrenceScheduleMaxSyncIdLength)
        return id;
    return prefix + _sha256(seriesSyncId) + suffix;
}

} // namespace orvel
