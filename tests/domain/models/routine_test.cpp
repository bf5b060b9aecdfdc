/*
 * Checks how a routine is read from a row, written back, copied, and asked about a given day. Row
 * tests change one column of a valid base row and look at the decoded field or the exception. The
 * later tests build routines in memory and ask which target applied on a day, how far it was met,
 * and whether the routine was due. Days are taken in each instant's own zone, so some results
 * depend on whether a value is UTC or local.
 */
#include "domain/models/routine.h"

#include "core/errors/errors.h"
#include "domain/models/record_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// A valid row with an empty target history, so tests about the routine's own mode and target
// aren't affected by snapshots. created_at has no zone mark and is read as local time.
SqlRow routineRow()
{
    return SqlRow{
        {u"id"_s, qint64(3)},
        {u"title"_s, u"Koşu"_s},
        {u"created_at"_s, u"2024-02-01T07:00:00.000"_s},
        {u"category_id"_s, qint64(2)},
        {u"is_archived"_s, qint64(0)},
        {u"scheduled_weekdays"_s, u"[1,3,5]"_s},
        {u"completion_mode"_s, u"repetitions"_s},
        {u"completion_target"_s, qint64(4)},
        {u"completion_target_history"_s, u"[]"_s},
    };
}

// Reads the base row with one column replaced. An exception from reading passes through, which the
// tests for refused values rely on.
Routine readRoutine(const QString &column, SqlValue value)
{
    return Routine::fromDatabaseMap(withColumn(routineRow(), column, std::move(value)));
}

// The year is fixed to 2024 and the effective moment is local midnight, so expected snapshots
// equal those decoded from plain dates.
RoutineCompletionTargetSnapshot snapshot(int month, int day, RoutineCompletionMode mode, qint64 target)
{
    return RoutineCompletionTargetSnapshot(Instant::local(2024, month, day), mode, target);
}

} // namespace

TEST(Routine, ReadsARowAndWritesItsColumnsInOrder)
{
    // Platform ids don't come from the row but from the second argument. They are sorted and made
    // unique, so 9, 4, 9 becomes 4, 9, and they don't appear among the written columns. The id is
    // left out of the output too.
    const Routine routine = Routine::fromDatabaseMap(
        withColumn(routineRow(), u"completion_target_history"_s,
                   u"[{\"effective_date\":\"2024-03-10\",\"mode\":\"duration\",\"target\":1800}]"_s),
        {9, 4, 9});
    EXPECT_EQ(routine.id(), 3);
    EXPECT_EQ(routine.platformIds(), (std::vector<qint64>{4, 9}));
    EXPECT_FALSE(routine.createdAt().isUtc());
    const SqlRow expected{
        {u"title"_s, u"Koşu"_s},
        {u"created_at"_s, u"2024-02-01T07:00:00.000"_s},
        {u"category_id"_s, qint64(2)},
        {u"is_archived"_s, qint64(0)},
        {u"scheduled_weekdays"_s, u"[1,3,5]"_s},
        {u"completion_mode"_s, u"repetitions"_s},
        {u"completion_target"_s, qint64(4)},
        {u"completion_target_history"_s, u"[{\"effective_date\":\"2024-03-10\",\"mode\":\"duration\",\"target\":1800}]"_s},
    };
    EXPECT_EQ(routine.toDatabaseMap(), expected);
    // A UTC timestamp stays UTC when written and gains milliseconds.
    EXPECT_EQ(readRoutine(u"created_at"_s, u"2024-02-01T07:00:00Z"_s).toDatabaseMap().value(u"created_at"_s),
              SqlValue(u"2024-02-01T07:00:00.000Z"_s));
    // Only the integer 1 means archived; 2 and null both read as not archived.
    EXPECT_TRUE(readRoutine(u"is_archived"_s, qint64(1)).isArchived());
    EXPECT_FALSE(readRoutine(u"is_archived"_s, qint64(2)).isArchived());
    EXPECT_FALSE(readRoutine(u"is_archived"_s, nullptr).isArchived());
}

TEST(Routine, DecodesWeekdaysLeniently)
{
    struct Case { SqlValue stored; std::vector<int> weekdays; };
    // Null, empty text and JSON that isn't a list fall back to all seven days. A real list is
    // respected even when nothing usable is left, so [0,8,"3",true] gives no days at all.
    // Fractions are cut before the 1 to 7 check: 3.9 counts as 3, 7.99 as 7, and 0.5 becomes 0 and
    // is dropped.
    const Case cases[] = {
        {nullptr, {1, 2, 3, 4, 5, 6, 7}},
        {QString(), {1, 2, 3, 4, 5, 6, 7}},
        {u"{\"a\":1}"_s, {1, 2, 3, 4, 5, 6, 7}},
        {u"[]"_s, {}},
        {u"[0,8,\"3\",true]"_s, {}},
        {u"[7,1,1,9,0,3.9]"_s, {1, 3, 7}},
        {u"[7.99,0.5,-1]"_s, {7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.debugText().toStdString());
        EXPECT_EQ(readRoutine(u"scheduled_weekdays"_s, c.stored).scheduledWeekdays(), c.weekdays);
    }
    // Writing cleans up a list built in memory as well: 5, 5, 2, 0, 9 is stored as [2,5].
    Routine built({.title = u"x"_s, .scheduledWeekdays = {5, 5, 2, 0, 9}});
    EXPECT_EQ(built.toDatabaseMap().value(u"scheduled_weekdays"_s), SqlValue(u"[2,5]"_s));
}

TEST(Routine, ReadsModesExactlyAndNormalisesTargetsForTheirMode)
{
    struct Case { SqlValue mode; SqlValue target; RoutineCompletionMode expectedMode; qint64 expectedTarget; };
    // Only the exact text duration selects that mode; null and Duration both mean repetitions. The
    // mode then sets the range, 1 to 10000 for repetitions and 60 to 31536000 seconds for
    // duration. That is why a target of 5 survives under Duration, while 10 under duration rises
    // to 60. A null target takes the lower bound.
    const Case cases[] = {
        {nullptr, nullptr, RoutineCompletionMode::repetitions, 1},
        {u"Duration"_s, qint64(5), RoutineCompletionMode::repetitions, 5},
        {u"duration"_s, nullptr, RoutineCompletionMode::duration, 60},
        {u"repetitions"_s, qint64(20000), RoutineCompletionMode::repetitions, 10000},
        {u"repetitions"_s, qint64(-5), RoutineCompletionMode::repetitions, 1},
        {u"duration"_s, qint64(10), RoutineCompletionMode::duration, 60},
        {u"duration"_s, qint64(40000000), RoutineCompletionMode::duration, 31536000},
        {u"duration"_s, 1800.9, RoutineCompletionMode::duration, 1800},
        {u"repetitions"_s, 1e300, RoutineCompletionMode::repetitions, 10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.debugText().toStdString() + " " + c.target.debugText().toStdString());
        // Both columns are set on the same row because the target's range depends on the mode read
        // beside it.
        SqlRow row = withColumn(routineRow(), u"completion_mode"_s, c.mode);
        row.set(u"completion_target"_s, c.target);
        const Routine routine = Routine::fromDatabaseMap(row);
        EXPECT_EQ(routine.completionMode(), c.expectedMode);
        EXPECT_EQ(routine.completionTarget(), c.expectedTarget);
    }
    // Built in memory a routine keeps what it was given; a copy is normalised.
    const Routine built({.title = u"x"_s, .completionMode = RoutineCompletionMode::duration, .completionTarget = 5});
    EXPECT_EQ(built.completionTarget(), 5);
    // Changing just the title is enough to raise the duration target from 5 to 60, so a copy can
    // differ from its source in fields the caller didn't name.
    const Routine copy = built.copyWith({.title = u"y"_s});
    EXPECT_EQ(copy.completionTarget(), 60);
    EXPECT_EQ(copy.title(), u"y"_s);
    EXPECT_EQ(built.copyWith({}).title(), u"x"_s);
}

TEST(Routine, RefusesWrongTypesAndBadCreationText)
{
    // format picks the expected exception: FormatError for text that isn't a date, TypeError for a
    // value of the wrong type.
    struct Case { const char16_t *column; SqlValue value; bool format; };
    // Leniency covers odd values, not odd types. completion_target accepts a double such as 1800.9
    // elsewhere in these tests but refuses the text 30, and is_archived refuses the double 1.0
    // although the integer 1 is valid.
    const Case cases[] = {
        {u"title", nullptr, false},
        {u"created_at", nullptr, false},
        {u"created_at", u"dün"_s, true},
        {u"category_id", u"2"_s, false},
        {u"is_archived", 1.0, false},
        {u"scheduled_weekdays", qint64(1), false},
        {u"completion_mode", qint64(1), false},
        {u"completion_target", u"30"_s, false},
        {u"completion_target_history", qint64(0), false},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        SCOPED_TRACE(column.toStdString());
        if (c.format)
            EXPECT_THROW(readRoutine(column, c.value), FormatError);
        else
            EXPECT_THROW(readRoutine(column, c.value), TypeError);
    }
}

TEST(Routine, DecodesTheTargetHistorySkippingBadElements)
{
    // Two elements share 10 March, and the later one in the list wins, so its 12 repetitions
    // replace the 1800 seconds. Inside this JSON a target may be text, unlike in the
    // completion_target column. DURATION isn't an exact match, so that element becomes repetitions
    // and 99999 is cut to 10000. The 5 March element is dropped, as are those with no readable
    // date, a boolean target or no object at all.
    const QString stored = uR"([
        {"effective_date":"2024-03-10","mode":"duration","target":1800},
        {"effective_date":"2024-03-01T23:30:00Z","mode":"repetitions","target":"30"},
        {"effective_date":"2024-03-10","mode":"repetitions","target":12},
        {"effective_date":"2024-03-05","target":45.0},
        {"mode":"duration","target":600},
        {"effective_date":"someday","target":5},
        {"effective_date":"2024-03-06","target":true},
        {"effective_date":"2024-03-07","mode":"DURATION","target":99999},
        7, "x", null
    ])"_s;
    const Routine routine = readRoutine(u"completion_target_history"_s, stored);
    // A UTC effective day keeps its own calendar day (1 March), held as the local midnight.
    const std::vector<RoutineCompletionTargetSnapshot> expected = {
        snapshot(3, 1, RoutineCompletionMode::repetitions, 30),
        snapshot(3, 7, RoutineCompletionMode::repetitions, 10000),
        snapshot(3, 10, RoutineCompletionMode::repetitions, 12),
    };
    EXPECT_EQ(routine.completionTargetHistory(), expected);
    // History that can't be read as a list gives an empty one instead of an exception, so the
    // routine itself still loads.
    for (const QString &text : {QString(), u"{}"_s, u"nope"_s})
        EXPECT_TRUE(readRoutine(u"completion_target_history"_s, text).completionTargetHistory().empty());
    EXPECT_TRUE(readRoutine(u"completion_target_history"_s, nullptr).completionTargetHistory().empty());
}

TEST(Routine, WritesSnapshotsWithNormalisedTargets)
{
    // The lower bound is applied in the written form too, by mode: a duration of 5 becomes 60 and
    // 0 repetitions becomes 1.
    EXPECT_EQ(writeJson(snapshot(3, 4, RoutineCompletionMode::duration, 5).toJson()),
              u"{\"effective_date\":\"2024-03-04\",\"mode\":\"duration\",\"target\":60}"_s);
    EXPECT_EQ(writeJson(snapshot(3, 4, RoutineCompletionMode::repetitions, 0).toJson()),
              u"{\"effective_date\":\"2024-03-04\",\"mode\":\"repetitions\",\"target\":1}"_s);
    const Routine routine({.title = u"x"_s,
                           .completionTargetHistory = {snapshot(3, 10, RoutineCompletionMode::repetitions, 3),
                                                       snapshot(3, 1, RoutineCompletionMode::repetitions, 2)}});
    // The held order is written as it is.
    EXPECT_EQ(routine.toDatabaseMap().value(u"completion_target_history"_s),
              SqlValue(u"[{\"effective_date\":\"2024-03-10\",\"mode\":\"repetitions\",\"target\":3},"
                       u"{\"effective_date\":\"2024-03-01\",\"mode\":\"repetitions\",\"target\":2}]"_s));
}

TEST(Routine, AppliesTheTargetInForceOnEachDay)
{
    const RoutineCompletionTargetSnapshot march1 = snapshot(3, 1, RoutineCompletionMode::repetitions, 30);
    const RoutineCompletionTargetSnapshot march10 = snapshot(3, 10, RoutineCompletionMode::duration, 1800);
    // Held out of order on purpose: the lookup sorts a copy.
    const Routine routine({.title = u"x"_s,
                           .createdAt = Instant::local(2024, 1, 1, 9),
                           .completionTargetHistory = {march10, march1}});
    struct Case { Instant date; RoutineCompletionTargetSnapshot expected; };
    // The newest snapshot dated on or before the day applies, and it covers its own day from
    // midnight on. A day before all snapshots, such as 20 February, uses the earliest one rather
    // than the routine's own mode and target.
    const Case cases[] = {
        {Instant::local(2024, 3, 5, 12), march1},
        {Instant::local(2024, 3, 10), march10},
        {Instant::local(2024, 3, 10, 23, 59), march10},
        {Instant::local(2024, 4, 1), march10},
        {Instant::local(2024, 2, 20), march1},
        // The calendar day is taken in the value's own zone: still 9 March, though 10 March in Berlin.
        {Instant::utc(2024, 3, 9, 23, 30), march1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toIsoString().toStdString());
        EXPECT_EQ(routine.completionTargetFor(c.date), c.expected);
    }
    // The arguments after the date are seconds, then repetitions, and only the one matching that
    // day's mode counts. On 5 March the target is 30 repetitions, so 5000 seconds with 29 isn't
    // complete. On 12 March it is 1800 seconds, so 100 repetitions don't make up for 1799.
    EXPECT_FALSE(routine.isCompleteForDate(Instant::local(2024, 3, 5), 5000, 29));
    EXPECT_TRUE(routine.isCompleteForDate(Instant::local(2024, 3, 5), 0, 30));
    EXPECT_FALSE(routine.isCompleteForDate(Instant::local(2024, 3, 12), 1799, 100));
    EXPECT_TRUE(routine.isCompleteForDate(Instant::local(2024, 3, 12), 1800, 0));
    // The ratio uses the same choice of measure and stays between 0 and 1: 15 of 30 gives 0.5, 45
    // of 30 gives 1.0, and -5 seconds gives 0.0.
    EXPECT_EQ(routine.completionRatioFor(Instant::local(2024, 3, 5), 0, 15), 0.5);
    EXPECT_EQ(routine.completionRatioFor(Instant::local(2024, 3, 5), 0, 45), 1.0);
    EXPECT_EQ(routine.completionRatioFor(Instant::local(2024, 3, 12), 450, 0), 0.25);
    EXPECT_EQ(routine.completionRatioFor(Instant::local(2024, 3, 12), -5, 0), 0.0);

    // With no history, the routine's own mode and target are returned as a snapshot dated to the
    // day of creation, with the 9:00 dropped. This holds even for a date years before creation.
    const Routine plain({.title = u"x"_s, .createdAt = Instant::local(2024, 1, 1, 9),
                         .completionMode = RoutineCompletionMode::duration, .completionTarget = 600});
    EXPECT_EQ(plain.completionTargetFor(Instant::local(2020, 1, 1)),
              RoutineCompletionTargetSnapshot(Instant::local(2024, 1, 1), RoutineCompletionMode::duration, 600));
    // A target of 0 can exist because values built in memory aren't normalised. It counts as fully
    // met, which avoids dividing by zero.
    const Routine zero({.title = u"x"_s, .completionTarget = 0});
    EXPECT_EQ(zero.completionRatioFor(Instant::local(2024, 1, 1), 0, 0), 1.0);
}

TEST(Routine, IsDueOnScheduledWeekdaysInTheDatesOwnZone)
{
    // Weekdays run from 1 for Monday to 7 for Sunday, so this routine is due on Saturday and
    // Sunday.
    const Routine weekend({.title = u"x"_s, .scheduledWeekdays = {6, 7}});
    EXPECT_TRUE(weekend.isDueOn(Instant::local(2024, 3, 10)));   // Sunday
    EXPECT_FALSE(weekend.isDueOn(Instant::local(2024, 3, 11)));  // Monday
    EXPECT_TRUE(weekend.isDueOn(Instant::local(2024, 3, 9)));    // Saturday
    // 23:30 UTC on Sunday is already Monday in Berlin, but a UTC value keeps its own day.
    EXPECT_TRUE(weekend.isDueOn(Instant::utc(2024, 3, 10, 23, 30)));
    // The same moment turned into local time falls on Monday at 00:30 in Berlin. This check needs
    // a local zone at least half an hour ahead of UTC; in UTC itself the day would still be
    // Sunday.
    EXPECT_FALSE(weekend.isDueOn(Instant::utc(2024, 3, 10, 23, 30).toLocal()));
    // An explicitly empty list means no day is due, whereas a null scheduled_weekdays column reads
    // as every day.
    const Routine never({.title = u"x"_s, .scheduledWeekdays = {}});
    EXPECT_FALSE(never.isDueOn(Instant::local(2024, 3, 10)));
}
