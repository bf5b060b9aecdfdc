#pragma once

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <compare>
#include <optional>

namespace orvel {

// A point in time with microsecond precision, in UTC or in the local zone (the
// C library's, so TZ is honoured). Field accessors read the value's own zone.
class Instant {
public:
    constexpr Instant() = default;

    static Instant fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc = false);
    static Instant fromSecondsSinceEpoch(qint64 seconds, bool isUtc = false);
    // Out-of-range fields roll over as a calendar does (month 13 is January next year).
    static Instant utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0, int microsecond = 0);
    static Instant local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0, int microsecond = 0);
    static Instant now(); // local

    // The lenient ISO-8601 reader: a zone designator gives UTC, none gives local. Beyond
    // 100,000,000 days from 1970-01-01 a text reads as nothing. Throws FormatError for any
    // other text.
    static Instant parse(QAnyStringView text);
    static std::optional<Instant> tryParse(QAnyStringView text);
    // The same grammar read as the stored convention: a text without a zone designator
    // is UTC, so a legacy row means one moment whatever zone the machine is in.
    static std::optional<Instant> tryParseStored(const QString &text);

    qint64 microsecondsSinceEpoch() const { return _microseconds; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return _isUtc; }
    Instant toUtc() const { return fromMicrosecondsSinceEpoch(_microseconds, true); }
    Instant toLocal() const { return fromMicrosecondsSinceEpoch(_microseconds, false); }

    int year() const { return fields().year; }
    int month() const { return fields().month; }
    int day() const { return fields().day; }
    int hour() const { return fields().hour; }
    int minute() const { return fields().minute; }
    int second() const { return fields().second; }
    int millisecond() const { return fields().microsecond / 1000; }
    int microsecond() const { return fields().microsecond % 1000; }
    int weekday() const; // 1 Monday .. 7 Sunday
    QDate date() const;  // the calendar day in the value's own zone
    // Seconds east of UTC in effect at this instant (0 for UTC values).
    int utcOffsetSeconds() const;

    Instant addMicroseconds(qint64 microseconds) const;
    Instant addSeconds(qint64 seconds) const { return addMicroseconds(seconds * 1000000); }
    // Microseconds from this instant to `other` (negative when other is earlier).
    qint64 microsecondsUntil(const Instant &other) const { return other._microseconds - _microseconds; }
    // Whole seconds from this instant to `other`, cut toward zero.
    qint64 secondsUntil(const Instant &other) const { return microsecondsUntil(other) / 1000000; }

    bool isBefore(const Instant &other) const { return _microseconds < other._microseconds; }
    bool isAfter(const Instant &other) const { return _microseconds > other._microseconds; }
    bool isAtSameMomentAs(const Instant &other) const { return _microseconds == other._microseconds; }
    int compareTo(const Instant &other) const;

    // Same moment and same kind (UTC or local).
    bool operator==(const Instant &other) const = default;

    // YYYY-MM-DDTHH:MM:SS.mmm[uuu][Z]: microseconds only when non-zero, "Z" for UTC.
    QString toIsoString() const;

    struct Fields {
        int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, microsecond = 0;
    };
    Fields fields() const;

private:
    qint64 _microseconds = 0;
    bool _isUtc = false;
};

// While one lives on this thread, local times are read in the zone as it was when the first
// of them began: a read of many rows looks at TZ and the clock once, not once per instant.
// The zone is seen anew by the next read, as it is outside any.
class LocalZoneHold {
public:
    LocalZoneHold();
    ~LocalZoneHold();
    LocalZoneHold(const LocalZoneHold &) = delete;
    LocalZoneHold &operator=(const LocalZoneHold &) = delete;
};

// The later and the earlier of two moments; `b` on a tie.
inline const Instant &later(const Instant &a, const Instant &b) { return a.isAfter(b) ? a : b; }
inline const Instant &earlier(const Instant &a, const Instant &b) { return a.isBefore(b) ? a : b; }

// Local midnight of a calendar day.
Instant localMidnight(const QDate &day);
// Local midnight of the local calendar day the instant falls on.
Instant startOfLocalDay(const Instant &instant);

} // namespace orvel
