/*
 * Checks the recurrence store by calling its operations and then reading the database rows they
 * leave behind. A series row holds the rule, the template and one current day, and that day has a
 * task row of its own. Completing the task moves the series on to its next day, which is how most
 * tests get a closed and an open occurrence side by side. Edits and skips take a scope, and the
 * scope decides whether the series row, an override row or both record the change. Timestamps come
 * from the fixture's `now`, so a test that compares times sets it before the call under test.
 */
#include "data/repositories/task_recurrence_store_fixture.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::newTask;
using testing::utcDay;

class TaskRecurrenceSeriesTest : public testing::TaskRecurrenceStoreTest {
protected:
    // A daily series from 2024-03-04 whose first occurrence is completed, so 2024-03-05 is open.
    qint64 seriesWithOpenSecondDay(const TaskRecurrenceTemplate &taskTemplate)
    {
        // Creating the series already writes the task of 2024-03-04, so there is something to
        // complete at once.
        const Task first = store.createSeries(daily("2024-03-04"), taskTemplate);
        // Completion writes the task row of 2024-03-05; without it `taskOn` would have no open day
        // to give the tests.
        store.completeOccurrence(*first.id());
        // `first` is the value returned before the completion, so its status is out of date here,
        // but its series id still holds.
        return *first.recurrenceSeriesId();
    }
    // Override snapshots name a category by its sync id rather than by its row id, so the expected
    // JSON has to be built from the stored value.
    QString categorySyncId(qint64 categoryId)
    {
        return db.value(QStringLiteral("SELECT sync_id FROM categories WHERE id = ?"), {categoryId}).toText();
    }
};

// The rule starts on a Monday, 2024-03-04, but falls on weekday 3, so the first occurrence is
// Wednesday 2024-03-06. The start day and the current day therefore differ, and the task must
// follow the current one.
TEST_F(TaskRecurrenceSeriesTest, CreateSeriesWritesTheSeriesRowAndTheTaskOfItsFirstOccurrence)
{
    const qint64 category = db.insertCategory(QStringLiteral("Spor"));
    // The blanks around the title are deliberate: the series row must hold it trimmed. The other
    // values differ from one another so that a value written to the wrong column shows up.
    const Task first = store.createSeries(weekly("2024-03-04", 3), plan({.title = QStringLiteral("  Yüzme "),
                                                                         .status = TaskStatus::planned,
                                                                         .priority = 2,
                                                                         .estimatedMinutes = 45,
                                                                         .dueOffsetDays = 2,
                                                                         .isMeaningful = true,
                                                                         .sortOrder = 1.5,
                                                                         .categoryId = category}));
    const qint64 seriesId = *first.recurrenceSeriesId();
    const SqlRow series = seriesRow(seriesId);
    const QString syncId = series.text(QStringLiteral("sync_id"));
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(syncId.size(), 36);
    // The id is placed between colons in the sync id of the task, so a colon of its own would blur
    // where the series part ends and the day begins.
    EXPECT_FALSE(syncId.contains(u':'));
    EXPECT_EQ(series.text(QStringLiteral("title")), QStringLiteral("Yüzme"));
    EXPECT_EQ(series.text(QStringLiteral("task_status")), QStringLiteral("planned"));
    EXPECT_EQ(series.text(QStringLiteral("frequency")), QStringLiteral("weekly"));
    EXPECT_EQ(series.text(QStringLiteral("weekdays_json")), QStringLiteral("[3]"));
    EXPECT_EQ(series.text(QStringLiteral("start_date")), QStringLiteral("2024-03-04"));
    // A rule without an end is stored as NULL, not as an empty string.
    EXPECT_TRUE(series.value(QStringLiteral("end_date")).isNull());
    // The series points at its first real occurrence, not at the start day.
    EXPECT_EQ(series.text(QStringLiteral("current_occurrence_date")), QStringLiteral("2024-03-06"));
    EXPECT_EQ(series.integer(QStringLiteral("is_archived")), 0);
    EXPECT_EQ(series.text(QStringLiteral("created_at")), QStringLiteral("2024-03-05T12:00:00.000Z"));
    EXPECT_EQ(series.integer(QStringLiteral("due_offset_days")), 2);

    const SqlRow task = taskRow(*first.id());
    // The sync id of an occurrence is built from a fixed prefix, the series sync id and the day,
    // with no random part of its own. The same day of the same series thus has the same identity
    // wherever it is worked out.
    EXPECT_EQ(task.text(QStringLiteral("sync_id")), QStringLiteral("task-rec-task-v1:") + syncId + QStringLiteral(":2024-03-06"));
    EXPECT_EQ(task.text(QStringLiteral("planned_date")), QStringLiteral("2024-03-06"));
    // The due day counts from the occurrence, not from the start of the series: 2024-03-06 plus
    // the offset of 2 days is 2024-03-08.
    EXPECT_EQ(task.text(QStringLiteral("due_date")), QStringLiteral("2024-03-08"));
    EXPECT_EQ(task.text(QStringLiteral("recurrence_occurrence_date")), QStringLiteral("2024-03-06"));
    EXPECT_EQ(task.text(QStringLiteral("status")), QStringLiteral("planned"));
    EXPECT_EQ(task.integer(QStringLiteral("estimated_minutes")), 45);
    EXPECT_EQ(task.real(QStringLiteral("sort_order")), 1.5);
    EXPECT_EQ(task.integer(QStringLiteral("category_id")), category);
    EXPECT_TRUE(task.value(QStringLiteral("parent_id")).isNull());
    EXPECT_TRUE(task.value(QStringLiteral("completed_at")).isNull());
    // What the store returns is what a later read gives.
    EXPECT_EQ(first.fields(), tasks.findById(*first.id())->fields());

    EXPECT_EQ(store.findSeries(seriesId)->currentOccurrenceDate(), utcDay("2024-03-06"));
    // This test creates a single series, so the next id is unused; a missing series reads as an
    // empty result, not as an error.
    EXPECT_FALSE(store.findSeries(seriesId + 1));
}

// Conversion reuses the existing task row as the first occurrence. Fields the template covers are
// overwritten, while the row's identity and its focus and priority flags stay as they were.
TEST_F(TaskRecurrenceSeriesTest, ConvertKeepsTheTaskIdentityAndTakesTheTemplate)
{
    // The two flags are set because the template given below says nothing about them; a conversion
    // that rebuilt the row from the template would lose them.
    const Task task = tasks.create(newTask(QStringLiteral("Eski başlık"), {.status = TaskStatus::planned,
                                                                          .isCurrentFocus = true,
                                                                          .isPrioritized = true}));
    // Read before the conversion, since the comparison needs the sync id and creation time as they
    // were first stored.
    const SqlRow before = taskRow(*task.id());
    // An offset of 0 is a real due date on the day itself, 2024-03-07. It differs from an offset
    // left out, which means no due date.
    const Task converted =
        store.convertTaskToSeries(*task.id(), daily("2024-03-07"),
                                  plan({.title = QStringLiteral("Kitap oku"), .status = TaskStatus::planned,
                                        .dueOffsetDays = 0, .sortOrder = 4}));
    const SqlRow row = taskRow(*task.id());
    // The converted task keeps its own sync id and does not take the series-and-day form that a
    // newly created occurrence gets.
    EXPECT_EQ(row.text(QStringLiteral("sync_id")), before.text(QStringLiteral("sync_id")));
    EXPECT_EQ(row.text(QStringLiteral("created_at")), before.text(QStringLiteral("created_at")));
    EXPECT_EQ(row.integer(QStringLiteral("is_current_focus")), 1);
    EXPECT_EQ(row.integer(QStringLiteral("is_prioritized")), 1);
    EXPECT_EQ(row.text(QStringLiteral("title")), QStringLiteral("Kitap oku"));
    EXPECT_EQ(row.text(QStringLiteral("planned_date")), QStringLiteral("2024-03-07"));
    EXPECT_EQ(row.text(QStringLiteral("due_date")), QStringLiteral("2024-03-07"));
    EXPECT_EQ(row.text(QStringLiteral("recurrence_occurrence_date")), QStringLiteral("2024-03-07"));
    EXPECT_EQ(row.text(QStringLiteral("updated_at")), QStringLiteral("2024-03-05T12:00:00.000Z"));
    EXPECT_EQ(converted.fields(), tasks.findById(*task.id())->fields());
    const qint64 seriesId = *converted.recurrenceSeriesId();
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-03-07"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1); // no second task for the first day
}

TEST_F(TaskRecurrenceSeriesTest, ConvertRefusesInItsOrder)
{
    const Task parent = tasks.create(newTask(QStringLiteral("parent")));
    // The parent has to exist first, because the child is refused for the parent id it carries.
    const Task child = tasks.create(newTask(QStringLiteral("child"), {.parentId = *parent.id()}));
    const Task routine = tasks.create(newTask(QStringLiteral("routine"), {.routineId = 1, .routineDate = Instant::local(2024, 3, 5)}));
    const Task done = tasks.create(newTask(QStringLiteral("done"), {.status = TaskStatus::completed}));
    // Creating a series is the short way to a task that is already linked to one; its first
    // occurrence is an ordinary row in `tasks`.
    const Task linked = store.createSeries(daily("2024-03-04"), plan());
    const struct {
        const char *name;
        qint64 taskId;
        QString message;
    } cases[] = {
        {"a missing task", 999, QStringLiteral("999 kimlikli görev bulunamadı.")},
        {"already an occurrence", *linked.id(), QStringLiteral("Görev zaten bir tekrar serisine bağlı.")},
        {"a subtask", *child.id(), QStringLiteral("Alt görevler tekrarlı göreve dönüştürülemez.")},
        {"a routine task", *routine.id(), QStringLiteral("Rutin görevleri tekrarlı göreve dönüştürülemez.")},
        {"a completed task", *done.id(),
         QStringLiteral("Yalnız açık veya planlanmış görevler tekrarlı göreve dönüştürülebilir.")},
    };
    // Two checks wrap one call. The inner one expects a StateError with the exact text, the outer
    // one expects no rows written, so a conversion that stored a series before noticing the bad
    // task would fail here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.rowsWrittenBy([&] {
            EXPECT_EQ(errorMessageOf<StateError>([&] { store.convertTaskToSeries(c.taskId, daily("2024-03-07"), plan()); }),
                      c.message);
        }),
                  0);
    }
}

// A single edit touches one task row and adds one override. The series keeps its template, so
// later days are still made from the old values.
TEST_F(TaskRecurrenceSeriesTest, SingleEditChangesTheOccurrenceAndRecordsItsSnapshot)
{
    const qint64 category = db.insertCategory(QStringLiteral("Spor"));
    const qint64 seriesId = seriesWithOpenSecondDay(plan({.sortOrder = 2, .categoryId = category}));
    const qint64 open = *taskOn(seriesId, "2024-03-05");
    const qint64 completed = *taskOn(seriesId, "2024-03-04");
    const SqlRow seriesBefore = seriesRow(seriesId);
    const SqlRow completedBefore = taskRow(completed);
    // One hour after the fixture's 12:00, so the creation time of the override can be told from
    // that of the series.
    now = Instant::utc(2024, 3, 5, 13, 0);

    // Passing no rule leaves the recurrence as it is; only the template values are applied to this
    // occurrence.
    const Task edited = store.updateOccurrence(open, std::nullopt, RecurrenceEditScope::single,
                                               plan({.title = QStringLiteral("Koşu 5 km"), .priority = 3,
                                                     .isMeaningful = true, .sortOrder = 2, .categoryId = category}));
    EXPECT_EQ(edited.title(), QStringLiteral("Koşu 5 km"));
    EXPECT_EQ(taskRow(open).integer(QStringLiteral("priority")), 3);
    // Whole rows are compared, so even a changed `updated_at` on the series would fail.
    EXPECT_EQ(seriesRow(seriesId), seriesBefore);
    EXPECT_EQ(taskRow(completed), completedBefore);
    // The snapshot is compared as text, so its form matters: keys in alphabetical order, missing
    // values written as null, and the sort order as a real, 2.0 rather than 2. It holds no rule
    // fields, because a single edit does not change the rule.
    const QString snapshot = QStringLiteral(
                                 R"({"category_sync_id":"%1","description":"","due_offset_days":null,)"
                                 R"("estimated_minutes":null,"is_meaningful":true,"platform_sync_id":null,)"
                                 R"("priority":3,"sort_order":2.0,"task_status":"active","title":"Koşu 5 km"})")
                                 .arg(categorySyncId(category));
    // `overrides` gives one line per row with day, scope, operation and snapshot, so this also
    // proves that there is exactly one.
    EXPECT_EQ(overrides(seriesId), QStringList{QStringLiteral("2024-03-05 single update ") + snapshot});
    const SqlRow override = db.query(QStringLiteral("SELECT * FROM task_recurrence_overrides")).front();
    // The override's identity follows from the series sync id, the day and the scope; the
    // operation is not part of it.
    EXPECT_EQ(override.text(QStringLiteral("sync_id")),
              expectedOverrideSyncId(seriesSyncId(seriesId), "2024-03-05", "single"));
    EXPECT_EQ(override.text(QStringLiteral("created_at")), QStringLiteral("2024-03-05T13:00:00.000Z"));
}

// A future edit changes the series row itself and also records an override with the new rule. The
// occurrence completed on 2024-03-04 lies before the edit and keeps its old title.
TEST_F(TaskRecurrenceSeriesTest, FutureEditRewritesTheSeriesFromTheOccurrenceAndRecordsTheRule)
{
    const qint64 seriesId = seriesWithOpenSecondDay(plan());
    const qint64 open = *taskOn(seriesId, "2024-03-05");
    // Taken before the archive flag is set, so it serves only for the fields that must survive:
    // sync id and creation time.
    const SqlRow before = seriesRow(seriesId);
    // The flag is set by hand to show that the edit clears it.
    db.execute(QStringLiteral("UPDATE task_recurrence_series SET is_archived = 1 WHERE id = ?"), {seriesId});
    now = Instant::utc(2024, 3, 5, 13, 0);

    // 2024-03-05 is a Tuesday, so it stays an occurrence of the new weekly rule.
    store.updateOccurrence(open, weekly("2024-03-04", 2, "2024-06-30"), RecurrenceEditScope::future,
                           plan({.title = QStringLiteral("Uzun koşu"), .estimatedMinutes = 60, .dueOffsetDays = 1}));
    const SqlRow series = seriesRow(seriesId);
    EXPECT_EQ(series.text(QStringLiteral("title")), QStringLiteral("Uzun koşu"));
    EXPECT_EQ(series.text(QStringLiteral("frequency")), QStringLiteral("weekly"));
    EXPECT_EQ(series.text(QStringLiteral("weekdays_json")), QStringLiteral("[2]"));
    EXPECT_EQ(series.text(QStringLiteral("end_date")), QStringLiteral("2024-06-30"));
    // The new rule falls on the edited day, so the series stays on it instead of moving to the
    // next Tuesday, 2024-03-12.
    EXPECT_EQ(series.text(QStringLiteral("current_occurrence_date")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(series.integer(QStringLiteral("is_archived")), 0); // an ended series lives again
    EXPECT_EQ(series.text(QStringLiteral("sync_id")), before.text(QStringLiteral("sync_id")));
    EXPECT_EQ(series.text(QStringLiteral("created_at")), before.text(QStringLiteral("created_at")));
    EXPECT_EQ(series.text(QStringLiteral("updated_at")), QStringLiteral("2024-03-05T13:00:00.000Z"));
    // Unlike the snapshot of a single edit, this one also carries `end_date`, `frequency`,
    // `interval` and `weekdays`, as the rule is part of what changed from this day on.
    EXPECT_EQ(overrides(seriesId),
              QStringList{QStringLiteral(
                  R"(2024-03-05 future update {"category_sync_id":null,"description":"","due_offset_days":1,)"
                  R"("end_date":"2024-06-30","estimated_minutes":60,"frequency":"weekly","interval":1,)"
                  R"("is_meaningful":false,"platform_sync_id":null,"priority":1,"sort_order":0.0,)"
                  R"("task_status":"active","title":"Uzun koşu","weekdays":[2]})")});
    const SqlRow task = taskRow(open);
    EXPECT_EQ(task.text(QStringLiteral("title")), QStringLiteral("Uzun koşu"));
    // The edited occurrence takes the new offset at once: 2024-03-05 plus 1 day.
    EXPECT_EQ(task.text(QStringLiteral("due_date")), QStringLiteral("2024-03-06"));
    EXPECT_EQ(taskRow(*taskOn(seriesId, "2024-03-04")).text(QStringLiteral("title")), QStringLiteral("Koşu"));
}

// With the scope `all` the series row carries the whole change, so there is nothing left for an
// override to record.
TEST_F(TaskRecurrenceSeriesTest, EditOfTheWholeSeriesRewritesItWithoutAnOverride)
{
    const qint64 seriesId = seriesWithOpenSecondDay(plan());
    const qint64 open = *taskOn(seriesId, "2024-03-05");
    store.updateOccurrence(open, std::nullopt, RecurrenceEditScope::all, plan({.title = QStringLiteral("Yürüyüş")}));
    EXPECT_TRUE(overrides(seriesId).isEmpty());
    const SqlRow series = seriesRow(seriesId);
    EXPECT_EQ(series.text(QStringLiteral("title")), QStringLiteral("Yürüyüş"));
    // No rule was passed, so the daily one must still be there.
    EXPECT_EQ(series.text(QStringLiteral("frequency")), QStringLiteral("daily"));
    EXPECT_EQ(series.text(QStringLiteral("current_occurrence_date")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(taskRow(open).text(QStringLiteral("title")), QStringLiteral("Yürüyüş"));

    // A single edit with the series' own rule passes; one whose rule misses the day does not.
    EXPECT_NO_THROW(store.updateOccurrence(open, daily("2024-03-04"), RecurrenceEditScope::single, plan()));
    // Weekday 1 is Monday, which gives 2024-03-04 and 2024-03-11, while the open day is a Tuesday.
    // A rule that misses the open day is an ArgumentError; the refusals that depend on stored rows
    // are StateErrors.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] {
                  store.updateOccurrence(open, weekly("2024-03-04", 1), RecurrenceEditScope::single, plan());
              }),
              QStringLiteral("Açık oluşum yeni tekrar kuralına uymuyor."));
}

// A day and scope have one override: a later write replaces the operation and snapshot
// and keeps the row, its identity and its creation time.
TEST_F(TaskRecurrenceSeriesTest, SkipAfterAnEditOfTheSameDayTurnsTheOverrideIntoASkip)
{
    const qint64 seriesId = seriesWithOpenSecondDay(plan());
    const qint64 open = *taskOn(seriesId, "2024-03-05");
    store.updateOccurrence(open, std::nullopt, RecurrenceEditScope::single, plan({.title = QStringLiteral("Tempo")}));
    // Keeps the override as the edit left it, so its row id can be compared after the skip.
    const SqlRow edited = db.query(QStringLiteral("SELECT * FROM task_recurrence_overrides")).front();
    // A later time makes the two timestamps differ: `created_at` must stay at 12:00 while
    // `updated_at` moves to 18:30.
    now = Instant::utc(2024, 3, 5, 18, 30);

    store.skipOccurrence(open, RecurrenceEditScope::single);
    // A skip has no values to keep, so the snapshot of the edit gives way to an empty object.
    EXPECT_EQ(overrides(seriesId), QStringList{QStringLiteral("2024-03-05 single skip {}")});
    const SqlRow skipped = db.query(QStringLiteral("SELECT * FROM task_recurrence_overrides")).front();
    // The same row id shows that the row was updated in place, not deleted and inserted again.
    EXPECT_EQ(skipped.integer(QStringLiteral("id")), edited.integer(QStringLiteral("id")));
    EXPECT_EQ(skipped.text(QStringLiteral("created_at")), QStringLiteral("2024-03-05T12:00:00.000Z"));
    EXPECT_EQ(skipped.text(QStringLiteral("updated_at")), QStringLiteral("2024-03-05T18:30:00.000Z"));
    EXPECT_EQ(skipped.text(QStringLiteral("sync_id")),
              expectedOverrideSyncId(seriesSyncId(seriesId), "2024-03-05", "single"));
}

// Each refusal must leave both the open task and the override table as they were, including those
// found only while looking up a category or platform.
TEST_F(TaskRecurrenceSeriesTest, EditsRefuseClosedOccurrencesAndMissingAssignments)
{
    const qint64 seriesId = seriesWithOpenSecondDay(plan());
    const qint64 completed = *taskOn(seriesId, "2024-03-04");
    const qint64 open = *taskOn(seriesId, "2024-03-05");
    db.execute(QStringLiteral("INSERT INTO creator_platforms (id, name, created_at) VALUES (5, 'YouTube', 'a')"));
    // Sets the column to NULL explicitly, so the case does not depend on what an insert without a
    // sync id leaves there.
    db.execute(QStringLiteral("UPDATE creator_platforms SET sync_id = NULL WHERE id = 5"));
    // The edits are stored as functions and run later in the loop, inside the error check. They
    // capture by reference, so they must not outlive this test.
    const struct {
        const char *name;
        std::function<void()> edit;
        QString message;
    } cases[] = {
        {"a completed occurrence",
         [&] { store.updateOccurrence(completed, std::nullopt, RecurrenceEditScope::single, plan()); },
         QStringLiteral("Tamamlanmış veya arşivlenmiş oluşum düzenlenemez.")},
        {"a missing category",
         [&] { store.updateOccurrence(open, std::nullopt, RecurrenceEditScope::all, plan({.categoryId = 8})); },
         QStringLiteral("categories/8 bulunamadı.")},
        {"a platform without a sync id, for the override",
         [&] { store.updateOccurrence(open, std::nullopt, RecurrenceEditScope::single, plan({.platformId = 5})); },
         QStringLiteral("creator_platforms/5 Sync kimliği bulunamadı.")},
        {"a plain task", [&] {
             // Created inside the function, so the task without a series exists only once its own
             // case runs.
             const Task plain = tasks.create(newTask(QStringLiteral("plain")));
             store.updateOccurrence(*plain.id(), std::nullopt, RecurrenceEditScope::single, plan());
         },
         QStringLiteral("Görev bir tekrar serisine bağlı değil.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each case, so a change is blamed on the case that made it.
        const SqlRow before = taskRow(open);
        EXPECT_EQ(errorMessageOf<StateError>(c.edit), c.message);
        EXPECT_EQ(taskRow(open), before);
        EXPECT_TRUE(overrides(seriesId).isEmpty());
    }
}

TEST_F(TaskRecurrenceSeriesTest, AStoredDayOffTheRuleReadsAsTheNearestOccurrence)
{
    // Writes the row directly, because a series made through the store starts on a day that fits
    // its rule. The current day also goes into the sync id, which keeps the ids of the three rows
    // apart.
    const auto insertSeries = [&](const QString &frequency, int interval, const QString &weekdays, const QString &start,
                                  const QVariant &end, const QString &current) {
        db.execute(QStringLiteral("INSERT INTO task_recurrence_series (title, frequency, interval, weekdays_json, "
                                  "start_date, end_date, current_occurrence_date, created_at, updated_at, sync_id) "
                                  "VALUES ('s', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {frequency, interval, weekdays, start, end.isNull() ? SqlValue() : SqlValue(end.toString()), current,
                    kStamp, kStamp, QStringLiteral("series-") + current});
        // SQLite keeps the last row id per connection, so it has to be read before another insert
        // replaces it.
        return db.value(QStringLiteral("SELECT last_insert_rowid()")).toInteger();
    };
    // The rows are inserted while this array is being built, so all three series exist before the
    // first one is read. In the last case occurrences are 300 days apart: 2023-10-28 is followed
    // by 2024-08-23, which lies past the end day, so the read has to go back.
    const struct {
        const char *name;
        qint64 seriesId;
        const char *reads;
    } cases[] = {
        {"a Thursday of a Wednesday rule: the next Wednesday",
         insertSeries(QStringLiteral("weekly"), 1, QStringLiteral("[3]"), QStringLiteral("2024-03-04"), {},
                      QStringLiteral("2024-03-07")),
         "2024-03-13"},
        {"a day before the start: the first occurrence",
         insertSeries(QStringLiteral("daily"), 2, QStringLiteral("[]"), QStringLiteral("2024-03-04"), {},
                      QStringLiteral("2020-01-01")),
         "2024-03-04"},
        // Occurrences on 2023-01-01 and 2023-10-28 only: the first 201-day window before the
        // end is empty, the one before it holds the answer.
        {"after the end day: the last occurrence, two windows back",
         insertSeries(QStringLiteral("daily"), 300, QStringLiteral("[]"), QStringLiteral("2023-01-01"),
                      QStringLiteral("2024-06-30"), QStringLiteral("2024-08-01")),
         "2023-10-28"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dateKey(store.findSeries(c.seriesId)->currentOccurrenceDate()), QString::fromLatin1(c.reads));
    }
}

// A row that cannot be decoded must fail with a FormatError on every path tried here, rather than
// be skipped or read with a default value.
TEST_F(TaskRecurrenceSeriesTest, UndecodableRowsFailWithTheirFormatError)
{
    const Task first = store.createSeries(daily("2024-03-04"), plan());
    const qint64 seriesId = *first.recurrenceSeriesId();
    // Each value is close to a valid one: valid JSON that is not a list, a number equal to 1 but
    // written as a real, and a month part, "0x", that is not a decimal number.
    const struct {
        const char *name;
        const char *column;
        QString value;
        QString message;
    } cases[] = {
        {"weekdays that are a map", "weekdays_json", QStringLiteral("{\"a\":1}"),
         QStringLiteral("Invalid recurrence weekdays_json")},
        {"a weekday that is a real", "weekdays_json", QStringLiteral("[1.0]"),
         QStringLiteral("Invalid recurrence weekdays_json")},
        {"a start day with a letter", "start_date", QStringLiteral("2024-0x-04"),
         QStringLiteral("Invalid radix-10 number: 0x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both columns back to valid values, so the broken value of the previous case cannot
        // cause the next error.
        db.execute(QStringLiteral("UPDATE task_recurrence_series SET weekdays_json = '[]', start_date = '2024-03-04' "
                                  "WHERE id = ?"),
                   {seriesId});
        // SQL parameters can stand for values but not for column names, hence one statement per
        // column.
        if (QLatin1String(c.column) == QLatin1String("weekdays_json"))
            db.execute(QStringLiteral("UPDATE task_recurrence_series SET weekdays_json = ? WHERE id = ?"),
                       {c.value, seriesId});
        else
            db.execute(QStringLiteral("UPDATE task_recurrence_series SET start_date = ? WHERE id = ?"),
                       {c.value, seriesId});
        EXPECT_EQ(errorMessageOf<FormatError>([&] { store.findSeries(seriesId); }), c.message);
        // One bad row fails the whole list; it is not left out quietly.
        EXPECT_THROW(store.listSeries(), FormatError);
        // The task row itself is intact, but completing it also needs the series, so the same
        // format error comes through.
        EXPECT_EQ(errorMessageOf<FormatError>([&] { store.completeOccurrence(*first.id()); }), c.message);
    }
}

TEST_F(TaskRecurrenceSeriesTest, ListSeriesGivesTheLiveSeriesBySortOrderThenCreationThenId)
{
    // Created first but expected last, so listing by id or insertion order would fail.
    const qint64 later = *store.createSeries(daily("2024-03-04"), plan({.title = QStringLiteral("later"), .sortOrder = 2}))
                              .recurrenceSeriesId();
    const qint64 first = *store.createSeries(daily("2024-03-04"), plan({.title = QStringLiteral("first"), .sortOrder = 1}))
                              .recurrenceSeriesId();
    now = Instant::utc(2024, 3, 4, 8, 0); // created earlier than `later`, same sort order
    const qint64 earlier = *store.createSeries(daily("2024-03-04"), plan({.title = QStringLiteral("earlier"), .sortOrder = 2}))
                                .recurrenceSeriesId();
    // Its sort order is left at the default of 0, so it would come first if ended series were
    // listed.
    const Task ended = store.createSeries(daily("2024-03-04"), plan({.title = QStringLiteral("ended")}));
    // Skipping with the scope `all` ends the series, which takes it out of the list.
    store.skipOccurrence(*ended.id(), RecurrenceEditScope::all);
    std::vector<qint64> listed;
    for (const TaskRecurrenceSeries &series : store.listSeries())
        listed.push_back(series.id());
    // `first` leads with sort order 1. The other two share 2, so creation time decides: 2024-03-04
    // 08:00 comes before 2024-03-05 12:00, although `later` was inserted earlier.
    EXPECT_EQ(listed, (std::vector<qint64>{first, earlier, later}));
}

} // namespace
} // namespace orvel
