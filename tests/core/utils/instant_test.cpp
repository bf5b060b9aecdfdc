#include "core/utils/instant.h"

#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"

#include <QStringList>
#include <ctime>
#include <gtest/gtest.h>
#include <vector>

using namespace orvel;
using namespace Qt::Literals::StringLiterals;

// Local expectations hold in every zone unless they name a value per zone: Europe/Berlin
// keeps daylight saving (+01:00 in winter, +02:00 in summer), Europe/Istanbul is +03:00 all year.

struct IsoTextCase {
    Instant instant;
    const char *text;
};

TEST(InstantText, WritesMicrosecondsOnlyWhenNotZeroAndZOnlyForUtc)
{
    const IsoTextCase cases[] = {
        {Instant::local(2024, 3, 5, 9, 7, 2), "2024-03-05T09:07:02.000"},
        {Instant::utc(2024, 3, 5, 6, 7, 2, 123, 456), "2024-03-05T06:07:02.123456Z"},
        {Instant::utc(2024, 3, 5, 6, 7, 2, 120), "2024-03-05T06:07:02.120Z"},
        {Instant::utc(2024, 3, 5, 6, 7, 2, 0, 7), "2024-03-05T06:07:02.000007Z"},
        {Instant::local(2024, 12, 31, 23, 59, 59, 999, 999), "2024-12-31T23:59:59.999999"},
        // The local text shows the wall clock of the zone, summer and winter offsets alike.
        {Instant::utc(2024, 7, 1, 10).toLocal(), perZone("2024-07-01T12:00:00.000", "2024-07-01T13:00:00.000")},
        {Instant::utc(2024, 1, 1, 10).toLocal(), perZone("2024-01-01T11:00:00.000", "2024-01-01T13:00:00.000")},
        {Instant::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
        {Instant::utc(0, 1, 1), "0000-01-01T00:00:00.000Z"},
        {Instant::utc(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59.000Z"},
        // Outside 0..9999 the year takes a sign and six digits.
        {Instant::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
        {Instant::utc(-1, 12, 31), "-000001-12-31T00:00:00.000Z"},
        {Instant::utc(-12345, 6, 7, 8, 9, 10, 11), "-012345-06-07T08:09:10.011Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.instant.toIsoString(), QString::fromLatin1(c.text));
        // Every written text reads back as the same moment and kind.
        EXPECT_EQ(Instant::parse(c.instant.toIsoString()), c.instant);
    }
}

struct AcceptedCase {
    const char *text;
    Instant expected;
};

TEST(InstantReader, AcceptsTheLenientIsoForms)
{
    const AcceptedCase cases[] = {
        {"2024-03-05", Instant::local(2024, 3, 5)},
        {"20240305", Instant::local(2024, 3, 5)},
        {"2024-0305", Instant::local(2024, 3, 5)},
        {"+2024-03-05", Instant::local(2024, 3, 5)},
        {"002024-03-05", Instant::local(2024, 3, 5)},
        {"2024-03-05T09", Instant::local(2024, 3, 5, 9)},
        {"2024-03-05T09:07", Instant::local(2024, 3, 5, 9, 7)},
        {"2024-03-05 09:07:02", Instant::local(2024, 3, 5, 9, 7, 2)},
        {"2024-03-05T090702", Instant::local(2024, 3, 5, 9, 7, 2)},
        {"2024-03-05T09:0702", Instant::local(2024, 3, 5, 9, 7, 2)},
        {"2024-03-05T09:07:02.5", Instant::local(2024, 3, 5, 9, 7, 2, 500)},
        {"2024-03-05T09:07:02,000250", Instant::local(2024, 3, 5, 9, 7, 2, 0, 250)},
        // Only the first six fraction digits count; the rest are dropped, not rounded.
        {"2024-03-05T09:07:02.1234569Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123, 456)},
        {"2024-03-05T09:07:02.000001z", Instant::utc(2024, 3, 5, 9, 7, 2, 0, 1)},
        {"2024-03-05T09:07:02 Z", Instant::utc(2024, 3, 5, 9, 7, 2)},
        {"2024-03-05T09Z", Instant::utc(2024, 3, 5, 9)},
        // An offset is applied, giving UTC.
        {"2024-03-05T09:07:02+01:30", Instant::utc(2024, 3, 5, 7, 37, 2)},
        {"2024-03-05T09:07:02 -0130", Instant::utc(2024, 3, 5, 10, 37, 2)},
        {"2024-03-05T09:07+01", Instant::utc(2024, 3, 5, 8, 7)},
        {"2024-03-05T09:07:02+00:00", Instant::utc(2024, 3, 5, 9, 7, 2)},
        {"2024-03-05T00:30+01", Instant::utc(2024, 3, 4, 23, 30)},
        {"2024-12-31T23:30-01", Instant::utc(2025, 1, 1, 0, 30)},
        {"-0001-12-31T00:00:00Z", Instant::utc(-1, 12, 31)},
        {"+012345-01-01T00:00:00Z", Instant::utc(12345, 1, 1)},
        // Out-of-range fields roll over as a calendar does.
        {"2024-02-30", Instant::local(2024, 3, 1)},
        {"2023-02-29", Instant::local(2023, 3, 1)},
        {"2024-00-10", Instant::local(2023, 12, 10)},
        {"2024-13-01T00:00:00Z", Instant::utc(2025, 1, 1)},
        {"2024-03-05T24:00:00Z", Instant::utc(2024, 3, 6)},
        {"2024-03-05T23:59:60Z", Instant::utc(2024, 3, 6)},
        {"2024-03-05T10:99Z", Instant::utc(2024, 3, 5, 11, 39)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Instant::parse(text), c.expected) << Instant::parse(text).toIsoString().toStdString();
    }
}

TEST(InstantReader, ReadsLocalTextOnEitherSideOfADaylightSavingChange)
{
    // Berlin moves from +01:00 to +02:00 on 31 March 2024 and back on 27 October; Istanbul stays at +03:00.
    EXPECT_EQ(Instant::parse(u"2024-03-31T01:30"_s).toUtc(),
              perZone(Instant::utc(2024, 3, 31, 0, 30), Instant::utc(2024, 3, 30, 22, 30)));
    EXPECT_EQ(Instant::parse(u"2024-03-31T03:30"_s).toUtc(),
              perZone(Instant::utc(2024, 3, 31, 1, 30), Instant::utc(2024, 3, 31, 0, 30)));
    EXPECT_EQ(Instant::parse(u"2024-10-27T12:00"_s).toUtc(),
              perZone(Instant::utc(2024, 10, 27, 11), Instant::utc(2024, 10, 27, 9)));
}

TEST(InstantReader, StoredTextWithoutZoneIsUtcInEveryZone)
{
    // Stored instants are written in UTC; a legacy text that lost its "Z" still means that
    // moment, not the machine's wall clock, so every reader of stored rows agrees on it.
    const AcceptedCase cases[] = {
        {"2024-03-05T09:07:02.000", Instant::utc(2024, 3, 5, 9, 7, 2)},
        {"2024-03-31T02:30", Instant::utc(2024, 3, 31, 2, 30)},
        {"2024-10-27T02:30:00", Instant::utc(2024, 10, 27, 2, 30)},
        {"2024-03-05", Instant::utc(2024, 3, 5)},
        {"2024-03-05T09:07:02.5+03:00", Instant::utc(2024, 3, 5, 6, 7, 2, 500)},
        {"2024-03-05T09:07:02Z", Instant::utc(2024, 3, 5, 9, 7, 2)},
        {"2024-04-31T23:60", Instant::utc(2024, 5, 2)},
        // The farthest readable moments: 100,000,000 days on either side of 1970-01-01.
        {"+275760-09-13T00:00:00Z", Instant::fromMicrosecondsSinceEpoch(100000000LL * 86400 * 1000000, true)},
        {"-271821-04-20T00:00:00Z", Instant::fromMicrosecondsSinceEpoch(-100000000LL * 86400 * 1000000, true)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Instant> stored = Instant::tryParseStored(QString::fromLatin1(c.text));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, c.expected);
        EXPECT_TRUE(stored->isUtc());
    }
    for (const char *text : {"+275760-09-13T00:00:00.001Z", "-271821-04-19T23:59:59.999Z", "+999999-01-01T00:00",
                             "2024-03-05T9:07", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Instant::tryParseStored(QString::fromLatin1(text)).has_value());
    }
}

TEST(InstantReader, ReadsTheStoredFormAndItsNearMissesAsTheLenientForms)
{
    const AcceptedCase accepted[] = {
        {"2024-03-05T09:07:02.123", Instant::local(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05T09:07:02.123456Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123, 456)},
        {"0000-01-01T00:00:00.000Z", Instant::utc(0, 1, 1)},
        {"2024-13-45T99:99:99.999Z", Instant::utc(2024, 13, 45, 99, 99, 99, 999)},
        {"2024-00-00T24:00:60.000", Instant::local(2024, 0, 0, 24, 0, 60)},
        {"2024-03-05T09:07:02.123z", Instant::utc(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05T09:07:02.123 Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05T09:07:02,123Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05 09:07:02.123", Instant::local(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05T09:07:02.12Z", Instant::utc(2024, 3, 5, 9, 7, 2, 120)},
        {"2024-03-05T09:07:02.1234", Instant::local(2024, 3, 5, 9, 7, 2, 123, 400)},
        {"2024-03-05T09:07:02.12345Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123, 450)},
        {"2024-03-05T09:07:02.123+01:00", Instant::utc(2024, 3, 5, 8, 7, 2, 123)},
        {"+2024-03-05T09:07:02.123Z", Instant::utc(2024, 3, 5, 9, 7, 2, 123)},
        {"2024-03-05T09:07:02.123-01", Instant::utc(2024, 3, 5, 10, 7, 2, 123)},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.text);
        const std::optional<Instant> read = Instant::tryParse(QString::fromLatin1(c.text));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.expected) << read->toIsoString().toStdString();
    }
    const char16_t *const refused[] = {
        u"2024-03-05X09:07:02.123",  u"2024-03-05T09:07:02:123",   u"2024-03-05T09-07-02.123",
        u"2024-03-05T09:07:02.123ZZ", u"2024-03-05T09:07:02.123Z ", u"2024-03-05T09:07:02.123\n",
        u"2024-03-05T09:07:02.1a3Z", u"2024-03-05T09:07:02.123-",  u"2024-03-05T09:07:0\uFF12.123",
        u"2024/03/05T09:07:02.123",  u"2024-03-05T09:07:02.123456Zx",
    };
    for (const char16_t *text : refused) {
        const QString value = QString::fromUtf16(text);
        SCOPED_TRACE(value.toStdString());
        EXPECT_FALSE(Instant::tryParse(value).has_value());
    }
}

// What the C library makes of local wall-clock fields: the reference every local reading keeps to.
qint64 libraryLocalSeconds(const QDate &day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = day.year() - 1900;
    tm.tm_mon = day.month() - 1;
    tm.tm_mday = day.day();
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return qint64(std::mktime(&tm));
}

TEST(InstantReader, ReadsLocalTimesAroundOffsetChangesAsTheCLibraryDoes)
{
    // Berlin's changes of 2024 and 1980 (its first summer time); Istanbul's last ones (in 2015 the
    // autumn change came two weeks late, and on 7 September 2016 it stayed at +03:00). Each zone
    // reads the other's days too, most of them plain.
    const QDate changes[] = {{2024, 3, 31}, {2024, 10, 27}, {1980, 4, 6},
                             {2015, 3, 29}, {2015, 11, 8},  {2016, 9, 7}};
    struct Reading {
        QDate day;
        int hour, minute, second;
    };
    std::vector<Reading> readings;
    for (const QDate &change : changes) {
        for (QDate day = change.addDays(-2); day <= change.addDays(2); day = day.addDays(1)) {
            for (int minute = 0; minute < 24 * 60; minute += 20)
                readings.push_back({day, minute / 60, minute % 60, 0});
            readings.push_back({day, 23, 59, 59});
        }
    }
    // Forwards, then backwards: each day is read first unseen, then once more after the others.
    std::vector<Reading> twice = readings;
    twice.insert(twice.end(), readings.rbegin(), readings.rend());
    QStringList wrong;
    for (const Reading &r : twice) {
        const QString date = r.day.toString(Qt::ISODate);
        const QString time = QString::asprintf("%02d:%02d:%02d", r.hour, r.minute, r.second);
        const qint64 expected = libraryLocalSeconds(r.day, r.hour, r.minute, r.second) * 1000000;
        // The stored form and a lenient one of the same wall-clock time.
        const QString stored = date + u'T' + time + u".250"_s;
        const QString lenient = date + u' ' + time;
        if (Instant::parse(stored) != Instant::fromMicrosecondsSinceEpoch(expected + 250000))
            wrong << stored;
        if (Instant::parse(lenient) != Instant::fromMicrosecondsSinceEpoch(expected))
            wrong << lenient;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u", ").toStdString();
}

TEST(InstantReader, RefusesEveryOtherText)
{
    const char16_t *const refused[] = {
        u"",
        u"2024",
        u"2024-03",
        u"2024-3-05",
        u"24-03-05",
        u"1234567-03-05",
        u"2024/03/05",
        u" 2024-03-05",
        u"2024-03-05 ",
        u"2024-03-05\n",
        u"2024-03-05T",
        u"2024-03-05t09:07",
        u"2024-03-05T9:07",
        u"2024-03-05T09:7",
        u"2024-03-0509",
        u"2024-03-05Z",
        u"2024-03-05T09:07:02.",
        u"2024-03-05T09:07.5",
        u"2024-03-05T09:07:02.5.5",
        u"2024-03-05T09:07:02+1",
        u"2024-03-05T09:07:02+01:3",
        u"2024-03-05T09:07:02  Z",
        u"2024-03-05T09:07:02Z+01",
        u"2024-03-05T09:07:02+01:00 ",
        u"2024-03-05T09:07:02 UTC",
        u"２０２４-03-05",
        u"2024-03-05T09:07:02\u2028",
        // Beyond 100,000,000 days from the epoch, where six-digit years also no longer fit
        // 64 bits of microseconds; a bare ten-digit number is read as such a year.
        u"4467440737",
        u"+999999-12-31T23:59:59.999999",
        u"-999999-01-01T00:00:00Z",
        u"+275760-09-13T00:00:00.001Z",
        u"-271821-04-19T23:59:59.999Z",
        u"+275760-09-14",
    };
    for (const char16_t *text : refused) {
        const QString value = QString::fromUtf16(text);
        SCOPED_TRACE(value.toStdString());
        EXPECT_FALSE(Instant::tryParse(value).has_value());
        EXPECT_THROW(Instant::parse(value), FormatError);
    }
}

TEST(InstantCalendar, LocalFieldsRollOverAndKeepTheRealLengthOfDays)
{
    EXPECT_EQ(Instant::local(2024, 2, 30), Instant::local(2024, 3, 1));
    EXPECT_EQ(Instant::local(2024, 1, 0), Instant::local(2023, 12, 31));
    EXPECT_EQ(Instant::local(2024, 3, 30, 48), Instant::local(2024, 4, 1));
    // In Berlin 31 March 2024 has 23 hours and 27 October 2024 has 25; in Istanbul both have 24.
    constexpr qint64 hour = 3600LL * 1000000;
    EXPECT_EQ(Instant::local(2024, 3, 31).microsecondsUntil(Instant::local(2024, 4, 1)),
              perZone(23 * hour, 24 * hour));
    EXPECT_EQ(Instant::local(2024, 10, 27).microsecondsUntil(Instant::local(2024, 10, 28)),
              perZone(25 * hour, 24 * hour));
    EXPECT_EQ(Instant::utc(2024, 3, 31, 23, 30).date(), QDate(2024, 3, 31));
    EXPECT_EQ(Instant::utc(2024, 3, 31, 23, 30).toLocal().date(), QDate(2024, 4, 1));
}
