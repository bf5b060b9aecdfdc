#pragma once

#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "domain/recurrence/recurrence_frequency.h"
#include "domain/recurrence/recurrence_override_scope.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The calendar day of a date-time, taken from its own zone's year, month and day and
// carried as midnight UTC. Recurrence days live in UTC so that their arithmetic is free
// of daylight-saving effects. `dateKey` (core/utils/date_key.h) gives the day's text.
Instant normalizeDate(const Instant &dateTime);

// The rule of a recurring task series: from a start day, every `interval` days, weeks or
// months, or on chosen ISO weekdays of every `interval`-th week, up to an optional
// inclusive end day. Every query works on calendar days alone.
class RecurrenceSchedule {
public:
    static constexpr int kMaxLimit = 256;

    // Throws ArgumentError naming the first invalid argument. Weekdays are never sorted
    // or de-duplicated for the caller.
    RecurrenceSchedule(const Instant &startDate, RecurrenceFrequency frequency, int interval,
                       const std::optional<Instant> &endDate = std::nullopt, std::vector<int> weekdays = {});

    Instant startDate() const;
    RecurrenceFrequency frequency() const { return _frequency; }
    int interval() const { return _interval; }
    std::optional<Instant> endDate() const;
    // ISO weekdays (1 Monday .. 7 Sunday), strictly ascending.
    const std::vector<int> &weekdays() const { return _weekdays; }

    // The occurrence days of the inclusive range, ascending, at most `limit` (1..256) of them.
    std::vector<Instant> occurrencesInRange(const Instant &rangeStart, const Instant &rangeEnd,
                                            int limit = kMaxLimit) const;
    // Throws StateError when the rule has no occurrence at all.
    Instant firstOccurrence() const;
    // The first occurrence strictly after the calendar day of `day`.
    std::optional<Instant> nextOccurrenceAfter(const Instant &day) const;

    // Identities that every device computes alike for the same series and day.
    static QString overrideSyncId(const QString &seriesSyncId, const Instant &occurrenceDate,
                                  RecurrenceOverrideScope scope);
    static QString occurrenceTaskSyncId(const QString &seriesSyncId, const Instant &occurrenceDate);

private:
    static std::vector<int> _validateAndFreezeWeekdays(RecurrenceFrequency frequency, const std::vector<int> &weekdays);
    static void _validateSyncId(const QString &seriesSyncId);
    static QString _sha256(const QString &text);
    static qint64 _daysBetween(const QDate &first, const QDate &second) { return first.daysTo(second); }
    static QDate _addDays(const QDate &day, qint64 days) { return day.addDays(days); }

    std::vector<Instant> _occurrences(const QDate &rangeStart, const QDate &rangeEnd, int limit) const;
    void _daily(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const;
    void _weekly(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const;
    void _monthly(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const;
    QDate _monthOccurrence(qint64 monthOffset) const;
    void _selectedWeekdays(const QDate &start, const QDate &end, int limit, std::vector<Instant> &out) const;

    QDate _startDate;
    RecurrenceFrequency _frequency;
    int _interval;
    std::optional<QDate> _endDate;
    std::vector<int> _weekdays;
};

} // namespace orvel
