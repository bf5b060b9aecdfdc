/*
 * Drives TaskCommands against a task repository on a test database, with recorders for the
 * recurrence store, the view invalidator, usage events and telemetry. A call first passes the
 * input checks, then reaches the task store or, for completing and reopening an occurrence, the
 * recurrence store. A success invalidates the affected views and may report usage, while a store
 * failure comes back as an ApplicationFailure and is recorded in telemetry. The tests take these
 * paths in turn and compare the results, the rows and the logs. Tasks needed beforehand are
 * written directly to the store, so preparing them leaves no trace in the invalidation and usage
 * logs.
 */
#include "application/recording_telemetry.h"
#include "application/tasks/recording_invalidators.h"
#include "application/tasks/task_commands.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_repository.h"

#include <cmath>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::newTask;

// Stands in for the recurrence store: writes down which occurrence calls arrive and
// answers with the task as stored.
class RecordingRecurrence : public TaskRecurrenceRepository {
public:
    // Keeps a reference to the task store, which therefore has to outlive this object.
    explicit RecordingRecurrence(TaskRepository &tasks) : _tasks(tasks) {}
    RecurrenceCompletionResult completeOccurrence(qint64 taskId) override
    {
        calls << QStringLiteral("complete %1").arg(taskId);
        // The task has to exist, as the result of the lookup is dereferenced unchecked. It is
        // returned as stored: completing through this double does not change its status.
        return {*_tasks.findById(taskId)};
    }
    Task reopenOccurrence(qint64 taskId) override
    {
        calls << QStringLiteral("reopen %1").arg(taskId);
        // As with completion, the id must belong to a stored task, and the row is left as it was.
        return *_tasks.findById(taskId);
    }
    QStringList calls;

    // The task commands call nothing else of the recurrence store.
    Task createSeries(const RecurrenceSchedule &, const TaskRecurrenceTemplate &) override { throw unused(); }
    Task convertTaskToSeries(qint64, const RecurrenceSchedule &, const TaskRecurrenceTemplate &) override
    {
        throw unused();
    }
    Task updateOccurrence(qint64, const std::optional<RecurrenceSchedule> &, RecurrenceEditScope,
                          const TaskRecurrenceTemplate &) override
    {
        throw unused();
    }
    std::optional<TaskRecurrenceSeries> findSeries(qint64) override { throw unused(); }
    std::vector<TaskRecurrenceSeries> listSeries() override { throw unused(); }
    std::optional<Task> skipOccurrence(qint64, RecurrenceEditScope) override { throw unused(); }
    qint64 skipOverdueOccurrences(qint64, const Instant &) override { throw unused(); }
    std::vector<RecurrenceCalendarOccurrence> occurrencesInRange(const Instant &, const Instant &) override
    {
        throw unused();
    }

private:
    // Returns the error and leaves the throw to the caller, so overrides with a return type need
    // no made-up value. A call to one of them raises an error instead of passing unnoticed.
    static StateError unused() { return StateError(QStringLiteral("not a task command")); }

    TaskRepository &_tasks;
};

// The order of declaration matters: recurrence refers to store, and commands refers to store,
// recurrence and invalidator, so each has to be constructed after the ones it uses.
class TaskCommandsTest : public ::testing::Test {
protected:
    // A success is reported as a test failure but does not end the test. An empty failure is
    // returned instead, so the comparisons that follow fail in the usual way and no empty optional
    // is dereferenced.
    ApplicationFailure failureOf(const auto &result)
    {
        EXPECT_FALSE(result.isSuccess());
        return result.failure().value_or(ApplicationFailure{ApplicationFailureKind::repository, {}, {}});
    }
    // Goes around the commands, so the task it creates appears in neither the invalidation log nor
    // the usage log.
    Task stored(const QString &title, TaskFields fields = {}) { return store.create(newTask(title, std::move(fields))); }

    testing::PlannerTestDatabase db;
    testing::RecordingTelemetry telemetry;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    // The repository and the commands read the same member as their clock, so times set by either
    // can be compared with now exactly.
    SqliteTaskRepository store{db.database(), [this] { return now; }};
    RecordingRecurrence recurrence{store};
    testing::RecordingTaskInvalidator invalidator;
    QStringList usage;
    TaskCommands commands{store, &recurrence, invalidator, [this](const QString &event) { usage << event; },
                          [this] { return now; }};
};

// Gives the rows of the check table one return type, whatever value the command's result would
// carry.
template <class T>
std::optional<ApplicationFailure> failed(const CommandResult<T> &result)
{
    return result.failure();
}

// Supplies a title when none is given, so a row about another field cannot be refused for a
// missing title.
Task withFields(TaskFields fields)
{
    if (fields.title.isEmpty())
        fields.title = QStringLiteral("title");
    return Task(std::move(fields));
}

// An edit from a screen that opened the task as it is given.
CommandResult<Task> updateAsOpened(TaskCommands &commands, const Task &task)
{
    // The edited and the opened version are the same, so the call contains no change. The input
    // checks still apply to it, as the table below shows.
    return commands.update(task, task);
}

// The same day as the fixture's now.
const Instant kDay = Instant::local(2024, 3, 5);

// Every check, in the order the commands run them: the first failed check is the answer.
std::vector<testing::ValidationCheck<TaskCommands>> checkCases()
{
    // Rows with two faults fix which check wins. createChild with parent 0 and a blank title
    // answers invalid_task_id, whereas createRoutineTask with routine 0 and a blank title answers
    // title_required, so the two do not check in the same order. Linked fields are refused when
    // one half is missing: a routine day needs its routine, and a series needs its occurrence day.
    // For reorder, {1, 2} against {1, 3} and against {1, 2, 3} both fail, because the expected
    // order must hold the same ids as the new one.
    return {
        {"createRoot: blank title", [](TaskCommands &c) { return failed(c.createRoot(QStringLiteral(" \t "))); },
         "title_required", QStringLiteral("Görev başlığı boş olamaz.")},
        {"createRoot: category 0",
         [](TaskCommands &c) { return failed(c.createRoot(QStringLiteral("t"), {.categoryId = 0})); },
         "invalid_task_id", QStringLiteral("category_id pozitif olmalıdır.")},
        {"createRoot: platform 0 after a valid category",
         [](TaskCommands &c) { return failed(c.createRoot(QStringLiteral("t"), {.categoryId = 1, .platformId = 0})); },
         "invalid_task_id", QStringLiteral("platform_id pozitif olmalıdır.")},
        {"createRoot: category and platform",
         [](TaskCommands &c) { return failed(c.createRoot(QStringLiteral("t"), {.categoryId = 1, .platformId = 2})); },
         "task_assignment_conflict", QStringLiteral("Görev aynı anda kategori ve platforma atanamaz.")},
        {"createChild: parent 0 before the blank title",
         [](TaskCommands &c) { return failed(c.createChild(0, QStringLiteral(" "), std::nullopt)); }, "invalid_task_id",
         QStringLiteral("parent_id pozitif olmalıdır.")},
        {"createChild: category 0", [](TaskCommands &c) { return failed(c.createChild(1, QStringLiteral("t"), 0)); },
         "invalid_task_id", QStringLiteral("category_id pozitif olmalıdır.")},
        {"createRoutineTask: blank title before routine 0",
         [](TaskCommands &c) { return failed(c.createRoutineTask(0, kDay, QStringLiteral(""), std::nullopt)); },
         "title_required", QStringLiteral("Görev başlığı boş olamaz.")},
        {"createRoutineTask: routine 0",
         [](TaskCommands &c) { return failed(c.createRoutineTask(0, kDay, QStringLiteral("t"), std::nullopt)); },
         "invalid_task_id", QStringLiteral("routine_id pozitif olmalıdır.")},
        {"update: no id", [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({}))); }, "task_id_required",
         QStringLiteral("Görev kimliği gereklidir.")},
        {"update: id 0", [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 0}))); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"update: blank title",
         [](TaskCommands &c) { return failed(updateAsOpened(c, Task({.id = 1, .title = QStringLiteral("  ")}))); },
         "title_required", QStringLiteral("Görev başlığı boş olamaz.")},
        {"update: parent 0", [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .parentId = 0}))); },
         "invalid_task_id", QStringLiteral("parent_id pozitif olmalıdır.")},
        {"update: routine 0",
         [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .routineId = 0, .routineDate = kDay}))); },
         "invalid_task_id", QStringLiteral("routine_id pozitif olmalıdır.")},
        {"update: category and platform",
         [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .categoryId = 1, .platformId = 2}))); },
         "task_assignment_conflict", QStringLiteral("Görev aynı anda kategori ve platforma atanamaz.")},
        {"update: its own parent", [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .parentId = 1}))); },
         "invalid_task_parent", QStringLiteral("Görev kendisinin alt görevi olamaz.")},
        {"update: routine day without routine",
         [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .routineDate = kDay}))); },
         "invalid_task_routine_link", QStringLiteral("Rutin görevi için rutin ve gün bilgisi birlikte gereklidir.")},
        {"update: series without occurrence day",
         [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .recurrenceSeriesId = 4}))); },
         "invalid_task_recurrence_link", QStringLiteral("Tekrarlı görev için seri ve occurrence günü birlikte gereklidir.")},
        {"update: sort order not a number",
         [](TaskCommands &c) { return failed(updateAsOpened(c, withFields({.id = 1, .sortOrder = std::nan("")}))); },
         "invalid_task_sort_order", QStringLiteral("Görev sırası geçersiz.")},
        {"setStatus: id 0", [](TaskCommands &c) { return failed(c.setStatus(0, TaskStatus::completed)); },
         "invalid_task_id", QStringLiteral("task_id pozitif olmalıdır.")},
        {"setCategory: category 0", [](TaskCommands &c) { return failed(c.setCategory(1, 0)); }, "invalid_task_id",
         QStringLiteral("category_id pozitif olmalıdır.")},
        {"setAssignment: both", [](TaskCommands &c) { return failed(c.setAssignment(1, 1, 2)); },
         "task_assignment_conflict", QStringLiteral("Görev aynı anda kategori ve platforma atanamaz.")},
        {"setPrioritized: id 0", [](TaskCommands &c) { return failed(c.setPrioritized(0, true)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"setCurrentFocus: id 0", [](TaskCommands &c) { return failed(c.setCurrentFocus(0)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"defer: id 0", [](TaskCommands &c) { return failed(c.defer(-3)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"reorder: parent 0 before the empty order", [](TaskCommands &c) { return failed(c.reorder({}, {}, 0)); },
         "invalid_task_id", QStringLiteral("parent_id pozitif olmalıdır.")},
        {"reorder: id 0", [](TaskCommands &c) { return failed(c.reorder({1, 0}, {1, 0}, std::nullopt)); },
         "invalid_task_id", QStringLiteral("Sıralanacak görev kimlikleri pozitif olmalıdır.")},
        {"reorder: repeated id", [](TaskCommands &c) { return failed(c.reorder({4, 4}, {4, 4}, std::nullopt)); },
         "duplicate_task_id", QStringLiteral("Sıralama listesinde aynı görev birden fazla olamaz.")},
        {"reorder: expected order of other ids",
         [](TaskCommands &c) { return failed(c.reorder({1, 2}, {1, 3}, std::nullopt)); },
         "invalid_expected_task_order", QStringLiteral("Beklenen görev sırası yeni sıralama kümesiyle eşleşmiyor.")},
        {"reorder: expected order of another length",
         [](TaskCommands &c) { return failed(c.reorder({1, 2}, {1, 2, 3}, std::nullopt)); },
         "invalid_expected_task_order", QStringLiteral("Beklenen görev sırası yeni sıralama kümesiyle eşleşmiyor.")},
        {"archive: id 0", [](TaskCommands &c) { return failed(c.archive(0)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"restore: id 0", [](TaskCommands &c) { return failed(c.restore(0)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
        {"delete: id 0", [](TaskCommands &c) { return failed(c.deleteTask(0)); }, "invalid_task_id",
         QStringLiteral("task_id pozitif olmalıdır.")},
    };
}

TEST_F(TaskCommandsTest, ChecksRefuseInTheirOrderWithoutTouchingStoreViewsOrTelemetry)
{
    // Gives the table a row, so a refused command that changed existing data would show as well as
    // one that added some.
    stored(QStringLiteral("existing"));
    const SqlRow before = db.query(QStringLiteral("SELECT * FROM tasks")).front();
    testing::expectValidationFailures(commands, checkCases());
    // Comparing whole rows against a list of one catches an added row, a removed row and a change
    // to any column.
    EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM tasks")), std::vector<SqlRow>{before});
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_TRUE(usage.isEmpty());
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

TEST_F(TaskCommandsTest, CreateOperationsStoreTheirDefaultsAndReportTaskCreated)
{
    // Title and description both have spaces around them, and both must be stored without.
    const CommandResult<Task> root =
        commands.createRoot(QStringLiteral("  Haftalık plan  "), {.description = QStringLiteral(" not ")});
    ASSERT_TRUE(root.isSuccess());
    // Read back from the store, so the expectations below cover what was written and not merely
    // what the command returned.
    const Task rootTask = *store.findById(*root.value().id());
    EXPECT_EQ(rootTask.title(), QStringLiteral("Haftalık plan"));
    EXPECT_EQ(rootTask.description(), QStringLiteral("not"));
    EXPECT_TRUE(rootTask.isMeaningful());
    EXPECT_EQ(rootTask.createdAt(), now);
    // The first task in an empty workspace gets sort order 1.
    EXPECT_EQ(rootTask.sortOrder(), 1.0);

    const CommandResult<Task> child = commands.createChild(*rootTask.id(), QStringLiteral("alt"), std::nullopt);
    ASSERT_TRUE(child.isSuccess());
    EXPECT_EQ(child.value().parentId(), rootTask.id());
    EXPECT_TRUE(child.value().isMeaningful());
    // No routine 5 is created beforehand; the task is stored with that id all the same.
    const CommandResult<Task> routine = commands.createRoutineTask(5, kDay, QStringLiteral("rutin"), std::nullopt);
    ASSERT_TRUE(routine.isSuccess());
    // Unlike the root and child tasks above, a task created for a routine does not start out as
    // meaningful.
    EXPECT_FALSE(store.findById(*routine.value().id())->isMeaningful());
    EXPECT_EQ(store.findById(*routine.value().id())->routineDate(), kDay);

    // A root task refreshes the workspace, a child also the tree, and a routine task the routine
    // list alone. Creation names no single task and leaves focus, chain and calendar alone.
    EXPECT_EQ(invalidator.calls, (QStringList{QStringLiteral("tasks(w)"), QStringLiteral("tasks(w t)"),
                                              QStringLiteral("tasks(r)")}));
    // Three copies of the same event, one for each creation.
    EXPECT_EQ(usage, QStringList(3, QStringLiteral("task_created")));
}

TEST_F(TaskCommandsTest, EachOperationInvalidatesExactlyItsViews)
{
    const Task task = stored(QStringLiteral("task"));
    // A second task with a routine link shows where the refreshed list depends on the kind of
    // task: its update gives "tasks(r t)", where the plain task gives "tasks(w t)".
    const Task routineTask = stored(QStringLiteral("routine"), {.routineId = 2, .routineDate = kDay});
    const QString id = QString::number(*task.id());
    const QString routineId = QString::number(*routineTask.id());
    // The calls are kept as functions and run later in the loop, so each one meets the state that
    // the rows before it left behind.
    struct InvalidationCase {
        const char *name;
        std::function<bool()> run; // true on success
        QStringList calls;
        QStringList usage;
    };
    // The order of the rows matters: one archives the task by status, the next restores it, and
    // later archive puts it in the trash for emptyTrash to remove. Restore, defer, archive and
    // delete flag both the workspace and the routine list, while update flags the one its task
    // belongs to. The empty reorder succeeds without any refresh although its expected order is
    // {1}, so it is answered before the two orders are compared.
    const InvalidationCase cases[] = {
        {"update",
         [&] { return commands.update(task.copyWith({.title = QStringLiteral("yeni")}), task).isSuccess(); },
         {QStringLiteral("tasks(w t)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("calendar")},
         {}},
        {"update of a routine task",
         [&] { return updateAsOpened(commands, *store.findById(*routineTask.id())).isSuccess(); },
         {QStringLiteral("tasks(r t)"), QStringLiteral("task#") + routineId, QStringLiteral("focus"), QStringLiteral("calendar")},
         {}},
        {"complete",
         [&] { return commands.setStatus(*task.id(), TaskStatus::completed).isSuccess(); },
         {QStringLiteral("tasks(w t)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("chain"),
          QStringLiteral("calendar")},
         {QStringLiteral("task_completed")}},
        {"status archived",
         [&] { return commands.setStatus(*task.id(), TaskStatus::archived).isSuccess(); },
         {QStringLiteral("tasks(w t a)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("chain"),
          QStringLiteral("calendar")},
         {}},
        {"restore", [&] { return commands.restore(*task.id()).isSuccess(); },
         {QStringLiteral("tasks(w r t a)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("calendar")},
         {}},
        {"setCategory", [&] { return commands.setCategory(*task.id(), std::nullopt).isSuccess(); },
         {QStringLiteral("tasks(w t)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("calendar")},
         {}},
        {"setPrioritized", [&] { return commands.setPrioritized(*task.id(), true).isSuccess(); },
         {QStringLiteral("tasks(w t)"), QStringLiteral("task#") + id, QStringLiteral("focus")},
         {}},
        {"setCurrentFocus cleared", [&] { return commands.setCurrentFocus(std::nullopt).isSuccess(); },
         {QStringLiteral("tasks(w)"), QStringLiteral("focus")},
         {}},
        {"defer", [&] { return commands.defer(*task.id()).isSuccess(); },
         {QStringLiteral("tasks(w r t)"), QStringLiteral("task#") + id},
         {}},
        {"reorder with nothing to order", [&] { return commands.reorder({}, {1}, std::nullopt).isSuccess(); }, {}, {}},
        {"archive", [&] { return commands.archive(*task.id()).isSuccess(); },
         {QStringLiteral("tasks(w r t a)"), QStringLiteral("task#") + id, QStringLiteral("focus"), QStringLiteral("calendar")},
         {}},
        {"emptyTrash", [&] { return commands.emptyTrash().isSuccess(); },
         {QStringLiteral("tasks(w r t a)"), QStringLiteral("focus"), QStringLiteral("chain"), QStringLiteral("calendar")},
         {}},
        {"delete", [&] { return commands.deleteTask(*routineTask.id()).isSuccess(); },
         {QStringLiteral("tasks(w r t a)"), QStringLiteral("task#") + routineId, QStringLiteral("focus"), QStringLiteral("chain"),
          QStringLiteral("calendar")},
         {}},
    };
    for (const InvalidationCase &c : cases) {
        // Adds the row's name to any failure reported in this pass; the expectations look the same
        // for all rows.
        SCOPED_TRACE(c.name);
        // Both logs keep growing, so without clearing them a row would be compared with the calls
        // of the rows before it as well.
        invalidator.calls.clear();
        usage.clear();
        // An expectation rather than an assertion, so the rows after a failing one still run.
        EXPECT_TRUE(c.run());
        EXPECT_EQ(invalidator.calls, c.calls);
        EXPECT_EQ(usage, c.usage);
    }
    EXPECT_FALSE(store.findById(*task.id())); // emptied with the trash
}

TEST_F(TaskCommandsTest, StoreFailuresBecomeRepositoryFailuresAndRecordErrorShown)
{
    const Task running = stored(QStringLiteral("running"));
    // The running timer blocks changes to the task in the store. The edit itself is valid and gets
    // past the input checks.
    db.startTimerOn(QStringLiteral("task"), *running.id());
    const ApplicationFailure failure =
        failureOf(commands.update(running.copyWith({.title = QStringLiteral("renamed")}), running));
    EXPECT_EQ(failure.kind, ApplicationFailureKind::repository);
    // This failure and the one for the missing task below share a code, so the message is what
    // tells them apart.
    EXPECT_EQ(failure.code, QStringLiteral("task_repository_error"));
    EXPECT_EQ(failure.message,
              QStringLiteral("Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."));
    EXPECT_TRUE(failure.error);

    // With neither category nor platform there is nothing for the checks to refuse, and 404 is a
    // valid id without a row. The refusal therefore comes from the store, with the id in its
    // message.
    const ApplicationFailure missing = failureOf(commands.setAssignment(404, std::nullopt, std::nullopt));
    EXPECT_EQ(missing.code, QStringLiteral("task_repository_error"));
    EXPECT_EQ(missing.message, QStringLiteral("404 kimlikli görev bulunamadı."));
    // One record for each of the two failed commands.
    EXPECT_EQ(telemetry.entries, QStringList(2, QStringLiteral("error_shown=1")));
    // The task was stored without the commands, so an entry here could come only from one of the
    // failed calls.
    EXPECT_TRUE(invalidator.calls.isEmpty());
    EXPECT_EQ(store.findById(*running.id())->title(), QStringLiteral("running"));
}

TEST_F(TaskCommandsTest, ADayOutsideTheStorableYearsIsRefusedWithItsReason)
{
    const QString reason = QStringLiteral("Tarih 1 ile 9999 yılları arasında olmalı.");
    // Year 0 is one below the lowest year allowed, and year 10000 below is one above the highest.
    // Between them the two calls cover creation and update, and the planned day and the due day.
    EXPECT_EQ(failureOf(commands.createRoot(QStringLiteral("Görev"), {.plannedDate = Instant::local(0, 6, 15)})).message,
              reason);
    const Task task = stored(QStringLiteral("Görev"));
    EXPECT_EQ(failureOf(commands.update(task.copyWith({.dueDate = Instant::local(10000, 1, 1)}), task)).message, reason);
    // The one row is the task stored directly above; the refused creation left none behind.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1);
    // The refused update must not have written its due day either.
    EXPECT_FALSE(store.findById(*task.id())->dueDate());
}

// Two dense stretches leave only a renumbering, which other devices would see as a move
// of every row: refused while an account is bound, written when none is.
TEST_F(TaskCommandsTest, ARefusedSynchronisedRenumberingTellsTheUserWhy)
{
    std::vector<qint64> ids;
    // The keys 1 and 5 each have a neighbour only 1e-10 away, and 10 and 11 belong to the tasks
    // that will move. The new order puts the task with key 10 between 1 and 1 + 1e-10, and the one
    // with key 11 between 5 and 5 + 1e-10.
    for (const double key : {1.0, 1.0 + 1e-10, 5.0, 5.0 + 1e-10, 10.0, 11.0})
        ids.push_back(*stored(QStringLiteral("k%1").arg(key), {.sortOrder = key}).id());
    // The last two are dropped into the two dense gaps.
    const std::vector<qint64> moved{ids[0], ids[4], ids[1], ids[2], ids[5], ids[3]};
    db.bindAccount();
    // The expected order is the one the tasks were stored in, so the refusal cannot come from an
    // outdated list.
    const ApplicationFailure failure = failureOf(commands.reorder(moved, ids, std::nullopt));
    EXPECT_EQ(failure.code, QStringLiteral("task_repository_error"));
    EXPECT_EQ(failure.message, QStringLiteral("Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. "
                                              "Öğeyi farklı bir konuma taşıyıp yeniden deneyin."));
    // Reads the order back through the workspace listing: after the refusal it has to be the old
    // one throughout, with neither task moved.
    std::vector<qint64> listed;
    for (const Task &task : store.listWorkspace())
        listed.push_back(*task.id());
    EXPECT_EQ(listed, ids);

    // Removes the account binding again, so the same request can be repeated with that one
    // condition changed.
    db.execute(QStringLiteral("UPDATE sync_metadata SET account_id = NULL"));
    ASSERT_TRUE(commands.reorder(moved, ids, std::nullopt).isSuccess());
    // The loop below appends, so the ids of the first reading have to go.
    listed.clear();
    for (const Task &task : store.listWorkspace())
        listed.push_back(*task.id());
    EXPECT_EQ(listed, moved);
}

TEST_F(TaskCommandsTest, OccurrencesCompleteAndReopenThroughTheRecurrenceStore)
{
    // The series is inserted by SQL because the recurrence double cannot create one: its
    // createSeries throws.
    db.execute(QStringLiteral("INSERT INTO task_recurrence_series (id, title, frequency, start_date, "
                              "current_occurrence_date, created_at, updated_at) VALUES (1, 'seri', 'daily', "
                              "'2024-03-01', '2024-03-05', '2024-03-01T00:00:00.000Z', '2024-03-01T00:00:00.000Z')"));
    // Series and occurrence day are set together, since one without the other is not a valid link.
    const Task occurrence =
        stored(QStringLiteral("occurrence"), {.recurrenceSeriesId = 1, .recurrenceOccurrenceDate = kDay});
    // A task without a series, to show that completing it does not go through the recurrence
    // store.
    const Task plain = stored(QStringLiteral("plain"));
    const qint64 id = *occurrence.id();

    ASSERT_TRUE(commands.setStatus(id, TaskStatus::completed).isSuccess());
    EXPECT_EQ(recurrence.calls, QStringList{QStringLiteral("complete %1").arg(id)});
    // The double recorded the completion but left the row as it was. The status is set here by
    // hand, so that the next call finds a completed occurrence to reopen.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'completed' WHERE id = ?"), {id});
    ASSERT_TRUE(commands.setStatus(id, TaskStatus::active).isSuccess());
    EXPECT_EQ(recurrence.calls.last(), QStringLiteral("reopen %1").arg(id));
    ASSERT_TRUE(commands.setStatus(id, TaskStatus::archived).isSuccess()); // a completed occurrence to the trash
    ASSERT_TRUE(commands.setStatus(*plain.id(), TaskStatus::completed).isSuccess());
    // Still the one completion and the one reopening. Archiving the occurrence and completing the
    // plain task added no call, and the statuses below show that both were written to the task
    // store.
    EXPECT_EQ(recurrence.calls.size(), 2);
    EXPECT_EQ(store.findById(id)->status(), TaskStatus::archived);
    EXPECT_EQ(store.findById(*plain.id())->status(), TaskStatus::completed);
    // One event for the occurrence and one for the plain task; reopening and archiving report
    // none.
    EXPECT_EQ(usage, QStringList(2, QStringLiteral("task_completed")));
}

} // namespace
} // namespace orvel
