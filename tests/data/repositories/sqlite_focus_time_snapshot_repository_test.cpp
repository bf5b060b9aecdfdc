/*
 * Each test writes rows straight into a planner test database, loads one snapshot through the
 * SQLite repository at a fixed moment, and compares its sums, counts and lists with figures worked
 * out by hand. The fixture supplies the row builders and a load helper that pins the clock, so
 * today, week and month depend on the moment passed in and not on the day of the run. Together the
 * tests cover how a record's seconds are divided among platforms, categories and the uncategorized
 * rest, and which records fall into each calendar period. Local start times are converted to UTC
 * before storage, so the period tests also exercise the way back to local days.
 */
#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Rows go in through raw inserts, so a test can store states such as undecodable attributions or a
// task with no assignment at all.
class FocusSnapshotStoreTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, const SqlRow &row) { return data.insert(table, row); }
    // Without arguments the task has neither category nor platform, which is the case where time
    // can end up uncategorized.
    qint64 task(std::optional<qint64> categoryId = std::nullopt, std::optional<qint64> platformId = std::nullopt)
    {
        return insert(u"tasks"_s, {{u"title"_s, u"Görev"_s},
                                   {u"category_id"_s, categoryId},
                                   {u"platform_id"_s, platformId},
                                   {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                   {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    qint64 routine(std::optional<qint64> categoryId)
    {
        return insert(u"routines"_s, {{u"title"_s, u"Rutin"_s},
                                      {u"category_id"_s, categoryId},
                                      {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    // A record of `table` from the local `start`, lasting `seconds`.
    qint64 record(const QString &table, SqlRow row, const Instant &start, qint64 seconds)
    {
        // Both timestamps derive from the same start and length, so the stored duration always
        // equals the span between them. The row is taken by value, so the caller's columns are
        // completed here without being changed.
        row.set(u"started_at"_s, start.toUtc().toIsoString());
        row.set(u"ended_at"_s, start.addSeconds(seconds).toUtc().toIsoString());
        row.set(u"duration_seconds"_s, seconds);
        return insert(table, row);
    }
    // A new repository is built for every call with its clock fixed at `now`, so a test can load
    // several moments or feature states from the same rows.
    FocusTimeSnapshot load(const Instant &now, bool creator = true)
    {
        return SqliteFocusTimeSnapshotRepository(db.database(), [now] { return now; }).load(creator);
    }

    testing::PlannerTestDatabase db;
    // Must stay below `db`: members are constructed in declaration order and this one is built
    // from it.
    testing::CreatorTestData data{db};
};

TEST_F(FocusSnapshotStoreTest, AnEmptyDatabaseGivesAnEmptySnapshot)
{
    // Compares with default fields as a whole, so a stray zero entry in a map would fail here, as
    // would an average that mishandles zero active days.
    EXPECT_EQ(load(Instant::local(2024, 3, 6, 12)).fields(), FocusTimeSnapshotFields{});
}

TEST_F(FocusSnapshotStoreTest, RoutineGroupsGiveEachPlatformItsSharesAndTheCategoryTheRest)
{
    const qint64 sport = db.insertCategory(u"Spor"_s);
    const qint64 walks = routine(sport);
    const Instant start = Instant::local(2024, 3, 4, 9);
    // Three records of 300 s, one hour apart, each carrying the full attribution list.
    const auto group = [&](qint64 routineId, const QString &attributions) {
        for (int i = 0; i < 3; ++i)
            record(u"routine_time_entries"_s, {{u"routine_id"_s, routineId}, {u"platform_attributions"_s, attributions}},
                   start.addSeconds(i * 3600), 300);
    };
    const auto attributions = [](qint64 seconds) {
        // A single arg call replaces both %1 markers, so the two platforms claim the same number
        // of seconds.
        return u"[{\"platformId\":1,\"name\":\"Video\",\"priority\":2,\"seconds\":%1},"
               "{\"platformId\":2,\"name\":\"Blog\",\"priority\":4,\"seconds\":%1}]"_s.arg(seconds);
    };

    // 900 s in 3 records, 100 s of each record to each of two platforms.
    group(walks, attributions(100));
    FocusTimeSnapshot snapshot = load(Instant::local(2024, 3, 6, 12));
    EXPECT_EQ(snapshot.routineSecondsByPlatform(), (std::map<qint64, qint64>{{1, 300}, {2, 300}}));
    EXPECT_EQ(snapshot.routineEntryCountsByPlatform(), (std::map<qint64, qint64>{{1, 3}, {2, 3}}));
    // The rest is 900 − 2 × 300 = 300. Some of it is left over, so the category also counts the 3
    // records, which are then counted for both platforms and the category.
    EXPECT_EQ(snapshot.directSecondsByCategory(), (std::map<qint64, qint64>{{sport, 300}}));
    EXPECT_EQ(snapshot.entryCountsByCategory(), (std::map<qint64, qint64>{{sport, 3}}));
    EXPECT_EQ(snapshot.routineSeconds(), 900);
    // The attribution kept per platform carries its name and priority, with 0 in the last place
    // even though the records give it 300 s; the sums are in the maps above.
    EXPECT_EQ(snapshot.routinePlatformAttributions().at(2), CreatorPlatformAttribution(2, u"Blog"_s, 4, 0));
    // Last activity is the end of the latest record, not its start: the third begins after 2 hours
    // and lasts 300 s.
    EXPECT_EQ(snapshot.routineLastActivity().at(walks), start.addSeconds(2 * 3600 + 300).toUtc());

    // 200 s each: the first platform takes 600, the second what is left, the category nothing.
    db.execute(u"DELETE FROM routine_time_entries"_s);
    group(walks, attributions(200));
    snapshot = load(Instant::local(2024, 3, 6, 12));
    EXPECT_EQ(snapshot.routineSecondsByPlatform(), (std::map<qint64, qint64>{{1, 600}, {2, 300}}));
    // A category left with nothing has no key at all, rather than a key with 0.
    EXPECT_TRUE(snapshot.directSecondsByCategory().empty());
    EXPECT_TRUE(snapshot.entryCountsByCategory().empty());

    // Attributions that do not decode leave all of the time with the category.
    db.execute(u"DELETE FROM routine_time_entries"_s);
    group(walks, u"{bozuk"_s);
    snapshot = load(Instant::local(2024, 3, 6, 12));
    EXPECT_TRUE(snapshot.routineSecondsByPlatform().empty());
    EXPECT_EQ(snapshot.directSecondsByCategory(), (std::map<qint64, qint64>{{sport, 900}}));
}

TEST_F(FocusSnapshotStoreTest, TaskTimeFollowsItsOwnAssignmentElseTheTasksCurrentOne)
{
    const qint64 work = db.insertCategory(u"İş"_s);
    const qint64 home = db.insertCategory(u"Ev"_s);
    const qint64 video = data.platform(u"Video"_s);
    const qint64 onPlatform = task(std::nullopt, video);
    const qint64 inCategory = task(home);
    const qint64 loose = task();
    const Instant start = Instant::local(2024, 3, 4, 9);
    // Records with neither category nor platform of their own.
    record(u"time_entries"_s, {{u"task_id"_s, onPlatform}}, start, 100);
    record(u"time_entries"_s, {{u"task_id"_s, inCategory}}, start, 200);
    record(u"time_entries"_s, {{u"task_id"_s, loose}}, start, 400);
    // Records filed under their own category or platform.
    record(u"time_entries"_s, {{u"task_id"_s, loose}, {u"category_id"_s, work}}, start, 800);
    record(u"time_entries"_s, {{u"task_id"_s, loose}, {u"category_id"_s, work}, {u"platform_id"_s, video}}, start, 1600);
    record(u"category_time_entries"_s, {{u"category_id"_s, home}}, start.addSeconds(7200), 50);

    const FocusTimeSnapshot snapshot = load(Instant::local(2024, 3, 6, 12), false);
    // 100 s through the task's current platform plus the 1600 s record. That record names a
    // category too, but the platform takes it, so `work` below keeps only 800.
    EXPECT_EQ(snapshot.taskSecondsByPlatform(), (std::map<qint64, qint64>{{video, 1700}}));
    EXPECT_EQ(snapshot.taskEntryCountsByPlatform(), (std::map<qint64, qint64>{{video, 2}}));
    // `home` joins 200 s inherited from its task with the 50 s category record.
    EXPECT_EQ(snapshot.directSecondsByCategory(), (std::map<qint64, qint64>{{work, 800}, {home, 250}}));
    EXPECT_EQ(snapshot.entryCountsByCategory(), (std::map<qint64, qint64>{{work, 1}, {home, 2}}));
    EXPECT_EQ(snapshot.uncategorizedSeconds(), 400);
    EXPECT_EQ(snapshot.uncategorizedEntryCount(), 1);
    // All five task records, 100 + 200 + 400 + 800 + 1600, wherever they were filed; the 50 s
    // category record is summed apart.
    EXPECT_EQ(snapshot.taskSeconds(), 3100);
    EXPECT_EQ(snapshot.categorySeconds(), 50);
    // All records of `loose` start together, so the longest one ends last. It counts as activity
    // of the task although its time went to a platform.
    EXPECT_EQ(snapshot.taskLastActivity().at(loose), start.addSeconds(1600).toUtc());
    EXPECT_EQ(snapshot.categoryLastActivity().at(home), start.addSeconds(7250).toUtc());
}

TEST_F(FocusSnapshotStoreTest, CreatorTimeCountsInTheDayTotalsOnlyWhileTheFeatureIsOn)
{
    const qint64 video = data.platform(u"Video"_s);
    const qint64 work = db.insertCategory(u"İş"_s);
    const qint64 report = task(work);
    record(u"platform_time_entries"_s, {{u"platform_id"_s, video}}, Instant::local(2024, 3, 5, 9), 600);
    record(u"time_entries"_s, {{u"task_id"_s, report}, {u"platform_id"_s, video}}, Instant::local(2024, 3, 6, 9), 60);

    const FocusTimeSnapshot on = load(Instant::local(2024, 3, 6, 12), true);
    EXPECT_EQ(on.activeDayKeys(), (std::set<QString>{u"2024-03-05"_s, u"2024-03-06"_s}));
    EXPECT_EQ(on.allTimeSeconds(), 660);
    // 660 s over two active days.
    EXPECT_EQ(on.averageSecondsPerActiveDay(), 330);
    EXPECT_EQ(on.platformRecordSecondsByPlatform(), (std::map<qint64, qint64>{{video, 600}}));
    EXPECT_EQ(on.platformRecordCountsByPlatform(), (std::map<qint64, qint64>{{video, 1}}));

    const FocusTimeSnapshot off = load(Instant::local(2024, 3, 6, 12), false);
    // 5 March holds only the platform record, so the day disappears with it.
    EXPECT_EQ(off.activeDayKeys(), (std::set<QString>{u"2024-03-06"_s}));
    EXPECT_EQ(off.activeDays(), 1);
    EXPECT_EQ(off.allTimeSeconds(), 60);
    // Both days lie in the week from Monday 4 March, so 60 instead of 660 comes from the feature
    // switch and not from the period.
    EXPECT_EQ(off.weekSeconds(), 60);
    EXPECT_TRUE(off.platformRecordSecondsByPlatform().empty());
    EXPECT_TRUE(off.platformRecordCountsByPlatform().empty());
    // A task record filed under a platform is still task time, so it stays with the feature off.
    EXPECT_EQ(off.taskSecondsByPlatform(), (std::map<qint64, qint64>{{video, 60}}));
}

// Today, the week from Monday and the month follow the calendar, also on the days the
// clocks change (in Europe/Berlin 31 March 2024 has 23 hours and 27 October 25).
TEST_F(FocusSnapshotStoreTest, PeriodsFollowTheCalendarAcrossBothClockChanges)
{
    const qint64 report = task();
    const auto track = [&](const Instant &start, qint64 seconds) {
        record(u"time_entries"_s, {{u"task_id"_s, report}}, start, seconds);
    };
    // The amounts are powers of two, so a wrong total shows which records were taken or missed.
    // All seven are stored before the first load, so the earlier cases also prove that later
    // records stay out.
    track(Instant::local(2024, 3, 24, 10), 1);    // the Sunday before
    track(Instant::local(2024, 3, 25, 0, 30), 2); // Monday
    track(Instant::local(2024, 3, 31, 22), 4);    // the short Sunday, late
    track(Instant::local(2024, 4, 1, 0, 30), 8);  // the next Monday
    track(Instant::local(2024, 10, 21, 9), 16);   // Monday
    track(Instant::local(2024, 10, 27, 23, 15), 32); // the long Sunday, in its last hour
    track(Instant::local(2024, 10, 28, 0, 10), 64);  // the next Monday

    // Adding 86,400 s to midnight would fail both ways: the short Sunday would reach 01:00 on
    // Monday and give 12 instead of 4, and the long one would stop at 23:00 and miss its 32. For
    // the last case the week restarts at 64 while October holds 16 + 32 + 64 = 112 on three days.
    const struct {
        const char *name;
        Instant now;
        qint64 today, week, month, weekDays, monthDays;
    } cases[] = {
        {"short Sunday", Instant::local(2024, 3, 31, 23, 30), 4, 6, 7, 2, 3},
        {"Monday after it", Instant::local(2024, 4, 1, 0, 45), 8, 8, 8, 1, 1},
        {"long Sunday, last hour", Instant::local(2024, 10, 27, 23, 30), 32, 48, 48, 2, 2},
        {"Monday after it", Instant::local(2024, 10, 28, 0, 20), 64, 64, 112, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FocusTimeSnapshot snapshot = load(c.now);
        EXPECT_EQ(snapshot.todaySeconds(), c.today);
        EXPECT_EQ(snapshot.weekSeconds(), c.week);
        EXPECT_EQ(snapshot.monthSeconds(), c.month);
        EXPECT_EQ(snapshot.weekActiveDays(), c.weekDays);
        EXPECT_EQ(snapshot.monthActiveDays(), c.monthDays);
        std::vector<qint64> today;
        for (const TimeEntry &entry : snapshot.todayTaskEntries())
            today.push_back(entry.durationSeconds());
        // Exactly one record belongs to each of these days, so the list must hold that one and no
        // neighbour from across midnight.
        EXPECT_EQ(today, std::vector<qint64>{c.today});
    }
}

TEST_F(FocusSnapshotStoreTest, TodaysRecordsIncludeOneEndingAtMidnightNewestFirst)
{
    const qint64 report = task();
    const qint64 sport = db.insertCategory(u"Spor"_s);
    const qint64 walks = routine(sport);
    const Instant midnight = Instant::local(2024, 3, 6);
    // The start of the day is inclusive for a record's end: this one has no second inside today,
    // yet it is listed.
    record(u"time_entries"_s, {{u"task_id"_s, report}}, midnight.addSeconds(-600), 600); // ends at midnight
    record(u"time_entries"_s, {{u"task_id"_s, report}}, midnight.addSeconds(-1200), 500); // ends before it
    record(u"time_entries"_s, {{u"task_id"_s, report}}, midnight.addSeconds(3600), 60);
    record(u"routine_time_entries"_s, {{u"routine_id"_s, walks}}, midnight.addSeconds(7200), 70);
    // Starts exactly at the next midnight, which already belongs to tomorrow.
    record(u"category_time_entries"_s, {{u"category_id"_s, sport}}, midnight.addSeconds(86400), 80); // tomorrow

    const FocusTimeSnapshot snapshot = load(midnight.addSeconds(12 * 3600));
    std::vector<qint64> seconds;
    for (const TimeEntry &entry : snapshot.todayTaskEntries())
        seconds.push_back(entry.durationSeconds());
    // Order is part of the check: the record from 01:00 comes before the one that ended at
    // midnight, though it was inserted later.
    EXPECT_EQ(seconds, (std::vector<qint64>{60, 600}));
    ASSERT_EQ(snapshot.todayRoutineEntries().size(), 1u);
    EXPECT_EQ(snapshot.todayRoutineEntries().front().durationSeconds(), 70);
    EXPECT_TRUE(snapshot.todayCategoryEntries().empty());
}

} // namespace
} // namespace orvel
