/*
 * Checks the two commands that delete a time entry, one for tasks and one for categories, against
 * a real SQLite test database. Ids that cannot exist are refused before anything is refreshed,
 * while a valid id is deleted and refreshes only the views of its own kind. Rows are inserted with
 * SQL, and the recorded calls show which views were refreshed and in which order.
 */
#include "application/recording_telemetry.h"
#include "application/time_entries/time_entry_commands.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_category_time_entry_repository.h"
#include "data/repositories/sqlite_time_entry_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Writes down each refresh as text, so that one list shows both the kind and the order of the
// calls.
class RecordingTimeEntryInvalidator : public TimeEntryCommandInvalidator {
public:
    void invalidateTaskTimeData() override { calls << u"task time"_s; }
    void invalidateCategoryTimeData() override { calls << u"category time"_s; }
    QStringList calls;
};

TEST(TimeEntryCommands, EachDeleteChecksItsIdThenRefreshesItsOwnViews)
{
    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    SqliteTimeEntryRepository taskEntries{db.database()};
    SqliteCategoryTimeEntryRepository categoryEntries{db.database()};
    RecordingTimeEntryInvalidator invalidator;
    TimeEntryCommands commands{taskEntries, categoryEntries, invalidator};

    // One case uses 0 and the other a negative id, and each command has its own code and message.
    const testing::ValidationCheck<TimeEntryCommands> checks[] = {
        {"task entry 0", [](TimeEntryCommands &c) { return c.deleteTaskEntry(0).failure(); },
         "invalid_task_time_entry_id", u"Görev süre kaydı bulunamadı."_s},
        {"category entry -1", [](TimeEntryCommands &c) { return c.deleteCategoryEntry(-1).failure(); },
         "invalid_category_time_entry_id", u"Kategori süre kaydı bulunamadı."_s},
    };
    testing::expectValidationFailures(commands, checks);
    EXPECT_TRUE(invalidator.calls.isEmpty());

    const qint64 category = db.insertCategory(u"İş"_s);
    // The database is new, so this row gets id 1, which the time entry below refers to.
    db.execute(u"INSERT INTO tasks (title, created_at, updated_at) VALUES ('t', '2024-03-01T09:00:00.000', "
               "'2024-03-01T09:00:00.000')"_s);
    db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
               "VALUES (1, '2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000Z', 3600)"_s);
    db.execute(u"INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
               "VALUES (?, '2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000Z', 3600)"_s,
               {category});
    EXPECT_TRUE(commands.deleteTaskEntry(1).isSuccess());
    EXPECT_TRUE(commands.deleteCategoryEntry(1).isSuccess());
    // The repeated delete removes no row but still counts as a success and refreshes the views,
    // hence the second "category time" below.
    EXPECT_TRUE(commands.deleteCategoryEntry(1).isSuccess()); // already gone: no error
    // Both tables are added up, so a single zero shows that each is empty.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s) + db.count(u"SELECT COUNT(*) FROM category_time_entries"_s),
              0);
    // With its only entry gone, the task drops out of the totals instead of staying with 0
    // seconds.
    EXPECT_EQ(taskEntries.totalSecondsByTask(), (std::map<qint64, qint64>{}));
    EXPECT_EQ(invalidator.calls, (QStringList{u"task time"_s, u"category time"_s, u"category time"_s}));
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

} // namespace
} // namespace orvel
