/*
 * Checks the streak figures against a table of cases, each a set of qualified days with the
 * expected current and longest run. One database and one fixed clock serve all cases, so the day
 * rows are cleared before each.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_daily_record_repository.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The expected pair is the current run, then the longest: {2, 5} means two days up to today and
// five in an earlier run.
struct StreakCase {
    const char *name;
    std::vector<const char *> qualifiedDays;
    StreakStats expected;
};

// Today is 2024-03-05 (a leap year: February has 29 days).
const StreakCase kStreakCases[] = {
    {"no qualified day", {}, {0, 0}},
    {"today, yesterday and the day before", {"2024-03-05", "2024-03-04", "2024-03-03"}, {3, 3}},
    {"ending yesterday", {"2024-03-04", "2024-03-03"}, {2, 2}},
    {"ending the day before yesterday", {"2024-03-03", "2024-03-02", "2024-03-01"}, {0, 3}},
    {"across the end of February", {"2024-02-28", "2024-02-29", "2024-03-01"}, {0, 3}},
    {"a future day is ignored", {"2024-03-05", "2024-03-06", "2024-03-07"}, {1, 1}},
    {"five days last month, two ending today",
     {"2024-02-10", "2024-02-11", "2024-02-12", "2024-02-13", "2024-02-14", "2024-03-04", "2024-03-05"},
     {2, 5}},
};

TEST(DailyRecordStore, StreakIsTheRunEndingTodayOrYesterdayAndTheLongestRun)
{
    testing::PlannerTestDatabase db;
    // One minute before local midnight. West of UTC the UTC date is already 6 March, so the day
    // must be the local one.
    SqliteDailyRecordRepository days(db.database(), [] { return Instant::local(2024, 3, 5, 23, 59); });
    for (const StreakCase &c : kStreakCases) {
        SCOPED_TRACE(c.name);
        db.execute(QStringLiteral("DELETE FROM daily_records"));
        for (const char *day : c.qualifiedDays)
            db.execute(QStringLiteral("INSERT INTO daily_records (date, meaningful_task_completed, chain_qualified) "
                                      "VALUES (?, 1, 1)"),
                       {QString::fromLatin1(day)});
        // A row that does not qualify never counts (2024-03-02 would lengthen several runs).
        db.execute(QStringLiteral("INSERT OR IGNORE INTO daily_records (date, chain_qualified) VALUES ('2024-03-02', 0)"));
        EXPECT_EQ(days.streakStats(), c.expected);
    }
}

} // namespace
} // namespace orvel
