#include "core/utils/instant.h"

#include "core/errors/errors.h"
#include "core/utils/ascii_digits.h"
#include "core/utils/text.h"

#include <QRegularExpression>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

namespace orvel {
namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kSecondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void civilFromDays(qint64 days, int &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<qint64>(yoe) + era * 400 + (month <= 2));
}

// Seconds since the epoch of UTC fields, any of which may be out of range.
qint64 utcSeconds(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    const qint64 monthIndex = month - 1;
    year += floorDiv(monthIndex, 12);
    const qint64 normalizedMonth = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    const qint64 days = daysFromCivil(year, static_cast<unsigned>(normalizedMonth), 1) + (day - 1);
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

qint64 mktimeSeconds(qint64 days, qint64 hour, qint64 minute, qint64 second)
{
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = static_cast<int>(hour);
    tm.tm_min = static_cast<int>(minute);
    tm.tm_sec = static_cast<int>(second);
    tm.tm_isdst = -1;
    return static_cast<qint64>(std::mktime(&tm));
}

// The zone's offset east of UTC at `seconds` since the epoch; nothing when the C library
// cannot say.
std::optional<qint64> offsetAt(qint64 seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    return tm.tm_gmtoff;
}

// The one offset the local zone has over every moment that reads as a time of local day
// `days`, or nothing when a change of offset makes some of its times missing, twice there
// or unsure. Such a change is seen when the offset differs a day before, at the start, at
// the end or a day after: the zones change at most once in so short a time.
std::optional<qint64> steadyOffsetOfDay(qint64 days)
{
    const qint64 dayStart = days * kSecondsPerDay;
    const std::optional<qint64> offset = offsetAt(dayStart + kSecondsPerDay / 2);
    if (!offset)
        return std::nullopt;
    const qint64 start = dayStart - *offset;
    const qint64 end = start + kSecondsPerDay;
    for (const qint64 probe : {start - kSecondsPerDay, start, end, end + kSecondsPerDay}) {
        if (offsetAt(probe) != offset)
            return std::nullopt;
    }
    return offset;
}

// The local zone as this thread last saw it: the TZ text, and the offset and name the C
// library gives a winter and a summer moment.
struct ZoneStamp {
    std::optional<std::string> tz;
    std::array<std::pair<long, std::string>, 2> probes;
    bool operator==(const ZoneStamp &) const = default;
};

ZoneStamp currentZoneStamp(const char *tz)
{
    ZoneStamp stamp{tz ? std::optional<std::string>(tz) : std::nullopt, {}};
    // 2024-01-15 and 2024-07-15 at noon UTC.
    const std::array<std::time_t, 2> moments{1705320000, 1721044800};
    for (std::size_t i = 0; i < moments.size(); ++i) {
        std::tm tm{};
        if (localtime_r(&moments[i], &tm))
            stamp.probes[i] = {tm.tm_gmtoff, tm.tm_zone ? tm.tm_zone : ""};
    }
    return stamp;
}

// How many LocalZoneHold scopes are open on this thread.
thread_local int localZoneHoldDepth = 0;

// Counts the changes of the local zone this thread has seen. A new TZ text is seen at once;
// a change of the system zone under an unset TZ within a second, which keeps the C library
// from looking at its zone file on every call.
quint64 observeLocalZone()
{
    struct Seen {
        std::optional<ZoneStamp> stamp;
        std::chrono::steady_clock::time_point checkedAt;
        quint64 changes = 0;
    };
    thread_local Seen seen;
    if (localZoneHoldDepth > 0 && seen.stamp)
        return seen.changes;
    const char *tz = std::getenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    if (seen.stamp && (tz ? seen.stamp->tz == tz : !seen.stamp->tz) && now - seen.checkedAt < std::chrono::seconds(1))
        return seen.changes;
    // localtime_r reads TZ and the zone file only once unless tzset asks it to again.
    tzset();
    ZoneStamp stamp = currentZoneStamp(tz);
    if (seen.stamp != stamp)
        ++seen.changes;
    seen.stamp = std::move(stamp);
    seen.checkedAt = now;
    return seen.changes;
}

// Days whose steady offset was looked up, per thread: mktime makes glibc look at the zone
// file again on every call when TZ is unset, and reading many timestamps keeps to a few days.
// Dropped when the zone changes.
struct DayOffset {
    qint64 days = std::numeric_limits<qint64>::min();
    std::optional<qint64> offset;
};

const DayOffset &dayOffset(qint64 days)
{
    thread_local std::array<DayOffset, 64> cache;
    thread_local quint64 filledInZone = 0;
    if (const quint64 zone = observeLocalZone(); zone != filledInZone) {
        cache.fill(DayOffset{});
        filledInZone = zone;
    }
    DayOffset &slot = cache[static_cast<std::size_t>(days) % cache.size()];
    if (slot.days != days)
        slot = {days, steadyOffsetOfDay(days)};
    return slot;
}

qint64 localSeconds(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    // Normalise the calendar part ourselves so the zone only has to resolve the offset.
    const qint64 days = floorDiv(utcSeconds(year, month, day, 0, 0, 0), kSecondsPerDay);
    if (const DayOffset &steady = dayOffset(days); steady.offset && hour >= 0 && hour < 24 && minute >= 0
        && minute < 60 && second >= 0 && second < 60)
        return days * kSecondsPerDay + hour * 3600 + minute * 60 + second - *steady.offset;
    // A day with a change of offset, or a time that rolls into another day: the C library
    // decides, as it does for every other time.
    return mktimeSeconds(days, hour, minute, second);
}

// The form toIsoString writes for the years 0..9999, "YYYY-MM-DDTHH:MM:SS.mmm[uuu][Z]", which
// nearly every stored timestamp has, read without the pattern. Nothing for any other text,
// which the pattern then reads: this form is one of those it accepts, with the same value.
// Without "Z" it is the local wall clock, or UTC where the caller reads stored rows.
template <class View>
std::optional<Instant> tryParseStoredForm(View text, bool zonelessIsUtc)
{
    using ascii::digitsAt;
    const bool hasZ = !text.isEmpty() && ascii::unitAt(text, text.size() - 1) == u'Z';
    const bool utc = hasZ || zonelessIsUtc;
    const qsizetype fractionEnd = hasZ ? text.size() - 1 : text.size();
    if (fractionEnd != 23 && fractionEnd != 26)
        return std::nullopt;
    static constexpr std::pair<qsizetype, char16_t> kSeparators[] = {
        {4, u'-'}, {7, u'-'}, {10, u'T'}, {13, u':'}, {16, u':'}, {19, u'.'}};
    for (const auto &[at, separator] : kSeparators) {
        if (ascii::unitAt(text, at) != separator)
            return std::nullopt;
    }
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2),
               hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2),
               fraction = digitsAt(text, 20, fractionEnd - 20);
    if (!year || !month || !day || !hour || !minute || !second || !fraction)
        return std::nullopt;
    const qint64 microseconds = fractionEnd == 23 ? *fraction * 1000 : *fraction;
    const qint64 seconds = utc ? utcSeconds(*year, *month, *day, *hour, *minute, *second)
                               : localSeconds(*year, *month, *day, *hour, *minute, *second);
    return Instant::fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond + microseconds, utc);
}

} // namespace

Instant Instant::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc)
{
    Instant instant;
    instant._microseconds = microseconds;
    instant._isUtc = isUtc;
    return instant;
}

Instant Instant::fromSecondsSinceEpoch(qint64 seconds, bool isUtc)
{
    return fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond, isUtc);
}

Instant Instant::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                     int microsecond)
{
    const qint64 seconds = utcSeconds(year, month, day, hour, minute, second);
    return fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond + qint64(millisecond) * 1000 + microsecond, true);
}

Instant Instant::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond)
{
    const qint64 seconds = localSeconds(year, month, day, hour, minute, second);
    return fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond + qint64(millisecond) * 1000 + microsecond, false);
}

Instant Instant::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

qint64 Instant::millisecondsSinceEpoch() const
{
    return floorDiv(_microseconds, 1000);
}

Instant::Fields Instant::fields() const
{
    const qint64 seconds = floorDiv(_microseconds, kMicrosPerSecond);
    Fields f;
    f.microsecond = static_cast<int>(_microseconds - seconds * kMicrosPerSecond);
    if (_isUtc) {
        const qint64 days = floorDiv(seconds, kSecondsPerDay);
        const qint64 rest = seconds - days * kSecondsPerDay;
        civilFromDays(days, f.year, f.month, f.day);
        f.hour = static_cast<int>(rest / 3600);
        f.minute = static_cast<int>(rest % 3600 / 60);
        f.second = static_cast<int>(rest % 60);
        return f;
    }
    // Read in the zone as it is now, not as localtime_r first read it.
    observeLocalZone();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    return f;
}

int Instant::utcOffsetSeconds() const
{
    if (_isUtc)
        return 0;
    const Fields f = fields();
    const qint64 asUtc = utcSeconds(f.year, f.month, f.day, f.hour, f.minute, f.second);
    return static_cast<int>(asUtc - floorDiv(_microseconds, kMicrosPerSecond));
}

int Instant::weekday() const
{
    const Fields f = fields();
    const qint64 days = daysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
    // 1970-01-01 was a Thursday (4).
    return static_cast<int>((days + 3) - floorDiv(days + 3, 7) * 7) + 1;
}

QDate Instant::date() const
{
    const Fields f = fields();
    return QDate(f.year, f.month, f.day);
}

Instant Instant::addMicroseconds(qint64 microseconds) const
{
    return fromMicrosecondsSinceEpoch(_microseconds + microseconds, _isUtc);
}

int Instant::compareTo(const Instant &other) const
{
    return _microseconds < other._microseconds ? -1 : (_microseconds > other._microseconds ? 1 : 0);
}

QString Instant::toIsoString() const
{
    // Written digit by digit into one buffer: stores and the sync path write an instant for
    // nearly every row they touch, and a string for each part would be a dozen allocations.
    const Fields f = fields();
    char16_t text[48];
    int length = 0;
    // At least `width` digits, more when the value needs them.
    const auto put = [&](qint64 value, int width) {
        int digits = 1;
        for (qint64 rest = value; rest >= 10; rest /= 10)
            ++digits;
        width = std::max(width, digits);
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[length + i] = char16_t(u'0' + value % 10);
        length += width;
    };
    if (f.year >= 0 && f.year <= 9999) {
        put(f.year, 4);
    } else {
        text[length++] = f.year < 0 ? u'-' : u'+';
        put(std::abs(qint64(f.year)), 6);
    }
    text[length++] = u'-';
    put(f.month, 2);
    text[length++] = u'-';
    put(f.day, 2);
    text[length++] = u'T';
    put(f.hour, 2);
    text[length++] = u':';
    put(f.minute, 2);
    text[length++] = u':';
    put(f.second, 2);
    text[length++] = u'.';
    put(f.microsecond / 1000, 3);
    if (f.microsecond % 1000 != 0)
        put(f.microsecond % 1000, 3);
    if (_isUtc)
        text[length++] = u'Z';
    return QString(reinterpret_cast<const QChar *>(text), length);
}

namespace {

enum class ZonelessText { local, utc };

// The largest distance from the epoch a readable instant may have: 100,000,000 days.
constexpr qint64 kStoredLimitSeconds = 100000000 * kSecondsPerDay;

std::optional<Instant> readIsoInstant(QAnyStringView view, ZonelessText zoneless)
{
    if (std::optional<Instant> stored =
            view.visit([&](auto text) { return tryParseStoredForm(text, zoneless == ZonelessText::utc); }))
        return stored;
    const QString text = textOf(view);
    // "\z" rather than "$": PCRE's "$" also matches before a final line break.
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9][0-9])-?([0-9][0-9])"
        "(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) -> qint64 {
        const QString captured = match.captured(group);
        return captured.isEmpty() ? 0 : captured.toLongLong();
    };
    const qint64 year = number(1);
    const qint64 month = number(2);
    const qint64 day = number(3);
    const qint64 hour = number(4);
    const qint64 minute = number(5);
    const qint64 second = number(6);
    qint64 fraction = 0;
    if (match.capturedLength(7) > 0) {
        const QString digits = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        fraction = digits.toLongLong();
    }
    const bool hasZone = match.capturedLength(8) > 0;
    const bool local = !hasZone && zoneless == ZonelessText::local;
    qint64 seconds = 0;
    if (local) {
        seconds = localSeconds(year, month, day, hour, minute, second);
    } else {
        qint64 offsetMinutes = 0;
        if (match.capturedLength(9) > 0) {
            offsetMinutes = number(10) * 60 + number(11);
            if (match.captured(9) == QLatin1String("-"))
                offsetMinutes = -offsetMinutes;
        }
        seconds = utcSeconds(year, month, day, hour, minute - offsetMinutes, second);
    }
    // Checked in seconds first: the microseconds of a six-digit year do not fit 64 bits.
    const qint64 limit = kStoredLimitSeconds * kMicrosPerSecond;
    if (seconds > kStoredLimitSeconds || seconds < -kStoredLimitSeconds)
        return std::nullopt;
    const qint64 microseconds = seconds * kMicrosPerSecond + fraction;
    if (microseconds > limit || microseconds < -limit)
        return std::nullopt;
    return Instant::fromMicrosecondsSinceEpoch(microseconds, !local);
}

} // namespace

std::optional<Instant> Instant::tryParse(QAnyStringView text)
{
    return readIsoInstant(text, ZonelessText::local);
}

std::optional<Instant> Instant::tryParseStored(const QString &text)
{
    return readIsoInstant(text, ZonelessText::utc);
}

Instant Instant::parse(QAnyStringView text)
{
    if (auto instant = tryParse(text))
        return *instant;
    throw FormatError(QStringLiteral("Invalid date format: ") + textOf(text));
}

LocalZoneHold::LocalZoneHold()
{
    // The zone as it is now, seen before the hold keeps it.
    if (localZoneHoldDepth == 0)
        observeLocalZone();
    ++localZoneHoldDepth;
}

LocalZoneHold::~LocalZoneHold()
{
    --localZoneHoldDepth;
}

Instant localMidnight(const QDate &day)
{
    return Instant::local(day.year(), day.month(), day.day());
}

Instant startOfLocalDay(const Instant &instant)
{
    return localMidnight(instant.toLocal().date());
}

} // namespace orvel
