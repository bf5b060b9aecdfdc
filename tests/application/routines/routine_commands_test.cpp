/*
 * Drives RoutineCommands against repositories on a test database, with recorders in place of the
 * view invalidator, the usage callback and the telemetry target. A command's input is checked
 * first, then its store call runs, and after a success come a refresh and, for some operations, a
 * usage event. The tests follow these stages: input refused by the checks, one routine taken from
 * creation to deletion, and calls that pass the checks but are refused by the store. Each stage is
 * judged by comparing the returned result, the database and the three logs.
 */
#include "application/recording_telemetry.h"
#include "application/routines/routine_commands.h"
#include "application/validation_checks.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_routine_time_entry_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Each refresh in order: the routine whose completions alone changed, or none for all routine data.
class RecordingRoutineInvalidator : public RoutineCommandInvalidator {
public:
    void invalidateRoutineData() override { refreshes.push_back(std::nullopt); }
    void invalidateRoutineCompletions(qint64 routineId) override { refreshes.push_back(routineId); }
    // The log is not cleared within a test, so a test compares the whole history or notes the size
    // before the step it looks at.
    std::vector<std::optional<qint64>> refreshes;
};

// GoogleTest builds a new fixture for each test, so the database and the logs start afresh.
// Members are constructed in the order of declaration, and commands takes references to the
// repositories and the invalidator, so it has to stay below them.
class RoutineCommandsTest : public ::testing::Test {
protected:
    Routine routine(RoutineFields fields = {})
    {
        // Fills in a title when none was given, so a case about another field is not refused for
        // its title. A title of spaces is not empty and stays as given, which lets a case ask for
        // a blank one.
        if (fields.title.isEmpty())
            fields.title = u"Okuma"_s;
        // Replaces any createdAt passed in. 1 March lies before 5 March, the day on which the
        // tests complete routines.
        fields.createdAt = Instant::local(2024, 3, 1, 8);
        return Routine(std::move(fields));
    }

    testing::PlannerTestDatabase db;
    // Registers itself on construction and unregisters on destruction, so it receives telemetry
    // for as long as the fixture lives.
    testing::RecordingTelemetry telemetry;
    Instant now = Instant::local(2024, 3, 5, 14);
    // The clock reads the member at each call, so the repository sees the value that now holds at
    // that moment.
    SqliteRoutineRepository routines{db.database(), [this] { return now; }};
    SqliteRoutineTimeEntryRepository timeEntries{db.database()};
    RecordingRoutineInvalidator invalidator;
    QStringList usage;
    RoutineCommands commands{routines, timeEntries, invalidator, [this](const QString &event) { usage << event; }};
};

TEST_F(RoutineCommandsTest, ChecksRefuseInTheirOrderWithoutTouchingStoreViewsOrTelemetry)
{
    const Instant day = Instant::local(2024, 3, 5);
    // A history entry with an ordinary start day and mode, so the target of 0 is its one fault.
    const std::vector<RoutineCompletionTargetSnapshot> zeroTarget{{Instant::local(2024, 3, 1), RoutineCompletionMode::repetitions, 0}};
    const auto r = [this](RoutineFields fields) { return routine(std::move(fields)); };
    // Rows with two faults fix the order of the checks, because the expected code names the one
    // that must win. Id 0 with a blank title has to answer invalid_routine_id, and weekday 8 with
    // target 0 has to answer invalid_routine_schedule. From such rows the order for a routine
    // reads id, title, assignment, schedule, target.
    const testing::ValidationCheck<RoutineCommands> cases[] = {
        {"create: id 0 before the blank title",
         [&](RoutineCommands &c) { return c.create(r({.id = 0, .title = u" "_s})).failure(); }, "invalid_routine_id",
         u"Rutin kimliği geçersiz."_s},
        {"update: no id", [&](RoutineCommands &c) { return c.update(r({}), r({})).failure(); }, "invalid_routine_id",
         u"Rutin kimliği geçersiz."_s},
        {"update: id -1", [&](RoutineCommands &c) { return c.update(r({.id = -1}), r({.id = -1})).failure(); }, "invalid_routine_id",
         u"Rutin kimliği geçersiz."_s},
        {"create: blank title before a bad category",
         [&](RoutineCommands &c) { return c.create(Routine({.title = u" \t"_s, .categoryId = 0})).failure(); },
         "routine_title_required", u"Rutin adı boş olamaz."_s},
        {"create: category 0", [&](RoutineCommands &c) { return c.create(r({.categoryId = 0})).failure(); },
         "invalid_routine_assignment", u"Rutin ataması geçersiz."_s},
        {"create: platform 0", [&](RoutineCommands &c) { return c.create(r({.platformIds = {2, 0}})).failure(); },
         "invalid_routine_assignment", u"Rutin ataması geçersiz."_s},
        {"update: platform twice before weekday 0",
         [&](RoutineCommands &c) {
             // A repeated platform gets the same code as platform 0. Weekday 0 is wrong too, so
             // this row also shows that the assignment is checked before the schedule.
             return c.update(r({.id = 1, .scheduledWeekdays = {0}, .platformIds = {3, 3}}), r({.id = 1})).failure();
         },
         "invalid_routine_assignment", u"Rutin ataması geçersiz."_s},
        {"create: weekday 0", [&](RoutineCommands &c) { return c.create(r({.scheduledWeekdays = {1, 0}})).failure(); },
         "invalid_routine_schedule", u"Rutin günü geçersiz."_s},
        {"create: weekday 8 before target 0",
         [&](RoutineCommands &c) { return c.create(r({.scheduledWeekdays = {8}, .completionTarget = 0})).failure(); },
         "invalid_routine_schedule", u"Rutin günü geçersiz."_s},
        {"create: target 0", [&](RoutineCommands &c) { return c.create(r({.completionTarget = 0})).failure(); },
         "invalid_routine_target", u"Rutin hedefi sıfırdan büyük olmalıdır."_s},
        {"update: a history target 0",
         [&](RoutineCommands &c) {
             // completionTarget is left unset here, so the refusal has to come from the history
             // entry.
             return c.update(r({.id = 1, .completionTargetHistory = zeroTarget}), r({.id = 1})).failure();
         },
         "invalid_routine_target", u"Rutin hedefi sıfırdan büyük olmalıdır."_s},
        {"delete: id 0", [&](RoutineCommands &c) { return c.deleteRoutine(0).failure(); }, "invalid_routine_id",
         u"Rutin veya kayıt kimliği geçersiz."_s},
        {"deleteTimeEntry: id 0", [&](RoutineCommands &c) { return c.deleteTimeEntry(0).failure(); },
         "invalid_routine_id", u"Rutin veya kayıt kimliği geçersiz."_s},
        {"changeCompletion: id -4", [&](RoutineCommands &c) { return c.changeCompletion(-4, day, true).failure(); },
         "invalid_routine_id", u"Rutin veya kayıt kimliği geçersiz."_s},
    };
    // All rows run on the same commands object, so the checks below cover the whole table: a
    // single write, refresh or event from any row would show.
    testing::expectValidationFailures(commands, cases);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM routines"_s), 0);
    EXPECT_TRUE(invalidator.refreshes.empty());
    EXPECT_TRUE(usage.isEmpty());
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

// The steps build on each other, and list().front() relies on this being the one routine in the
// store.
TEST_F(RoutineCommandsTest, EachOperationRunsItsStoreCallThenRefreshesAndReports)
{
    // The title has spaces on both sides; the returned routine and the stored one must both have
    // lost them.
    const CommandResult<Routine> created = commands.create(routine({.title = u"  Koşu  "_s}));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.value().title(), u"Koşu"_s);
    EXPECT_EQ(routines.list().front().title(), u"Koşu"_s);
    EXPECT_EQ(usage, QStringList{u"routine_created"_s});

    const qint64 id = *created.value().id();
    // The second argument is the routine as it was before the edit. The new title is trimmed here
    // as it is on creation.
    ASSERT_TRUE(commands.update(created.value().copyWith({.title = u" Yürüyüş "_s}), created.value()).isSuccess());
    EXPECT_EQ(routines.list().front().title(), u"Yürüyüş"_s);

    const Instant day = Instant::local(2024, 3, 5);
    // Completing the same day twice counts twice, and the undo takes one away: 1 + 1 - 1 leaves 1.
    // A plain done mark would have ended with nothing.
    ASSERT_TRUE(commands.changeCompletion(id, day, true).isSuccess());
    ASSERT_TRUE(commands.changeCompletion(id, day, true).isSuccess());
    ASSERT_TRUE(commands.changeCompletion(id, day, false).isSuccess());
    EXPECT_EQ(routines.listTodayCompletionCounts(day), (std::map<qint64, qint64>{{id, 1}}));
    // Two completions give two events. The update and the undo add none.
    EXPECT_EQ(usage, (QStringList{u"routine_created"_s, u"routine_completed"_s, u"routine_completed"_s}));

    // Written straight to the table to give deleteTimeEntry a row to remove, which leaves the
    // refresh log untouched.
    db.execute(u"INSERT INTO routine_time_entries (routine_id, started_at, ended_at, duration_seconds) "
               "VALUES (?, '2024-03-05T08:00:00.000Z', '2024-03-05T09:00:00.000Z', 3600)"_s,
               {id});
    // count() reads back an id here rather than a number of rows: the table holds one entry, so
    // MAX(id) is its id.
    ASSERT_TRUE(commands.deleteTimeEntry(db.count(u"SELECT MAX(id) FROM routine_time_entries"_s)).isSuccess());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM routine_time_entries"_s), 0);
    ASSERT_TRUE(commands.deleteRoutine(id).isSuccess());
    EXPECT_TRUE(routines.list().empty());

    // Only a repetition names its routine: the other commands may change any routine's counts.
    using Changed = std::optional<qint64>;
    // In order: create and update, then the two completions and the undo under the routine's id,
    // then the deletion of the time entry and of the routine.
    EXPECT_EQ(invalidator.refreshes, (std::vector<Changed>{std::nullopt, std::nullopt, id, id, id,
                                                          std::nullopt, std::nullopt}));
    EXPECT_EQ(usage.size(), 3);
    EXPECT_TRUE(telemetry.entries.isEmpty());
}

// Regression: an edit of a routine another device deleted reported success.
TEST_F(RoutineCommandsTest, StoreRefusalsBecomeRepositoryFailuresWithTheOperationsCode)
{
    const Routine created = commands.create(routine()).value();
    // A running timer makes the store refuse the deletion, although the id passes the input check.
    db.startTimerOn(u"routine"_s, *created.id());
    const std::optional<ApplicationFailure> blocked = commands.deleteRoutine(*created.id()).failure();
    ASSERT_TRUE(blocked);
    // The code names the operation that failed, while the message gives the reason for the
    // refusal.
    EXPECT_EQ(blocked->code, u"routine_delete_failed"_s);
    EXPECT_EQ(blocked->message,
              u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
    // The timer goes first, so that the update below fails for the missing routine and not for the
    // running timer.
    db.execute(u"DELETE FROM active_timer"_s);

    // Removes the row without going through the commands, while created still holds its id and its
    // fields.
    db.execute(u"DELETE FROM routines"_s);
    // The creation above has already logged a refresh, so the failed update is measured against
    // the size at this point.
    const std::size_t refreshes = invalidator.refreshes.size();
    const std::optional<ApplicationFailure> lost = commands.update(created.copyWith({.title = u"Yeni"_s}), created).failure();
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->kind, ApplicationFailureKind::repository);
    EXPECT_EQ(lost->code, u"routine_update_failed"_s);
    EXPECT_EQ(lost->message, u"Rutin bulunamadı."_s);
    EXPECT_TRUE(lost->error);
    EXPECT_EQ(invalidator.refreshes.size(), refreshes);
    // One entry for the refused deletion and one for the refused update, each made of the event
    // name and its count.
    EXPECT_EQ(telemetry.entries, (QStringList{u"error_shown=1"_s, u"error_shown=1"_s}));

    // The id is positive and passes the check, so it is the store that finds no routine to
    // complete.
    const std::optional<ApplicationFailure> missing = commands.changeCompletion(*created.id(), now, true).failure();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, u"routine_completion_failed"_s);
    EXPECT_TRUE(commands.deleteRoutine(*created.id()).isSuccess()); // already gone: silent
}

} // namespace
} // namespace orvel
