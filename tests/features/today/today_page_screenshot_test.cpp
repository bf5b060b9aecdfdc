/*
 * Renders the Today page with a filled day and saves screenshots of it: wide, narrow and in the
 * dark theme. fillDay() stores the data and starts the timer before the page is shown; the tests
 * then start the page, let 25 minutes pass and settle before taking the picture. The clock is
 * fixed at ten o'clock on the day fillDay() writes for, so dates and durations come out the same
 * on each run.
 */
#include "features/today/today_page_fixture.h"

#include "features/shared/planner/priority_span_dashboard.h"

namespace orvel::today_page_screenshot_test {

using namespace today_page_fixture;

// A filled day on the 14th of December 2026: a goal, routines, today's and overdue tasks, ideas
// and a timer that has run for 25 minutes on the focus task.
void fillDay(TodayPageHarness &screen)
{
    // The focus task, its recorded time and the weekly goal share this category, which is what
    // makes the time count towards the goal.
    const qint64 work = screen.category("İş");
    const qint64 focus = screen.task("Çeyrek raporunu bitir ve ekiple paylaş", QDate(2026, 12, 14), work);
    screen.task("Toplantı notlarını düzenle", QDate(2026, 12, 14), work);
    screen.task("Faturaları öde", QDate(2026, 12, 14));
    screen.task("Sunum slaytlarını gözden geçir", QDate(2026, 12, 11), work);
    screen.task("Kira sözleşmesini yenile", QDate(2026, 12, 9));
    screen.routine("Su iç", RoutineCompletionMode::repetitions, 8);
    screen.routine("Akşam yürüyüşü", RoutineCompletionMode::duration, 1800);
    screen.idea("Kurgu videosu", QDate(2026, 12, 10), "production", false, "Kurgu");
    screen.idea("Yılbaşı tanıtımı", QDate(2026, 12, 12), "planned", true);
    screen.idea("Haftalık bülten", QDate(2026, 12, 15));
    screen.idea("Söyleşi", QDate(2026, 12, 18));
    // Written straight into the table as a finished session from 8:00 to 8:40; the stored duration
    // of 2400 seconds has to match those two times.
    screen.files.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                         "VALUES (?, ?, ?, 2400, ?)"_s,
                         {focus, Instant::local(2026, 12, 14, 8).toUtc().toIsoString(),
                          Instant::local(2026, 12, 14, 8, 40).toUtc().toIsoString(), work});
    const auto commands = screen.container->read(taskCommandsProvider);
    EXPECT_TRUE(screen.edit(focus, {.estimatedMinutes = qint64(90)}));
    EXPECT_TRUE(commands->setCurrentFocus(focus).isSuccess());
    const FocusWeeklyGoal goal = testing::loaded(*screen.container, focusWeeklyPlanProvider).value().goal();
    // 14 hours a week are 50400 seconds, or 7200 a day: the 120 minutes the percentage is measured
    // against.
    EXPECT_TRUE(screen.container->read(focusWeeklyGoalCommandsProvider)
                    ->saveCurrent(goal.copyWith({.targetSeconds = 14 * 3600, .categoryIds = std::vector{work}}), goal,
                                  false)
                    .isSuccess());
    // Started last, with the task read back from the store, so the timer gets it with the estimate
    // set above. The session begins at the harness clock; its 25 minutes come from the callers'
    // pass().
    screen.timer()->toggleTask(screen.stored(focus));
}

TEST(TodayPageScreenshot, WideAndNarrowWithARunningTimer)
{
    struct Shot {
        const char *name;
        QSize size;
        int lanes;
    };
    // The narrow window is about twice as high because its single lane stacks all the tiles.
    for (const Shot &shot : {Shot{"today_page_wide", {1280, 1150}, 2}, Shot{"today_page_narrow", {720, 2300}, 1}}) {
        SCOPED_TRACE(shot.name);
        TodayPageHarness screen(Instant::local(2026, 12, 14, 10));
        fillDay(screen);
        screen.start(true, shot.size);
        screen.pass(25min);
        screen.settle(true);
        EXPECT_EQ(screen.find<PrioritySpanDashboard>("today-priority-dashboard")->laneCount(), shot.lanes);
        // 65 of 120 minutes are 54.17 percent, shown without decimals.
        EXPECT_EQ(screen.labelText(u"today-goal-percent"_s), u"54%"_s) << "40 recorded and 25 live minutes of 120";
        screen.screenshot(text(shot.name));
    }
}

// The rows' checkboxes on the dark theme's cards.
TEST(TodayPageScreenshot, Dark)
{
    TodayPageHarness screen(Instant::local(2026, 12, 14, 10));
    // Declared before start() and alive to the end of the test, so the theme also covers the
    // screenshot.
    const testing::ScopedApplicationTheme dark(OrvelTheme::dark()); // the page is built in it
    fillDay(screen);
    screen.start(true, {1280, 1150});
    screen.pass(25min);
    screen.settle(true);
    screen.screenshot(u"today_page_dark"_s);
}

} // namespace orvel::today_page_screenshot_test
