/*
 * Exercises recurrence schedules from construction through day generation to the ids derived from
 * a series and a day. A schedule reduces its start and end to calendar days, checks the rule in a
 * fixed order, and then answers range and next-day queries with midnight UTC instants. A local
 * instant counts as its local day and a UTC instant as its UTC day, both in rules and in queries.
 * Expected days are written as text keys and compared through dayKeys and keyList. Refusals are
 * checked by catching the exception and comparing its name, message and value.
 */
#include "domain/recurrence/recurrence_schedule.h"

#include "core/errors/errors.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::dayKeys;
using orvel::testing::keyList;
using orvel::testing::utcDay;

namespace {

using F = RecurrenceFrequency;

// One rule together with one query. Both the end day and the range bounds are inclusive.
struct GeneratorCase {
    const char *name;
    F frequency;
    // Counts days, weeks or months, depending on the frequency. With 3 days from 1 January the
    // series is 1, 4, 7 and 10 January, so a range from the 5th begins with the 7th.
    int interval;
    const char *start;
    const char *end; // nullptr: no end day
    // ISO numbers, 1 for Monday to 7 for Sunday. Weekly takes exactly one and counts its cycle
    // from the first match: from Wednesday 1 January 2025, every second Monday starts on the 6th.
    // Selected weekdays count from the Monday of the start week, 30 December, so with the same
    // input the next active week gives the 13th.
    std::vector<int> weekdays;
    // May lie before the schedule start, or between two steps. The phase is still counted from the
    // start: 1 June 2025 is 1978 days after 1 January 2020, so a three-day step lands on day 1980,
    // 3 June.
    const char *rangeStart;
    const char *rangeEnd;
    std::vector<const char *> expected;
};

// Monthly cases add months to the original start day and clamp each result by itself, so 31
// January gives 29 February and then 31 March again. With a two-month interval and a range from
// April, the offset of 3 months is raised to 4, which gives 31 May. A start on the 20th with a
// range from 25 March first reaches 20 March, which is too early, so 20 April comes first. For
// selected weekdays from the middle of an active week, 24 February opens the week, leaving
// Saturday 1 March, and the next active week starts on 10 March.
const GeneratorCase kGeneratorCases[] = {
    {"daily step includes the end day", F::daily, 3, "2025-01-01", "2025-01-10", {}, "2025-01-05", "2025-03-01",
     {"2025-01-07", "2025-01-10"}},
    {"daily started years ago keeps its phase", F::daily, 3, "2020-01-01", nullptr, {}, "2025-06-01", "2025-06-10",
     {"2025-06-03", "2025-06-06", "2025-06-09"}},
    {"weekly cycle counts from the first matching day", F::weekly, 2, "2025-01-01", nullptr, {1}, "2025-01-01",
     "2025-02-10", {"2025-01-06", "2025-01-20", "2025-02-03"}},
    {"weekly raised to the range start", F::weekly, 3, "2025-01-01", nullptr, {5}, "2025-03-01", "2025-04-15",
     {"2025-03-07", "2025-03-28"}},
    {"weekly started years ago", F::weekly, 4, "2019-05-15", nullptr, {2}, "2025-06-01", "2025-07-31",
     {"2025-06-10", "2025-07-08"}},
    {"monthly clamps to the month end and returns to the 31st", F::monthly, 1, "2024-01-31", nullptr, {},
     "2024-01-01", "2024-06-30",
     {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30"}},
    {"monthly leap day every twelve months", F::monthly, 12, "2024-02-29", nullptr, {}, "2024-01-01", "2028-12-31",
     {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
    {"monthly offset raised to a multiple of the interval", F::monthly, 2, "2024-01-31", nullptr, {}, "2024-04-01",
     "2024-09-30", {"2024-05-31", "2024-07-31", "2024-09-30"}},
    {"monthly occurrence before the range start is skipped", F::monthly, 1, "2024-01-20", nullptr, {}, "2024-03-25",
     "2024-05-31", {"2024-04-20", "2024-05-20"}},
    {"monthly started years ago", F::monthly, 5, "2019-08-31", nullptr, {}, "2025-01-01", "2026-06-30",
     {"2025-01-31", "2025-06-30", "2025-11-30", "2026-04-30"}},
    {"selected weekdays skip days before the start", F::selectedWeekdays, 1, "2025-01-01", "2025-01-12", {1, 3, 5},
     "2024-12-01", "2025-12-31", {"2025-01-01", "2025-01-03", "2025-01-06", "2025-01-08", "2025-01-10"}},
    {"selected weekdays count weeks from the start week's Monday", F::selectedWeekdays, 2, "2025-01-01", nullptr, {1},
     "2025-01-01", "2025-02-10", {"2025-01-13", "2025-01-27", "2025-02-10"}},
    {"selected weekdays from the middle of an active week", F::selectedWeekdays, 2, "2025-01-01", nullptr, {2, 6},
     "2025-03-01", "2025-03-16", {"2025-03-01", "2025-03-11", "2025-03-15"}},
    {"selected weekdays started years ago", F::selectedWeekdays, 3, "2019-05-15", nullptr, {1, 7}, "2025-06-01",
     "2025-06-30", {"2025-06-01", "2025-06-16", "2025-06-22"}},
    {"range ending before the schedule starts", F::daily, 1, "2025-01-10", nullptr, {}, "2025-01-01", "2025-01-09", {}},
    {"range starting after the end day", F::daily, 1, "2025-01-01", "2025-01-10", {}, "2025-01-11", "2025-02-01", {}},
};

std::optional<Instant> optionalDay(const char *key)
{
    // A null key stands for an open-ended schedule.
    return key ? std::optional<Instant>(utcDay(key)) : std::nullopt;
}

RecurrenceSchedule daily(const char *start, int interval = 1, const char *end = nullptr)
{
    return RecurrenceSchedule(utcDay(start), F::daily, interval, optionalDay(end));
}

} // namespace

TEST(RecurrenceSchedule, GeneratesTheOccurrencesOfEachFrequency)
{
    for (const auto &c : kGeneratorCases) {
        SCOPED_TRACE(c.name);
        const RecurrenceSchedule schedule(utcDay(c.start), c.frequency, c.interval, optionalDay(c.end), c.weekdays);
        // Comparing keys and not instants makes a failure print readable dates.
        EXPECT_EQ(dayKeys(schedule.occurrencesInRange(utcDay(c.rangeStart), utcDay(c.rangeEnd))), keyList(c.expected));
    }
}

TEST(RecurrenceSchedule, OccurrencesAreMidnightUtc)
{
    // The start has a time of day, and the range crosses the night of 30 March when Berlin moves
    // its clocks forward. Stepping by local days would make one of them 23 hours long.
    const RecurrenceSchedule schedule(Instant::local(2025, 3, 29, 22, 15), F::daily, 1);
    const auto days = schedule.occurrencesInRange(utcDay("2025-03-29"), utcDay("2025-04-01"));
    ASSERT_EQ(days.size(), 4u);
    for (const Instant &day : days) {
        EXPECT_TRUE(day.isUtc());
        // A remainder of zero against the microseconds in a day means exact midnight UTC.
        EXPECT_EQ(day.microsecondsSinceEpoch() % (qint64(86400) * 1000000), 0);
    }
    EXPECT_EQ(schedule.startDate(), utcDay("2025-03-29"));
}

// A query returns at most 256 days, which is also the default, and a smaller limit may be passed
// in.
TEST(RecurrenceSchedule, NeverYieldsMoreThanTheLimit)
{
    // All four rules are open-ended and would give far more than 256 days before the year 9999.
    const RecurrenceSchedule schedules[] = {
        daily("2025-01-01"),
        RecurrenceSchedule(utcDay("2025-01-01"), F::weekly, 1, std::nullopt, {3}),
        RecurrenceSchedule(utcDay("2025-01-01"), F::monthly, 1),
        RecurrenceSchedule(utcDay("2025-01-01"), F::selectedWeekdays, 1, std::nullopt, {1, 2, 3, 4, 5, 6, 7}),
    };
    for (const auto &schedule : schedules) {
        SCOPED_TRACE(recurrenceFrequencyText(schedule.frequency()).toStdString());
        const auto all = schedule.occurrencesInRange(utcDay("2025-01-01"), utcDay("9999-12-31"));
        ASSERT_EQ(all.size(), 256u);
        EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto &a, auto &b) { return a.isBefore(b); }));
        EXPECT_EQ(schedule.occurrencesInRange(utcDay("2025-01-01"), utcDay("9999-12-31"), 3).size(), 3u);
    }

    const auto year = daily("2025-01-01").occurrencesInRange(utcDay("2025-01-01"), utcDay("2025-12-31"));
    // The year has 365 matching days and the result stops at the 256th, 13 September, so it is the
    // earliest days that are kept and the later ones that are dropped, without an error.
    ASSERT_EQ(year.size(), 256u);
    EXPECT_EQ(dateKey(year.back()), QStringLiteral("2025-09-13"));
}

TEST(RecurrenceSchedule, RefusesInvalidQueries)
{
    const RecurrenceSchedule schedule = daily("2025-01-01");
    // The values just outside both ends of 1 to 256, plus a negative one.
    for (int limit : {0, 257, -1}) {
        try {
            schedule.occurrencesInRange(utcDay("2025-01-01"), utcDay("2025-02-01"), limit);
            // Reached only if nothing was thrown; without it an accepted limit would pass
            // unnoticed.
            ADD_FAILURE() << "limit " << limit << " accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("limit"));
            EXPECT_EQ(error.message(), QStringLiteral("must be between 1 and 256"));
            EXPECT_EQ(error.invalidValue(), QString::number(limit));
        }
    }
    try {
        schedule.occurrencesInRange(utcDay("2025-02-01"), utcDay("2025-01-31"));
        ADD_FAILURE() << "reversed range accepted";
    } catch (const ArgumentError &error) {
        // The fault lies between two arguments, so the error names neither of them and carries no
        // value.
        EXPECT_TRUE(error.name().isEmpty());
        EXPECT_EQ(error.message(), QStringLiteral("rangeEnd must not be before rangeStart"));
        EXPECT_FALSE(error.invalidValue().has_value());
    }
}

TEST(RecurrenceSchedule, QueriesWorkOnCalendarDaysOfTheirOwnZone)
{
    const RecurrenceSchedule schedule = daily("2025-01-01");
    // A range end late on the start day is a one-day range, not an empty or reversed one.
    EXPECT_EQ(dayKeys(schedule.occurrencesInRange(Instant::local(2025, 1, 5, 12), Instant::local(2025, 1, 5, 23, 59))),
              keyList({"2025-01-05"}));
    // Local 00:30 in Berlin is the previous evening in UTC; the local day counts.
    EXPECT_EQ(dayKeys(schedule.occurrencesInRange(Instant::local(2025, 3, 31, 0, 30), Instant::local(2025, 3, 31, 0, 30))),
              keyList({"2025-03-31"}));
    EXPECT_EQ(normalizeDate(Instant::local(2025, 3, 31, 0, 30)), utcDay("2025-03-31"));
    // 23:30 UTC is already 31 March in Berlin, but a UTC instant keeps its UTC day.
    EXPECT_EQ(normalizeDate(Instant::utc(2025, 3, 30, 23, 30)), utcDay("2025-03-30"));
    // Years are padded to four digits, which keeps the text order of keys equal to their date
    // order.
    EXPECT_EQ(dateKey(Instant::utc(987, 6, 5)), QStringLiteral("0987-06-05"));
}

TEST(RecurrenceSchedule, FindsTheFirstAndNextOccurrence)
{
    // The occurrences are 6 January, 20 January and 3 February; the last falls on the end day and
    // still counts.
    const RecurrenceSchedule weekly(utcDay("2025-01-01"), F::weekly, 2, utcDay("2025-02-03"), {1});
    EXPECT_EQ(weekly.firstOccurrence(), utcDay("2025-01-06"));
    EXPECT_EQ(weekly.nextOccurrenceAfter(utcDay("2024-06-01")), utcDay("2025-01-06"));
    // "After" means a later day, not a later moment: 23:59 on the 6th counts as the 6th, so the
    // answer is the 20th.
    EXPECT_EQ(weekly.nextOccurrenceAfter(Instant::local(2025, 1, 6, 23, 59)), utcDay("2025-01-20"));
    EXPECT_EQ(weekly.nextOccurrenceAfter(utcDay("2025-01-19")), utcDay("2025-01-20"));
    EXPECT_EQ(weekly.nextOccurrenceAfter(utcDay("2025-02-03")), std::nullopt);
    EXPECT_EQ(weekly.nextOccurrenceAfter(utcDay("2025-03-01")), std::nullopt);
    // An open-ended schedule still has no day after the end of the year 9999, and the query
    // reports this as empty.
    EXPECT_EQ(daily("2025-01-01").nextOccurrenceAfter(utcDay("9999-12-31")), std::nullopt);

    // The first Monday after the start is 6 January, one day past the end. Such a rule can be
    // built; asking for its first occurrence throws, while asking for the next one gives an empty
    // result.
    const RecurrenceSchedule none(utcDay("2025-01-01"), F::weekly, 1, utcDay("2025-01-05"), {1});
    try {
        none.firstOccurrence();
        ADD_FAILURE() << "no occurrence expected";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The recurrence schedule has no occurrence"));
    }
    EXPECT_EQ(none.nextOccurrenceAfter(utcDay("2024-12-31")), std::nullopt);
}

namespace {

// One rule that must be refused, with the exact error it causes.
struct ConstructionFault {
    F frequency;
    int interval;
    std::vector<int> weekdays;
    // Empty for most rows, where the end plays no part in the fault.
    std::optional<Instant> end;
    const char *name;
    const char *message;
    // The refused value as text, with lists in brackets.
    const char *invalidValue;
};

} // namespace

TEST(RecurrenceSchedule, RefusesInvalidRulesWithTheFirstFault)
{
    // Several rows break more than one rule, and this fixes the order of the checks. The weekday
    // range comes before the interval, as {9} with interval 0 reports the weekdays. It also comes
    // before the per-frequency rule, as {0} on a daily rule reports the range. The interval comes
    // before the end date, as -3 with an end in 2024 reports the interval. The end date row shows
    // that days are compared, but the error carries the instant as it was given, with its time.
    const ConstructionFault faults[] = {
        {F::daily, 1, {0}, {}, "weekdays", "must contain ISO 1..7", "[0]"},
        {F::selectedWeekdays, 1, {1, 8}, {}, "weekdays", "must contain ISO 1..7", "[1, 8]"},
        {F::selectedWeekdays, 1, {3, 1}, {}, "weekdays", "must be unique and sorted in ascending order", "[3, 1]"},
        {F::selectedWeekdays, 1, {1, 1}, {}, "weekdays", "must be unique and sorted in ascending order", "[1, 1]"},
        {F::weekly, 1, {}, {}, "weekdays", "weekly recurrence requires exactly one ISO weekday", "[]"},
        {F::weekly, 1, {1, 2}, {}, "weekdays", "weekly recurrence requires exactly one ISO weekday", "[1, 2]"},
        {F::selectedWeekdays, 1, {}, {}, "weekdays", "selectedWeekdays requires at least one ISO weekday", "[]"},
        {F::daily, 1, {1}, {}, "weekdays", "RecurrenceFrequency.daily does not accept weekdays", "[1]"},
        {F::monthly, 1, {2}, {}, "weekdays", "RecurrenceFrequency.monthly does not accept weekdays", "[2]"},
        {F::daily, 0, {}, {}, "interval", "must be at least 1", "0"},
        {F::monthly, -3, {}, Instant::utc(2024, 1, 1), "interval", "must be at least 1", "-3"},
        {F::weekly, 0, {9}, {}, "weekdays", "must contain ISO 1..7", "[9]"},
        {F::daily, 1, {}, Instant::local(2024, 12, 31, 18, 30), "endDate", "must not be before startDate",
         "2024-12-31T18:30:00.000"},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.message);
        try {
            // The temporary is dropped at once, since only the constructor's checks matter here.
            RecurrenceSchedule(utcDay("2025-01-01"), fault.frequency, fault.interval, fault.end, fault.weekdays);
            ADD_FAILURE() << "rule accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromLatin1(fault.name));
            EXPECT_EQ(error.message(), QString::fromLatin1(fault.message));
            EXPECT_EQ(error.invalidValue(), QString::fromLatin1(fault.invalidValue));
        }
    }
}

TEST(RecurrenceSchedule, ComparesStartAndEndAsCalendarDays)
{
    // An end instant earlier in the same day is the same day, so it is allowed.
    const RecurrenceSchedule oneDay(Instant::local(2025, 1, 1, 8), F::daily, 1, Instant::local(2025, 1, 1, 7));
    EXPECT_EQ(oneDay.endDate(), utcDay("2025-01-01"));
    // The range spans two years and yields one day, so the end day really bounds the schedule.
    EXPECT_EQ(dayKeys(oneDay.occurrencesInRange(utcDay("2024-01-01"), utcDay("2026-01-01"))), keyList({"2025-01-01"}));
    const RecurrenceSchedule selected(utcDay("2025-01-01"), F::selectedWeekdays, 1, std::nullopt, {1, 3, 7});
    EXPECT_EQ(selected.weekdays(), (std::vector<int>{1, 3, 7}));
}

TEST(RecurrenceIdentity, BuildsTheOccurrenceTaskSyncId)
{
    const Instant day = utcDay("2025-03-07");
    // The parts are a fixed prefix, the series id and the day key, joined by colons.
    EXPECT_EQ(RecurrenceSchedule::occurrenceTaskSyncId(QStringLiteral("abc"), day),
              QStringLiteral("task-rec-task-v1:abc:2025-03-07"));
    // The local day of a local value names the occurrence.
    EXPECT_EQ(RecurrenceSchedule::occurrenceTaskSyncId(QStringLiteral("abc"), Instant::local(2025, 3, 7, 0, 30)),
              QStringLiteral("task-rec-task-v1:abc:2025-03-07"));
    // Blanks around the id are kept, so " abc " and "abc" name different tasks.
    EXPECT_EQ(RecurrenceSchedule::occurrenceTaskSyncId(QStringLiteral(" abc "), day),
              QStringLiteral("task-rec-task-v1: abc :2025-03-07"));

    // The prefix with its colon takes 17 characters and the day with its colon 11, so 228 is the
    // longest series id that still fits into 256.
    const QString longest(228, QLatin1Char('s'));
    const QString id = RecurrenceSchedule::occurrenceTaskSyncId(longest, day);
    EXPECT_EQ(id.size(), 256);
    EXPECT_EQ(id, QStringLiteral("task-rec-task-v1:") + longest + QStringLiteral(":2025-03-07"));

    const QString tooLong(229, QLatin1Char('s'));
    // One character more would give 257, so the series id is replaced by the SHA-256 of its UTF-8
    // text in hex. The day stays readable.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(tooLong.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString hashed = RecurrenceSchedule::occurrenceTaskSyncId(tooLong, day);
    EXPECT_EQ(hashed, QStringLiteral("task-rec-task-v1:") + digest + QStringLiteral(":2025-03-07"));
    // 17 for the prefix, 64 for the digest and 11 for the day.
    EXPECT_EQ(hashed.size(), 92);
}

TEST(RecurrenceIdentity, BuildsTheOverrideSyncId)
{
    const Instant day = utcDay("2025-03-07");
    const QString single = RecurrenceSchedule::overrideSyncId(QStringLiteral("abc"), day, RecurrenceOverrideScope::single);
    // Unlike the task id, this one is a digest even for a short series id. The length is fixed at
    // 21 for the prefix and 64 hex digits. The full text is spelled out, so any change to what
    // goes into the digest shows up here and would also give existing overrides other ids.
    EXPECT_EQ(single, QStringLiteral("task-rec-override-v1:14db722a8a570565c61a3d362614affa82862a260c0cda27a50a8b0c8b71a6e5"));
    EXPECT_EQ(single.size(), 85);
    // The scope goes into the digest, so a single and a future override of the same day do not
    // collide.
    EXPECT_EQ(RecurrenceSchedule::overrideSyncId(QStringLiteral("abc"), day, RecurrenceOverrideScope::future),
              QStringLiteral("task-rec-override-v1:cdec1877b30150b5efa750fb81404d9e144476c3ae08309c4b59ef5f882e2fbb"));
    EXPECT_EQ(RecurrenceSchedule::overrideSyncId(QStringLiteral(" abc "), day, RecurrenceOverrideScope::single),
              QStringLiteral("task-rec-override-v1:ba4e98a65581bd6d35fbdb009ee816ba699255389dbc45f7636a49a89fb2e691"));
}

TEST(RecurrenceIdentity, RefusesBlankOrColonSeriesIds)
{
    const Instant day = utcDay("2025-03-07");
    // Blank is meant in the Unicode sense, so a tab followed by U+0085 is refused as well. A colon
    // is refused because it separates the parts of the task id.
    for (const QString &bad : {QString(), QStringLiteral(" "), QStringLiteral("\t\u0085"), QStringLiteral("a:b"),
                               QStringLiteral(":")}) {
        SCOPED_TRACE(bad.toStdString());
        // Runs both id builders, which must refuse the same ids with the same error.
        for (int which = 0; which < 2; ++which) {
            try {
                if (which == 0)
                    RecurrenceSchedule::occurrenceTaskSyncId(bad, day);
                else
                    RecurrenceSchedule::overrideSyncId(bad, day, RecurrenceOverrideScope::single);
                ADD_FAILURE() << "identity " << which << " accepted the id";
            } catch (const ArgumentError &error) {
                EXPECT_EQ(error.name(), QStringLiteral("seriesSyncId"));
                EXPECT_EQ(error.message(), QStringLiteral("must be non-empty and colon-free"));
                // The error carries the id as it was passed in, with its blanks.
                EXPECT_EQ(error.invalidValue(), bad);
            }
        }
    }
}
