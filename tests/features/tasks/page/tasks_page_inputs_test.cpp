/*
 * Checks two pure functions behind the tasks page, without a window or database: one adds a
 * running timer to the recorded seconds per task, the other finds the token being typed in the
 * quick-add line. Both tests walk a table of cases and name the failing one through SCOPED_TRACE.
 */
#include "features/tasks/quick_add/task_quick_add_field.h"
#include "features/tasks/page/tasks_page_inputs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_inputs_test {

// The start time is the same for each snapshot, so the cases differ only in target and elapsed
// time.
FocusTimerSnapshot runningOn(TimerTargetType type, qint64 id, std::chrono::microseconds elapsed)
{
    return FocusTimerSnapshot(FocusTimerSnapshotFields{
        .targetType = type, .targetId = id, .startedAt = Instant::local(2026, 3, 16, 9), .elapsed = elapsed});
}

// Only a task timer adds to its task, and only its whole seconds.
TEST(TasksPageInputs, TheRunningTaskTimerAddsItsWholeSecondsToItsTask)
{
    using namespace std::chrono_literals;
    const std::map<qint64, qint64> recorded{{1, 100}, {2, 5}};
    struct Case {
        const char *name;
        FocusTimerSnapshot timer;
        std::map<qint64, qint64> totals;
    };
    // Fractions are cut, not rounded: 2,999,999 µs adds 2 s, so 100 becomes 102. Task 7 has no
    // record and gets a new entry of 61.
    const Case cases[] = {
        {"idle", FocusTimerSnapshot(), recorded},
        {"on a recorded task", runningOn(TimerTargetType::task, 1, 2'999'999us), {{1, 102}, {2, 5}}},
        {"on a task without records", runningOn(TimerTargetType::task, 7, 61s), {{1, 100}, {2, 5}, {7, 61}}},
        {"under a second", runningOn(TimerTargetType::task, 2, 999'999us), recorded},
        {"on a routine of the same id", runningOn(TimerTargetType::routine, 1, 30s), recorded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tasksPageTimeTotals(recorded, c.timer), c.totals);
    }
}

// The token being typed: its index among the leading tokens and where its "<" stands.
TEST(TasksPageInputs, TheOpenTokenIsTheLastUnclosedLeadingOne)
{
    struct Case {
        QString text;
        std::optional<TaskQuickAddOpenToken> token;
    };
    // In the fourth case "<İş>" fills positions 0 to 3, the tab 4 and "<acil>" 5 to 10, so the
    // third token has index 2 and starts at 11. A plain word ends the leading tokens, so a later
    // "<" opens none.
    const Case cases[] = {
        {u"<is"_s, TaskQuickAddOpenToken{0, 0}},
        {u"  <"_s, TaskQuickAddOpenToken{0, 2}},
        {u"<İş> <ac"_s, TaskQuickAddOpenToken{1, 5}},
        {u"<İş>\t<acil><y"_s, TaskQuickAddOpenToken{2, 11}},
        {u"<İş> "_s, std::nullopt},
        {u"<İş> Rapor <ac"_s, std::nullopt},
        {u"Rapor"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(taskQuickAddOpenToken(c.text), c.token);
    }
}

} // namespace orvel::tasks_page_inputs_test
