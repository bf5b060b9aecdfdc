/*
 * Checks that category usage counts take in a task only while it is open and has no open parent,
 * and a routine only while it is not archived. Two local helpers insert rows into one database,
 * the reader then loads both maps in a single call, and the totals show which rows were left out.
 * Rows go in before the load, because the counts are compared once at the end.
 */
#include "data/planner_test_database.h"
#include "data/read_models/sqlite_category_usage_reader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(CategoryUsageReader, CountsLiveRoutinesAndOpenTopLevelTasksPerOwnCategory)
{
    testing::PlannerTestDatabase db;
    const qint64 work = db.insertCategory(u"İş"_s);
    const qint64 sub = db.insertCategory(u"Alt"_s);
    // Makes sub a child of work, so the final counts show that usage stays with the category a row
    // names and is not rolled up into the parent.
    db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {work, sub});
    const auto task = [&](const QString &status, std::optional<qint64> category, std::optional<qint64> parent = {},
                          std::optional<qint64> routine = {}) {
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(u"tasks"_s, {{u"title"_s, status},
                                         {u"status"_s, status},
                                         {u"category_id"_s, category},
                                         {u"parent_id"_s, parent},
                                         {u"routine_id"_s, routine},
                                         {u"routine_date"_s, routine ? SqlValue(u"2024-03-05"_s) : SqlValue()},
                                         {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                         {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
        });
    };
    const auto routine = [&](std::optional<qint64> category, bool archived) {
        db.execute(u"INSERT INTO routines (title, created_at, category_id, is_archived) "
                   "VALUES ('r', '2024-03-01T09:00:00.000', ?, ?)"_s,
                   {category, archived ? 1 : 0});
        // The INSERT above hands back no id, so the highest one stands for the row just added;
        // this holds while routines are inserted without an explicit id.
        return db.count(u"SELECT MAX(id) FROM routines"_s);
    };

    const qint64 openParent = task(u"active"_s, work);
    task(u"planned"_s, work, openParent);                // counted with its open parent only
    const qint64 archivedParent = task(u"archived"_s, std::nullopt);
    task(u"active"_s, work, archivedParent);             // its parent is archived: counted
    task(u"active"_s, work, 9999);                       // its parent is gone: counted
    task(u"completed"_s, work);
    task(u"archived"_s, work);
    const qint64 live = routine(work, false);
    task(u"active"_s, work, std::nullopt, live);         // routine tasks are not counted
    task(u"planned"_s, sub);
    routine(work, true);
    routine(sub, false);
    routine(std::nullopt, false);

    const CategoryUsageCounts counts = SqliteCategoryUsageReader(db.database()).load();
    // work gets openParent plus the two tasks whose parent is archived or absent, so 3; rolling up
    // the planned task of sub would make it 4. Rows without a category add no key to either map.
    EXPECT_EQ(counts.taskCounts, (std::map<qint64, qint64>{{work, 3}, {sub, 1}}));
    EXPECT_EQ(counts.routineCounts, (std::map<qint64, qint64>{{work, 1}, {sub, 1}}));
}

} // namespace
} // namespace orvel
