/*
 * Drives the two functions that settle a completion sent by an Android widget, one for routines
 * and one for tasks, and compares the outcome they return. Lambdas stand in for reading the count,
 * loading the item and writing the change, so no database is opened. A StateError, thrown or
 * carried in a command failure, ends in an outcome whose first flag is set and which shows the
 * error's own message. Other errors end with the third flag set instead and a general text.
 */
#include "mobile/task_action/widget_task_completion.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "data/planner_test_database.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Outcome = AndroidWidgetTaskCompletionOutcome;

// Serves as both the current time and the request's routineDate, so the two agree in each row.
// Moving it to another weekday can break the row whose routine is scheduled on {1, 3}, which has
// to leave this day out.
const Instant kNow = Instant::local(2025, 6, 10, 15, 30); // a Tuesday

// Kind and code are the same for whatever error is passed, so when two rows built with this differ
// in outcome, the exception or the message decided it.
CommandResult<void> failedWith(std::exception_ptr error, const QString &message)
{
    return CommandFailure<void>{{ApplicationFailureKind::repository, u"routine_completion_failed"_s, message, error}};
}

// What the routine rules do with one routine whose count today is `count`, the increment
// giving `incremented` (or throwing when it holds nothing).
struct RoutineCase {
    const char *rule;
    RoutineFields routine;
    // What the count callback answers, while expectedCount is what the request claims. They differ
    // in one row, 2 against 3, which must be refused before the increment runs.
    qint64 count;
    qint64 expectedCount;
    std::function<CommandResult<void>()> incremented;
    Outcome outcome;
    bool incrementRuns;
};

TEST(WidgetRoutineCompletion, SettlesByTheFirstRuleThatHolds)
{
    // Rows that must stop before the increment still get one that would succeed, so their refusal
    // can come from the rules alone.
    const auto ok = [] { return CommandResult<void>(CommandSuccess<void>{}); };
    const RoutineFields threeTimes{.id = 3, .completionTarget = 3};
    const std::vector<RoutineCase> cases = {
        {"counted below the target", threeTimes, 2, 2, ok, {true, true, false}, true},
        {"not due on Tuesday", {.id = 3, .scheduledWeekdays = {1, 3}, .completionTarget = 3}, 0, 0, ok, {true, false, false}, false},
        {"archived", {.id = 3, .isArchived = true, .completionTarget = 3}, 0, 0, ok, {true, false, false}, false},
        {"counted in minutes", {.id = 3, .completionMode = RoutineCompletionMode::duration, .completionTarget = 30}, 0, 0, ok,
         {true, false, false}, false},
        {"target reached", threeTimes, 3, 3, ok, {true, false, false}, false},
        {"count changed", threeTimes, 2, 3, ok, {true, false, false, u"Rutin değişmiş; widget yenilendi."_s}, false},
        {"refused by a state error", threeTimes, 0, 0,
         [] { return failedWith(std::make_exception_ptr(StateError(u"Rutin arşivde."_s)), u"Rutin arşivde."_s); },
         {true, false, false, u"Rutin arşivde."_s}, true},
        {"failed otherwise", threeTimes, 0, 0,
         [] { return failedWith(std::make_exception_ptr(std::runtime_error("disk")), {}); },
         {false, false, true, u"Rutin işaretlenemedi."_s}, true},
        {"state error thrown", threeTimes, 0, 0, []() -> CommandResult<void> { throw StateError(u"Kilitli."_s); },
         {true, false, false, u"Kilitli."_s}, true},
        {"anything else thrown", threeTimes, 0, 0, []() -> CommandResult<void> { throw std::runtime_error("io"); },
         {false, false, true, u"Rutin işaretlenemedi; tekrar denenecek."_s}, true},
    };
    for (const RoutineCase &c : cases) {
        SCOPED_TRACE(c.rule);
        bool incrementRan = false;
        const Json request = {{"eventId", "e"},           {"kind", "routineCompletion"},
                              {"action", "increment"},    {"targetId", 3},
                              {"routineDate", jsonString(dateKey(kNow))}, {"expectedCount", c.expectedCount}};
        const Outcome outcome = processAndroidWidgetRoutineCompletion(
            request, [&](qint64, const Instant &) { return c.count; },
            [&](qint64 id) -> std::optional<Routine> {
                // Only id 3 is known here, the targetId of the request, so a processor that looked
                // up another id would find no routine.
                return id == 3 ? std::optional(Routine(c.routine)) : std::nullopt;
            },
            [&](qint64 id, const Instant &day) {
                // Set before the row's own function is called, because that function may throw and
                // the run would then go unrecorded.
                incrementRan = true;
                EXPECT_EQ(id, 3);
                EXPECT_EQ(dateKey(day), dateKey(kNow));
                return c.incremented();
            },
            kNow);
        EXPECT_EQ(outcome, c.outcome);
        // The outcome alone can't show that a refused request left the count unwritten; this does.
        EXPECT_EQ(incrementRan, c.incrementRuns);
    }
}

// Varies only the completer in the first four checks and the loader in the last, with the same
// event throughout.
TEST(WidgetTaskCompletion, CommandFailuresAreFinalOnlyForTheApplicationsRefusals)
{
    // The task's updatedAt and the event's instant are both 10:00 UTC and both ids are 8, so the
    // outcomes below can't come from a mismatch between the two.
    const Task task = testing::newTask(u"Rapor"_s, {.id = 8, .updatedAt = Instant::utc(2025, 6, 10, 10)});
    const AndroidTaskCompletionEvent event(u"e"_s, 8, Instant::utc(2025, 6, 10, 10));
    const auto withCompleter = [&](WidgetTaskCompleter complete) {
        return processAndroidWidgetTaskCompletion(event, complete, [&](qint64) { return std::optional(task); });
    };
    const auto failure = [](std::exception_ptr error, QString message) {
        return CommandResult<Task>(CommandFailure<Task>{
            {ApplicationFailureKind::repository, u"task_repository_error"_s, std::move(message), std::move(error)}});
    };
    EXPECT_EQ(withCompleter([&](qint64) { return failure(std::make_exception_ptr(StateError(u"Görev kilitli."_s)), u"Görev kilitli."_s); }),
              (Outcome{true, false, false, u"Görev kilitli."_s}));
    // The failure has no message of its own, so the outcome must supply the general text.
    EXPECT_EQ(withCompleter([&](qint64) { return failure(std::make_exception_ptr(std::runtime_error("x")), {}); }),
              (Outcome{false, false, true, u"Görev tamamlanamadı."_s}));
    // A validation failure is no StateError, so it is treated like the runtime_error above rather
    // than as a final refusal.
    EXPECT_EQ(withCompleter([&](qint64) { return CommandResult<Task>(validationFailure<Task>(u"invalid_task_id"_s, {})); }),
              (Outcome{false, false, true, u"Görev tamamlanamadı."_s}));
    // Thrown instead of returned, the same error gives a different text, one that says it will be
    // tried again.
    EXPECT_EQ(withCompleter([&](qint64) -> CommandResult<Task> { throw std::runtime_error("x"); }),
              (Outcome{false, false, true, u"Görev tamamlanamadı; tekrar denenecek."_s}));
    // The completer would succeed here, so the outcome proves that a StateError from loading the
    // task is handled like one from the command.
    EXPECT_EQ(processAndroidWidgetTaskCompletion(
                  event, [](qint64) { return CommandResult<Task>(CommandSuccess<Task>{testing::newTask(u"x"_s)}); },
                  [](qint64) -> std::optional<Task> { throw StateError(u"Veritabanı kapalı."_s); }),
              (Outcome{true, false, false, u"Veritabanı kapalı."_s}));
}

} // namespace
} // namespace orvel
