/*
 * Checks the recurrence commands, and the task commands where they touch a recurring task, against
 * a real SQLite test database. Series are set up through the store or the commands, then
 * completed, skipped, updated or converted, and the tests look at the result, the rows left in the
 * database and the recorded refreshes. Most examples use a daily rule from 2024-03-04 with the
 * clock at noon UTC on 2024-03-05, so the first occurrence is one day old and finishing it brings
 * up the next day. Refusals must write nothing and refresh nothing.
 */
#include "application/tasks/recording_invalidators.h"
#include "application/tasks/task_commands.h"
#include "application/tasks/task_recurrence_commands.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/sqlite_task_repository.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::newTask;
using testing::utcDay;

class TaskRecurrenceCommandsTest : public ::testing::Test {
protected:
    // The default status matters to the conversion cases, where a template whose status differs
    // from the task's is refused.
    static TaskRecurrenceTemplate plan(TaskStatus status = TaskStatus::active)
    {
        return TaskRecurrenceTemplate({.title = QStringLiteral("Koşu"), .status = status});
    }
    static RecurrenceSchedule daily() { return RecurrenceSchedule(utcDay("2024-03-04"), RecurrenceFrequency::daily, 1); }
    // Finds the row by series and day, because the store creates follow-up occurrences itself and
    // a test has no id for them.
    qint64 occurrenceOn(qint64 seriesId, const char *day)
    {
        return db.value(QStringLiteral("SELECT id FROM tasks WHERE recurrence_series_id = ? AND "
                                       "recurrence_occurrence_date = ?"),
                        {seriesId, QString::fromLatin1(day)})
            .toInteger();
    }

    testing::PlannerTestDatabase db;
    // Both repositories read this through their lambda whenever they need the time.
    Instant now = Instant::utc(2024, 3, 5, 12, 0);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteTaskRecurrenceRepository store{db.database(), [this] { return now; }};
    testing::RecordingRecurrenceInvalidator invalidator;
    TaskRecurrenceCommands commands{store, invalidator};
};

struct RecurrenceFailureCase {
    const char *name;
    // Takes no arguments, unlike a plain command call: each lambda captures the fixture and the
    // rows prepared by the test.
    std::function<std::optional<ApplicationFailure>()> run;
    ApplicationFailureKind kind;
    QString message;
};

TEST_F(TaskRecurrenceCommandsTest, StoreRefusalsArriveWithOneCodeAndTheStoresMessage)
{
    // The first occurrence falls on 2024-03-04. Completing it below makes the store add the one
    // for 2024-03-05, which gives the cases one completed and one open occurrence of the same
    // series.
    const Task first = store.createSeries(daily(), plan());
    const qint64 seriesId = *first.recurrenceSeriesId();
    store.completeOccurrence(*first.id());
    const qint64 open = occurrenceOn(seriesId, "2024-03-05");
    // Its status is planned, while plan() defaults to active. The two conversion cases rely on
    // that difference.
    const Task planned = tasks.create(newTask(QStringLiteral("planlı"), {.status = TaskStatus::planned}));
    const Task plainTask = tasks.create(newTask(QStringLiteral("düz")));
    // A running timer on the planned task is what the second conversion case runs into.
    db.startTimerOn(QStringLiteral("task"), *planned.id());
    const Task colon = store.createSeries(daily(), plan());
    // Written with SQL to put a colon into the stored sync id, which the skip case below expects
    // to be refused.
    db.execute(QStringLiteral("UPDATE task_recurrence_series SET sync_id = 'dev:1' WHERE id = ?"),
               {*colon.recurrenceSeriesId()});
    const Task broken = store.createSeries(daily(), plan());
    // An object in place of the weekday list makes the stored rule unreadable, so the command
    // fails while loading the series.
    db.execute(QStringLiteral("UPDATE task_recurrence_series SET weekdays_json = '{}' WHERE id = ?"),
               {*broken.recurrenceSeriesId()});
    // Weekday 1 is Monday. The rule starts on Tuesday 2024-03-05 and ends on Friday 2024-03-08,
    // and the next Monday is 2024-03-11, so no day fits.
    const RecurrenceSchedule noDay(utcDay("2024-03-05"), RecurrenceFrequency::weekly, 1, utcDay("2024-03-08"), {1});
    // The open occurrence is on 2024-03-05, a Tuesday, so this rule does not include its day.
    const RecurrenceSchedule mondays(utcDay("2024-03-04"), RecurrenceFrequency::weekly, 1, std::nullopt, {1});
    // No category is inserted in this test, so id 9 does not exist.
    const TaskRecurrenceTemplate inCategory({.title = QStringLiteral("Koşu"), .categoryId = 9});

    using Kind = ApplicationFailureKind;
    using Scope = RecurrenceEditScope;
    // The order of the checks shows in the two conversions of the timed task. With the default
    // active template the status differs and that refusal comes first; with a planned template the
    // status matches and the call gets as far as the timer check.
    const RecurrenceFailureCase cases[] = {
        {"create in a missing category", [&] { return commands.create(daily(), inCategory).failure(); },
         Kind::repository, QStringLiteral("categories/9 bulunamadı.")},
        {"create with a rule without occurrences", [&] { return commands.create(noDay, plan()).failure(); },
         Kind::repository, QStringLiteral("The recurrence schedule has no occurrence")},
        {"convert with another status, before the timer guard",
         [&] { return commands.convert(*planned.id(), daily(), plan()).failure(); }, Kind::validation,
         QStringLiteral("Dönüşüm görev durumunu değiştiremez.")},
        {"convert the timed task",
         [&] { return commands.convert(*planned.id(), daily(), plan(TaskStatus::planned)).failure(); },
         Kind::repository,
         QStringLiteral("Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun.")},
        {"convert a missing task", [&] { return commands.convert(99, daily(), plan()).failure(); }, Kind::repository,
         QStringLiteral("99 kimlikli görev bulunamadı.")},
        {"update with a rule that misses the day",
         [&] { return commands.update(open, mondays, Scope::single, plan()).failure(); }, Kind::validation,
         QStringLiteral("Açık oluşum yeni tekrar kuralına uymuyor.")},
        {"update a completed occurrence",
         [&] { return commands.update(*first.id(), std::nullopt, Scope::all, plan()).failure(); }, Kind::repository,
         QStringLiteral("Tamamlanmış veya arşivlenmiş oluşum düzenlenemez.")},
        {"skip a completed occurrence", [&] { return commands.skip(*first.id(), Scope::single).failure(); },
         Kind::repository, QStringLiteral("Tamamlanmış oluşum atlanamaz.")},
        {"skip a plain task", [&] { return commands.skip(*plainTask.id(), Scope::single).failure(); }, Kind::repository,
         QStringLiteral("Görev bir tekrar serisine bağlı değil.")},
        {"skip in a series whose sync id has a colon: the named argument keeps its prefix",
         [&] { return commands.skip(*colon.id(), Scope::single).failure(); }, Kind::validation,
         QStringLiteral("Invalid argument (seriesSyncId): must be non-empty and colon-free: dev:1")},
        {"skip in a series that cannot be read", [&] { return commands.skip(*broken.id(), Scope::all).failure(); },
         Kind::validation, QStringLiteral("FormatException: Invalid recurrence weekdays_json")},
        {"skip overdue days of a missing series",
         [&] { return commands.skipOverdue(77, Instant::local(2024, 3, 9)).failure(); }, Kind::repository,
         QStringLiteral("77 kimlikli tekrar serisi bulunamadı.")},
    };
    for (const RecurrenceFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ApplicationFailure> failure;
        // The call runs inside the row counter, and its failure is kept in the outer variable so
        // that it can be examined afterwards.
        EXPECT_EQ(db.rowsWrittenBy([&] { failure = c.run(); }), 0);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, c.kind);
        EXPECT_EQ(failure->code, QStringLiteral("task_recurrence_error"));
        EXPECT_EQ(failure->message, c.message);
        EXPECT_TRUE(failure->error);
    }
    // The setup above went through the store and the task repository, not the commands, so nothing
    // had to be cleared here.
    EXPECT_TRUE(invalidator.calls.isEmpty());
}

TEST_F(TaskRecurrenceCommandsTest, SuccessesRefreshTheRecurrenceViewsOnce)
{
    const CommandResult<Task> created = commands.create(daily(), plan());
    ASSERT_TRUE(created.isSuccess());
    const qint64 first = *created.value().id();
    const Task plain = tasks.create(newTask(QStringLiteral("düz")));
    const CommandResult<Task> converted = commands.convert(*plain.id(), daily(), plan());
    ASSERT_TRUE(converted.isSuccess());
    // The converted task now belongs to a series, which a plain task does not.
    EXPECT_TRUE(converted.value().recurrenceSeriesId());
    // No schedule is passed, so only the template changes. The skip further down still moves to
    // the next day of the daily rule.
    const CommandResult<Task> updated =
        commands.update(first, std::nullopt, RecurrenceEditScope::single, TaskRecurrenceTemplate({.title = QStringLiteral("Tempo")}));
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.value().title(), QStringLiteral("Tempo"));
    // Skipping 2024-03-04 hands back the occurrence that follows it, 2024-03-05. The result is
    // optional inside a successful result, so success and presence are checked separately.
    const CommandResult<std::optional<Task>> skipped = commands.skip(first, RecurrenceEditScope::single);
    ASSERT_TRUE(skipped.isSuccess());
    ASSERT_TRUE(skipped.value());
    EXPECT_EQ(dateKey(*skipped.value()->recurrenceOccurrenceDate()), QStringLiteral("2024-03-05"));
    // The open occurrence is on the day passed in, so it is not overdue and the count is 0.
    const CommandResult<qint64> overdue = commands.skipOverdue(*created.value().recurrenceSeriesId(), Instant::local(2024, 3, 5, 8));
    ASSERT_TRUE(overdue.isSuccess());
    EXPECT_EQ(overdue.value(), 0);
    // One entry per command: create, convert, update, skip, skipOverdue. The skip names the task
    // that was skipped, not the one returned. The last command works on a whole series, so its
    // entry has no task id, and it is recorded even though nothing was skipped.
    EXPECT_EQ(invalidator.calls, (QStringList{QStringLiteral("recurrence#%1").arg(first),
                                              QStringLiteral("recurrence#%1").arg(*plain.id()),
                                              QStringLiteral("recurrence#%1").arg(first),
                                              QStringLiteral("recurrence#%1").arg(first), QStringLiteral("recurrence")}));
}

// The task commands send a status change of an occurrence to the recurrence store: the
// completion moves the series on, setting it open again reopens it, the trash is the task store's.
TEST_F(TaskRecurrenceCommandsTest, TaskStatusChangesOfAnOccurrenceGoThroughTheRecurrenceStore)
{
    testing::RecordingTaskInvalidator taskViews;
    QStringList usage;
    // The recurrence store is handed in next to the task store, so that status changes of an
    // occurrence can be passed on to it. The callback collects usage events.
    TaskCommands taskCommands{tasks, &store, taskViews, [&](const QString &event) { usage << event; },
                              [this] { return now; }};
    const Task first = store.createSeries(daily(), plan());
    const qint64 seriesId = *first.recurrenceSeriesId();

    // Completing the first day leaves one completion token and creates the row for 2024-03-05.
    ASSERT_TRUE(taskCommands.setStatus(*first.id(), TaskStatus::completed).isSuccess());
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM task_recurrence_completion_tokens")), 1);
    EXPECT_GT(occurrenceOn(seriesId, "2024-03-05"), 0);
    // A second completion is refused by the recurrence rules, yet it arrives with the code of the
    // task commands.
    const std::optional<ApplicationFailure> again = taskCommands.setStatus(*first.id(), TaskStatus::completed).failure();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, QStringLiteral("task_repository_error"));
    EXPECT_EQ(again->message, QStringLiteral("Bu tekrar oluşumu zaten tamamlandı."));

    // Leaving the completed state reopens the occurrence. The requested planned status is not what
    // gets stored.
    ASSERT_TRUE(taskCommands.setStatus(*first.id(), TaskStatus::planned).isSuccess());
    EXPECT_EQ(tasks.findById(*first.id())->status(), TaskStatus::active); // the template's status
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1);  // the untouched next day is gone

    // Completed again first, so that the archiving below starts from a completed occurrence.
    ASSERT_TRUE(taskCommands.setStatus(*first.id(), TaskStatus::completed).isSuccess());
    ASSERT_TRUE(taskCommands.setStatus(*first.id(), TaskStatus::archived).isSuccess());
    EXPECT_EQ(tasks.findById(*first.id())->status(), TaskStatus::archived);
    // There is one token although the occurrence was completed twice, and moving it to the archive
    // does not take it away as reopening would.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM task_recurrence_completion_tokens")), 1);
    // Two events for the two completions that succeeded. The refused one, the reopening and the
    // archiving add none.
    EXPECT_EQ(usage, QStringList(2, QStringLiteral("task_completed")));
}

} // namespace
} // namespace orvel
