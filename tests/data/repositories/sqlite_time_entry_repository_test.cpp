/*
 * Checks the totals and lists that the time entry repository computes for a set of tasks. Tasks
 * come from the task repository, while entries are inserted directly so that their start hour and
 * duration can be chosen freely. The second test makes the set larger than one SQL statement can
 * bind and checks that splitting it does not change sums, order or limit.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_repository.h"
#include "data/repositories/sqlite_time_entry_repository.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::newTask;

class TaskTimeEntryStoreTest : public ::testing::Test {
protected:
    qint64 task(const QString &title) { return *tasks.create(newTask(title)).id(); }
    // The recorded span is half an hour whatever seconds says. The expected totals therefore come
    // from duration_seconds and not from the distance between start and end.
    qint64 entry(qint64 taskId, int hour, qint64 seconds)
    {
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(u"time_entries"_s, {{u"task_id"_s, taskId},
                                                {u"started_at"_s, Instant::utc(2024, 3, 4, hour).toIsoString()},
                                                {u"ended_at"_s, Instant::utc(2024, 3, 4, hour, 30).toIsoString()},
                                                {u"duration_seconds"_s, seconds}});
        });
    }
    std::vector<qint64> ids(const std::vector<TimeEntry> &entries)
    {
        std::vector<qint64> result;
        for (const TimeEntry &e : entries)
            result.push_back(*e.id());
        return result;
    }

    testing::PlannerTestDatabase db;
    SqliteTaskRepository tasks{db.database()};
    SqliteTimeEntryRepository entries{db.database()};
};

TEST_F(TaskTimeEntryStoreTest, TotalsAndListsOfATaskSet)
{
    const qint64 a = task(u"A"_s);
    const qint64 b = task(u"B"_s);
    const qint64 idle = task(u"Boş"_s);
    const qint64 a1 = entry(a, 8, 100);
    const qint64 a2 = entry(a, 10, 200);
    const qint64 b1 = entry(b, 10, 300);
    entry(b, 6, 400);
    const qint64 b3 = entry(b, 12, 500);

    // An empty set means no tasks, not a missing filter, so it gives zero and an empty list.
    EXPECT_EQ(entries.totalSecondsForTasks({}), 0);
    EXPECT_TRUE(entries.listForTasks({}, 10).empty());
    EXPECT_EQ(entries.totalSecondsForTasks({idle}), 0);
    EXPECT_EQ(entries.totalSecondsForTasks({a, idle}), 300);
    EXPECT_EQ(entries.totalSecondsForTasks({a, b, idle}), 1500);
    // A has 100 + 200 and B has 300 + 400 + 500. The task without entries is absent from the map
    // instead of appearing with zero.
    EXPECT_EQ(entries.totalSecondsByTask(), (std::map<qint64, qint64>{{a, 300}, {b, 1200}}));

    // The three latest starts; of two equal starts the larger id first.
    EXPECT_EQ(ids(entries.listForTasks({a, b}, 3)), (std::vector<qint64>{b3, b1, a2}));
    EXPECT_EQ(ids(entries.listForTasks({a}, 5)), (std::vector<qint64>{a2, a1}));

    entries.deleteEntry(a2);
    // Deleting an entry that is already gone is not an error.
    entries.deleteEntry(a2);
    EXPECT_EQ(entries.totalSecondsForTasks({a}), 100);
}

// Regression: the id list was bound as one "IN (...)", so a selection larger than SQLite's
// variable limit failed.
TEST_F(TaskTimeEntryStoreTest, ASelectionLargerThanTheVariableLimitIsReadInChunks)
{
    // A new value of -1 makes sqlite3_limit return the current limit without changing it.
    const int limit = db.database().read(
        [](SqlConnection &c) { return sqlite3_limit(c.nativeHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1); });
    const qint64 a = task(u"A"_s);
    // b's id lies beyond every filler id, so a and b fall into the first and the last chunk.
    db.execute(u"UPDATE sqlite_sequence SET seq = 100000000 WHERE name = 'tasks'"_s);
    const qint64 b = task(u"B"_s);
    const qint64 older = entry(a, 7, 60);
    const qint64 newest = entry(b, 9, 120);
    const qint64 middle = entry(b, 8, 30);
    std::set<qint64> selection{a, b};
    // The fillers start far above a and stay far below b, and a std::set iterates in ascending
    // order. Ten ids more than the limit cannot be bound in one statement.
    for (qint64 id = 1000000; selection.size() < std::size_t(limit) + 10; ++id)
        selection.insert(id); // tasks without records
    // 60 + 120 + 30, summed over the chunks.
    EXPECT_EQ(entries.totalSecondsForTasks(selection), 210);
    // The limit must hold for the merged result. Each chunk may return up to two entries, and the
    // older one from a's chunk has to drop out after merging.
    EXPECT_EQ(ids(entries.listForTasks(selection, 2)), (std::vector<qint64>{newest, middle}));
    EXPECT_EQ(ids(entries.listForTasks(selection, 5)), (std::vector<qint64>{newest, middle, older}));
}

} // namespace
} // namespace orvel
