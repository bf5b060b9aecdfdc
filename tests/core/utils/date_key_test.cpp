/*
 * Tests three things about calendar days: the conversion between a day and its text key, the day
 * number counted from 2000, and the split of a tracked duration over local days. Where daylight
 * saving makes results differ, perZone takes the Berlin value first and the Istanbul value second.
 * The split is checked by a table of exact shares and by a sweep that demands that the shares add
 * up. For the table, at() builds local instants and describe() turns the resulting map into text.
 */
#include "core/utils/date_key.h"

#include "core/errors/errors.h"
#include "core/utils/time_zone_test_support.h"

#include <gtest/gtest.h>
#include <string>

using namespace orvel;
using namespace Qt::Literals::StringLiterals;

// In Europe/Berlin 31 March 2024 has 23 hours and 27 October 2024 has 25; in Europe/Istanbul
// (+03:00 all year) both have 24. Local expectations hold in both unless they name a value per zone.

TEST(DateKey, WritesTheValuesOwnDayPadded)
{
    // The year is padded to four digits but not cut: 987 becomes "0987", while 12024 keeps its
    // five digits.
    EXPECT_EQ(dateKey(QDate(2024, 2, 5)), u"2024-02-05"_s);
    EXPECT_EQ(dateKey(QDate(987, 12, 31)), u"0987-12-31"_s);
    EXPECT_EQ(dateKey(QDate(12024, 1, 1)), u"12024-01-01"_s);
    // 23:30 UTC is already the next day on the local clock.
    EXPECT_EQ(dateKey(Instant::utc(2024, 3, 31, 23, 30)), u"2024-03-31"_s);
    EXPECT_EQ(dateKey(Instant::utc(2024, 3, 31, 23, 30).toLocal()), u"2024-04-01"_s);
}

struct DateKeyCase {
    const char *key;
    QDate day;
};

// Parts out of range carry over into the next larger one. Month 13 of 2024 is January 2025, month
// 0 is December 2023, day 0 of January is 31 December, and 29 February 2023 becomes 1 March.
TEST(DateKey, ParsesToLocalMidnightAndRollsOverLikeACalendar)
{
    const DateKeyCase cases[] = {
        {"2024-02-29", {2024, 2, 29}},
        {"2024-2-5", {2024, 2, 5}},
        {"2024-13-01", {2025, 1, 1}},
        {"2023-02-29", {2023, 3, 1}},
        {"2024-01-00", {2023, 12, 31}},
        {"2024-00-15", {2023, 12, 15}},
        {"2024-03-32", {2024, 4, 1}},
        {"2024-02-05-07", {2024, 2, 5}}, // parts after the third are ignored
        {"2024-03-31", {2024, 3, 31}},   // a 23-hour day still starts at 00:00
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const Instant day = parseDateKey(QString::fromLatin1(c.key));
        // The result has to be a local instant, since a UTC midnight would fall on another hour of
        // the local day.
        EXPECT_FALSE(day.isUtc());
        EXPECT_EQ(day, Instant::local(c.day.year(), c.day.month(), c.day.day()));
        EXPECT_EQ(day.date(), c.day);
        EXPECT_EQ(day.hour(), 0);
    }
}

TEST(DateKey, RefusesPartsThatAreNotDecimalAndKeysWithTooFewParts)
{
    // Split at the dashes, these keys have at least three parts, but one that is no plain decimal
    // number. A leading or a doubled dash counts as an empty part, not as a minus sign.
    for (const QString &key : {u"2024-ab-01"_s, u"2024-02-"_s, u"2024--01"_s, u"-2024-01-01"_s, u"2024-0x1-01"_s,
                               u"2024-1.5-01"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_THROW(parseDateKey(key), FormatError);
    }
    // Fewer than three parts is a different error from a part that cannot be read: "20240205" has
    // no dash and so is a single part.
    for (const QString &key : {u"2024-02"_s, u"20240205"_s, u""_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_THROW(parseDateKey(key), RangeError);
    }
}

TEST(DateSerial, CountsDaysFromTheFirstOfJanuary2000)
{
    // 1 March 2000 is day 60 because January has 31 days and February 29 in that leap year. 1900
    // was no leap year, so the way back to its first day is 100 × 365 + 24 = 36524 days.
    const struct {
        QDate day;
        int serial;
    } cases[] = {
        {{2000, 1, 1}, 0}, {{1999, 12, 31}, -1}, {{2000, 3, 1}, 60}, {{2024, 3, 31}, 8856}, {{2024, 4, 1}, 8857},
        {{1900, 1, 1}, -36524},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(dateKey(c.day).toStdString());
        EXPECT_EQ(dateSerial(c.day), c.serial);
        // Counts calendar days, not elapsed hours. In Berlin 1 April 2024 starts only 23 hours
        // after 31 March, yet the number still goes up by one, from 8856 to 8857.
        EXPECT_EQ(dateSerial(Instant::local(c.day.year(), c.day.month(), c.day.day(), 23, 59)), c.serial);
        EXPECT_EQ(dateSerial(Instant::utc(c.day.year(), c.day.month(), c.day.day(), 23, 59)), c.serial);
    }
    // The value's own zone decides the day.
    EXPECT_EQ(dateSerial(Instant::utc(2000, 1, 1, 23, 30).toLocal()), 1);
}

namespace {

// "day:seconds" entries in map order, so a failing case prints readably.
std::string describe(const std::map<QString, qint64> &shares)
{
    // The map sorts its keys as text, which is also date order as long as the years have four
    // digits.
    std::string text;
    for (const auto &[day, seconds] : shares) {
        if (!text.empty())
            text += ' ';
        text += day.toStdString() + ':' + std::to_string(seconds);
    }
    return text;
}

// Clock parts left out are zero, so at(2024, 1, 11) is the local midnight at which 11 January
// begins.
Instant at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    return Instant::local(year, month, day, hour, minute, second, millisecond);
}

} // namespace

// `shares` is the expected result in the form that describe() writes; a day without a share is not
// in it.
struct DistributionCase {
    const char *name;
    qint64 seconds;
    Instant start;
    Instant end;
    const char *shares;
};

// The expected shares are differences of running totals, each rounded down: tracked seconds × time
// elapsed by the day's end ÷ whole span. For 10 seconds from 23:00 to 00:00:03 the span is 3603
// seconds. The first total is 10 × 3600 / 3603, rounded down to 9, and the second day gets the
// remaining 1.
TEST(DistributeDurationByDate, SplitsByWallTimeInEachLocalDay)
{
    // Two seconds over three full days give the totals 0, 1 and 2, so the first day has no share
    // and no key. In the proportional spring case for Berlin, 12 of the 23 hours lie before
    // midnight: 100 × 12 / 23 is 52, which leaves 48.
    const DistributionCase cases[] = {
        {"nothing tracked", 0, at(2024, 1, 10, 9), at(2024, 1, 11, 9), ""},
        {"negative seconds", -5, at(2024, 1, 10, 9), at(2024, 1, 11, 9), ""},
        {"end equals start", 100, at(2024, 1, 10, 23), at(2024, 1, 10, 23), "2024-01-10:100"},
        {"end before start", 100, at(2024, 1, 10, 1), at(2024, 1, 9, 23), "2024-01-10:100"},
        {"under one second of span", 7, at(2024, 1, 10, 23, 59, 59, 500), at(2024, 1, 10, 23, 59, 59, 999),
         "2024-01-10:7"},
        {"one day", 100, at(2024, 1, 10, 9), at(2024, 1, 10, 17), "2024-01-10:100"},
        {"half each side of midnight", 3600, at(2024, 1, 10, 23), at(2024, 1, 11, 1),
         "2024-01-10:1800 2024-01-11:1800"},
        {"shares are whole seconds of cumulative proportions", 10, at(2024, 1, 10, 23), at(2024, 1, 11, 0, 0, 3),
         "2024-01-10:9 2024-01-11:1"},
        {"days whose share stays zero get no key", 2, at(2024, 1, 10), at(2024, 1, 13),
         "2024-01-11:1 2024-01-12:1"},
        {"ends exactly at midnight", 100, at(2024, 1, 10, 12), at(2024, 1, 11), "2024-01-10:100"},
        {"starts exactly at midnight", 30, at(2024, 1, 10), at(2024, 1, 11, 6), "2024-01-10:24 2024-01-11:6"},
        // Elapsed time is counted in whole seconds from the start: the first half second
        // before midnight is worth nothing.
        {"sub-second remainders dropped", 10, at(2024, 1, 10, 23, 59, 59, 500), at(2024, 1, 11, 0, 0, 1),
         "2024-01-11:10"},
        {"tracked time need not equal the span", 7200, at(2024, 1, 10, 18), at(2024, 1, 11, 6),
         "2024-01-10:3600 2024-01-11:3600"},
        {"across a month and a year end", 3, at(2024, 12, 31, 12), at(2025, 1, 1, 12),
         "2024-12-31:1 2025-01-01:2"},
        // Daylight saving: the 23- and 25-hour days count with their real length.
        {"spring forward", perZone(169200, 172800), at(2024, 3, 30, 12), at(2024, 4, 1, 12),
         perZone("2024-03-30:43200 2024-03-31:82800 2024-04-01:43200",
                 "2024-03-30:43200 2024-03-31:86400 2024-04-01:43200")},
        {"fall back", perZone(176400, 172800), at(2024, 10, 26, 12), at(2024, 10, 28, 12),
         perZone("2024-10-26:43200 2024-10-27:90000 2024-10-28:43200",
                 "2024-10-26:43200 2024-10-27:86400 2024-10-28:43200")},
        {"spring forward, proportional", 100, at(2024, 3, 30, 12), at(2024, 3, 31, 12),
         perZone("2024-03-30:52 2024-03-31:48", "2024-03-30:50 2024-03-31:50")},
        {"fall back, proportional", 100, at(2024, 10, 26, 12), at(2024, 10, 27, 12),
         perZone("2024-10-26:48 2024-10-27:52", "2024-10-26:50 2024-10-27:50")},
        {"the 23-hour day ending at midnight", 3600, at(2024, 3, 31), at(2024, 4, 1), "2024-03-31:3600"},
        {"the 25-hour day ending at midnight", 3600, at(2024, 10, 27), at(2024, 10, 28), "2024-10-27:3600"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Where the end is not after the start, or less than a second after it, there is no span
        // to divide by and everything goes to the start's day. Zero or negative seconds give no
        // entry.
        EXPECT_EQ(describe(distributeDurationByDate(c.seconds, c.start, c.end)), c.shares);
    }
}

TEST(DistributeDurationByDate, UsesLocalDaysForUtcInputs)
{
    // 23:00-01:00 UTC in winter is 00:00-02:00 in Berlin, 02:00-04:00 in Istanbul: one local day, not
    // two UTC days.
    EXPECT_EQ(describe(distributeDurationByDate(60, Instant::utc(2024, 1, 9, 23), Instant::utc(2024, 1, 10, 1))),
              "2024-01-10:60");
    // An empty span goes to the start's day alone, and that day must be the local one too: 23:00
    // UTC on 9 January is already 10 January in both zones.
    EXPECT_EQ(describe(distributeDurationByDate(60, Instant::utc(2024, 1, 9, 23), Instant::utc(2024, 1, 9, 23))),
              "2024-01-10:60");
}

// Running totals keep this rule by themselves: the last total is the full amount, so rounding can
// move a second to a later day but not lose it.
TEST(DistributeDurationByDate, SharesAlwaysSumToTheTrackedSeconds)
{
    // An uneven start two days before 31 March, so the spans of two days and more take in Berlin's
    // change to summer time.
    const Instant start = at(2024, 3, 29, 17, 41, 13, 250);
    for (const qint64 seconds : {1LL, 2LL, 59LL, 86399LL, 123457LL, 10000000LL}) {
        for (const int days : {1, 2, 3, 7, 40}) {
            SCOPED_TRACE(std::to_string(seconds) + " over " + std::to_string(days) + " days");
            // Ends 1234 seconds short of whole days, so start and end differ in clock time: one
            // day gives a span of 85166 seconds.
            const auto shares = distributeDurationByDate(seconds, start, start.addSeconds(days * 86400LL - 1234));
            qint64 sum = 0;
            for (const auto &[day, share] : shares) {
                // One second over 40 days leaves a share to a single day. The others must be
                // absent, not present with zero.
                EXPECT_GT(share, 0);
                sum += share;
            }
            EXPECT_EQ(sum, seconds);
        }
    }
}
