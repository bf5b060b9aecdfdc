// Days are stored for the years 1 to 9999 only: a day of year 0 was stored as
// "0000-00-00" and read back in year -1, one of year 10000 sorted before every other day.
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_budget_entry_repository.h"
#include "data/repositories/sqlite_budget_subscription_repository.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::newTask;

// All four repositories are expected to refuse with this exact text, so a change of wording in one
// of them fails the test.
const QString kOutOfRange = u"Tarih 1 ile 9999 yılları arasında olmalı."_s;

class StoredDayRangeTest : public ::testing::Test {
protected:
    qint64 rowsIn(const char *table) { return db.count(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(table)); }
    BudgetEntry entryOn(const Instant &day)
    {
        return BudgetEntry({.title = u"Market"_s, .amountMinor = 100, .entryDate = day, .createdAt = now});
    }
    BudgetSubscription subscriptionOn(const Instant &day)
    {
        return BudgetSubscription({.name = u"Müzik"_s, .amountMinor = 100, .nextBillingDate = day, .createdAt = now});
    }
    RecurrenceSchedule dailyFrom(const Instant &day) { return RecurrenceSchedule(day, RecurrenceFrequency::daily, 1); }

    // Must stay declared before the repositories, which call db.database() while the fixture is
    // being built. Members are destroyed in reverse order, so the database also outlives them.
    testing::PlannerTestDatabase db;
    // The clock lambdas capture this and read the field on each call, so changing it inside a test
    // would move the time for all four repositories.
    Instant now = Instant::local(2024, 3, 5, 9);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteBudgetEntryRepository entries{db.database(), [this] { return now; }};
    SqliteBudgetSubscriptionRepository subscriptions{db.database(), [this] { return now; }};
    SqliteTaskRecurrenceRepository recurrence{db.database(), [this] { return now; }};
};

TEST_F(StoredDayRangeTest, ADayOutsideTheYearsOneToNineThousandNineHundredNinetyNineIsRefused)
{
    struct Case {
        const char *name;
        const char *table;
        // Held as a callable so that the write runs inside errorMessageOf, which needs to see the
        // ArgumentError, and not while the table of cases is being built.
        std::function<void()> write;
    };
    const Instant yearZero = Instant::local(0, 6, 15);
    const Instant yearTenThousand = Instant::local(10000, 1, 1);
    const Case cases[] = {
        {"planned date in year 0", "tasks", [&] { tasks.create(newTask(u"Görev"_s, {.plannedDate = yearZero})); }},
        {"due date in year 10000", "tasks", [&] { tasks.create(newTask(u"Görev"_s, {.dueDate = yearTenThousand})); }},
        {"planned date in year -1", "tasks",
         [&] { tasks.create(newTask(u"Görev"_s, {.plannedDate = Instant::local(-1, 12, 31)})); }},
        {"budget entry in year 0", "budget_entries", [&] { entries.create(entryOn(yearZero)); }},
        {"subscription billed in year 10000", "budget_subscriptions",
         [&] { subscriptions.create(subscriptionOn(yearTenThousand)); }},
        {"series starting in year 0", "task_recurrence_series",
         [&] {
             // The series start is built as a UTC instant, while the other cases use local days.
             recurrence.createSeries(dailyFrom(Instant::utc(0, 6, 15)), TaskRecurrenceTemplate({.title = u"Koşu"_s}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the count before and after shows that a refused write leaves no row behind,
        // not merely that it throws.
        const qint64 before = rowsIn(c.table);
        EXPECT_EQ(testing::errorMessageOf<ArgumentError>(c.write), kOutOfRange);
        EXPECT_EQ(rowsIn(c.table), before);
    }
}

TEST_F(StoredDayRangeTest, TheFirstAndTheLastStorableDaysReadBackAsWritten)
{
    const Instant first = Instant::local(1, 1, 1);
    const Instant last = Instant::local(9999, 12, 31);
    // One task carries both limits, which shows that the range includes its end days.
    const Task task = tasks.create(newTask(u"Görev"_s, {.plannedDate = first, .dueDate = last}));
    const Task stored = *tasks.findById(*task.id());
    EXPECT_EQ(stored.plannedDate(), first);
    EXPECT_EQ(stored.dueDate(), last);
    // The raw text is checked besides the value read back, because padding the year to four digits
    // keeps text order equal to date order. The test creates a single task, so the query needs no
    // WHERE.
    EXPECT_EQ(db.value(u"SELECT planned_date FROM tasks"_s).toText(), u"0001-01-01"_s);
    EXPECT_EQ(db.value(u"SELECT due_date FROM tasks"_s).toText(), u"9999-12-31"_s);
}

} // namespace
} // namespace orvel
