/*
 * Exercises the routine card and its heatmap on a page built by the shared harness: day levels,
 * theme colours, the chosen day, time records across midnight and the chips. A test stores its
 * routines, completions and records first, then starts the screen, and calls advanced() when it
 * needs the heatmap or the day box. Clicks and provider changes are followed by settle(), after
 * which the card is looked up again. Results are read from labels, the card's facts or the
 * database.
 */
#include "features/routines/routines_page_fixture.h"

#include "providers/shell/preference_providers.h"
#include "ui/widgets/elided_label.h"
#include "core/utils/date_key.h"
#include "features/routines/card/routine_heatmap.h"
#include "features/shared/texts/planner_date_text.h"
#include "ui/theme/application_restyle.h"
#include "ui/theme/scoped_application_theme.h"

#include <QLineEdit>
#include <QToolTip>

namespace orvel::routine_card_test {

using namespace routines_page_fixture;

// Call it after start() and before looking up the heatmap or the day box: the settle gives the
// page time to follow the changed mode.
void advanced(RoutinesPageHarness &screen)
{
    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
    screen.settle();
}

RoutineHeatmapCanvas *canvasOf(RoutinesPageHarness &screen, qint64 id)
{
    return screen.inCard<RoutineHeatmapCanvas>(id, "routine-heatmap-canvas");
}

// Squares are laid out by week and then by day within the week, counted from gridStart(). A day 17
// days after the start is in week 2 at place 3, as 17 / 7 is 2 with 3 left over. The day must not
// lie before the start, or the indexes turn negative.
QPoint centreOf(const RoutineHeatmapCanvas &canvas, const QDate &day)
{
    const qint64 cell = canvas.grid().gridStart().daysTo(day);
    return canvas.grid().squareOf(int(cell / 7), int(cell % 7)).center();
}

// Three repetitions a day: 1, 2 and 3 (or more) completions darken the square to levels 1, 2 and 4.
TEST(RoutineHeatmap, DaysDarkenWithTheirShareOfTheTargetAndTheTooltipFollowsThePointer)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç", {.completionTarget = 3});
    const QDate today = screen.today();
    screen.complete(id, today.addDays(-1), 1);
    screen.complete(id, today.addDays(-2), 2);
    screen.complete(id, today.addDays(-3), 3);
    screen.complete(id, today.addDays(-4), 4);
    screen.start();
    advanced(screen);
    RoutineHeatmapCanvas *canvas = canvasOf(screen, id);
    ASSERT_TRUE(canvas);
    // Today and the 364 days before it always touch 53 weeks: 365 days are 52 weeks and one day,
    // and up to 6 days ahead of them in the first week make at most 371, which is exactly 53
    // weeks.
    EXPECT_EQ(canvas->grid().weeks(), 53);
    // Level 0 is a day that is drawn but has no completions, which differs from the -1 of a day
    // that is not drawn.
    EXPECT_EQ(canvas->levelOf(today), 0);
    EXPECT_EQ(canvas->levelOf(today.addDays(-1)), 1);
    EXPECT_EQ(canvas->levelOf(today.addDays(-2)), 2);
    EXPECT_EQ(canvas->levelOf(today.addDays(-3)), 4);
    EXPECT_EQ(canvas->levelOf(today.addDays(-4)), 4) << "a ratio above 1 is held at 1";
    EXPECT_EQ(canvas->levelOf(today.addDays(-365)), -1) << "a day before the year is not drawn";

    QTest::mouseMove(canvas, centreOf(*canvas, today.addDays(-2)));
    EXPECT_EQ(canvas->hoveredDay(), today.addDays(-2));
    EXPECT_FALSE(QToolTip::isVisible()) << "the tooltip waits for its delay";
    EXPECT_TRUE(testing::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), formatDate(today.addDays(-2)) + u": 2/3 tekrar"_s);

    // Twelve pixels to the right of the square's left edge is already the gap beside it. No day is
    // hovered there, and the canvas falls back to its general text.
    const QPoint gap = canvas->grid().squareOf(10, 2).topLeft() + QPoint(12, 5);
    QTest::mouseMove(canvas, gap);
    EXPECT_EQ(canvas->hoveredDay(), std::nullopt);
    EXPECT_EQ(canvas->toolTipText(), u"Günlük rutin ilerlemesi"_s);
    // The tooltip is shared by the whole application, so one left open could still be visible in a
    // later test.
    QToolTip::hideText();
}

// A routine's title is written in the text colour of the theme in place, through a live switch
// either way: a title kept in the colour of the theme it was built in would not read on the other.
TEST(RoutineCard, TheTitleTakesTheTextColourOfEachThemeSwitchedTo)
{
    // Set before the harness exists, so the card is built under the dark theme, and kept until the
    // harness is gone.
    const testing::ScopedApplicationTheme built(OrvelTheme::dark());
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç", {});
    screen.start();
    const auto *title = screen.inCard<ElidedLabel>(id, "routine-title");
    ASSERT_TRUE(title);
    // Light comes first because the card was built dark, so both rounds are real switches. The
    // label found before the loop is used throughout, so a title that was merely rebuilt would not
    // do.
    for (const OrvelTheme *theme : {&OrvelTheme::light(), &OrvelTheme::dark()}) {
        SCOPED_TRACE(theme->isDark() ? "to dark" : "to light");
        restyleApplication(theme->palette(), OrvelTheme::styleSheet());
        EXPECT_EQ(title->palette().color(QPalette::WindowText), theme->colors().text);
    }
}

// A day chosen in the heatmap moves the day box, its repetitions and its tasks to that day.
TEST(RoutineCard, ASelectedDayCarriesTheDayBoxTasksAndRecords)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç", {.completionTarget = 3});
    const QDate today = screen.today();
    const QDate past = today.addDays(-10);
    screen.complete(id, past, 2);
    const qint64 task = screen.task(id, past, "Şişeyi doldur");
    // Nine hours after local midnight and 1500 s long, so the record runs from 09:00 to 09:25.
    // These are the 25 minutes and the one session expected in the summary below.
    screen.record(id, localMidnight(past).addSeconds(9 * 3600), localMidnight(past).addSeconds(9 * 3600 + 1500));
    screen.start(QSize(820, 1200));
    advanced(screen);
    EXPECT_EQ(screen.labelText(u"routine-selected-date"_s, screen.card(id)), u"Bugün"_s);
    EXPECT_FALSE(screen.inCard<QAbstractButton>(id, "routine-remove-repetition")->isEnabled()) << "today's count is 0";
    EXPECT_TRUE(screen.inCard(id, "routine-no-tasks"));

    RoutineHeatmapCanvas *canvas = canvasOf(screen, id);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(*canvas, past));
    screen.settle();
    // Looked up after the settle, since the page may have replaced the card when the day changed.
    RoutineCard *card = screen.card(id);
    EXPECT_EQ(screen.labelText(u"routine-selected-date"_s, card), formatDate(past));
    EXPECT_EQ(screen.labelText(u"routine-selected-summary"_s, card), u"2 tekrar · 25 dk · 1 oturum"_s);
    const auto *progress = screen.shownInCard<QLabel>(id, "routine-progress-label");
    ASSERT_TRUE(progress) << "the advanced body's progress";
    EXPECT_EQ(progress->text(), u"2/3 tekrar"_s);
    EXPECT_TRUE(screen.inCard<QAbstractButton>(id, "routine-remove-repetition")->isEnabled());
    EXPECT_TRUE(screen.find(u"routine-task-%1"_s.arg(task), card));
    EXPECT_EQ(screen.labelText(u"routine-task-title"_s, card), u"Şişeyi doldur"_s);
    // The input's name contains the key of the day it belongs to, so finding it under this name
    // shows that it moved to the chosen day as well.
    EXPECT_TRUE(screen.find(u"routine-task-input-%1-%2"_s.arg(id).arg(dateKey(past)), card));

    screen.click("routine-records-toggle", card);
    screen.settle();
    EXPECT_EQ(screen.labelText(u"routine-record-span"_s, screen.card(id)), u"09:00–09:25"_s);

    screen.click("routine-add-repetition", screen.card(id));
    screen.settle();
    // The day started with 2 completions and the click adds one. The row is read from the
    // database, so a change in the label alone would not pass.
    EXPECT_EQ(screen.files.count(u"SELECT completion_count FROM routine_completions WHERE routine_id = ? AND date = ?"_s,
                                 {id, dateKey(past)}),
              3)
        << "the repetition goes to the selected day";

    // The simple view always works on today, and the selection waits for the advanced view.
    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(false);
    screen.settle();
    // Today still has no completions, while the chosen day has 3 by now.
    EXPECT_EQ(screen.labelText(u"routine-simple-count"_s, screen.card(id)), u"0"_s);
    EXPECT_FALSE(screen.inCard<QAbstractButton>(id, "routine-simple-remove")->isEnabled());
    advanced(screen);
    EXPECT_EQ(screen.labelText(u"routine-selected-date"_s, screen.card(id)), formatDate(past));
}

// A record from 23:30 to 00:30 counts half an hour on each day; a running timer adds to the
// totals and the overtime without adding a record row.
TEST(RoutineCard, RecordsSplitAtMidnightAndTheRunningTimerCountsLive)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Okuma", {.completionMode = RoutineCompletionMode::duration, .completionTarget = 3600});
    const QDate today = screen.today();
    // 1800 s before midnight is 23:30. The record lasts 3600 s and ends at 00:30, so 1800 s fall
    // on either side.
    const Instant lateYesterday = localMidnight(today).addSeconds(-1800);
    screen.record(id, lateYesterday, lateYesterday.addSeconds(3600));
    screen.start(QSize(820, 1200));
    advanced(screen);
    RoutineCard *card = screen.card(id);
    EXPECT_EQ(card->facts().seconds.at(dateKey(today)), 1800);
    EXPECT_EQ(card->facts().seconds.at(dateKey(today.addDays(-1))), 1800);
    // The record began yesterday but reaches into today, so it is listed among today's records.
    EXPECT_EQ(card->facts().dayRecords.size(), 1u);
    EXPECT_EQ(screen.labelText(u"routine-selected-summary"_s, card), u"30 dk / 1 sa 00 dk · 1 oturum"_s);
    EXPECT_FALSE(screen.inCard(id, "routine-add-repetition")) << "a duration target has no repetition buttons";

    screen.timer()->toggleRoutine(screen.container->read(routinesProvider).value().front());
    // The clocks move first and the tick follows, so the update it sets off sees the full ten
    // minutes.
    screen.clocks.advance(std::chrono::minutes(10));
    screen.tickers.tick();
    screen.settle();
    card = screen.card(id);
    EXPECT_EQ(card->facts().seconds.at(dateKey(today)), 1800 + 600);
    EXPECT_EQ(card->facts().dayRecords.size(), 1u) << "the live part is no record";
    EXPECT_EQ(screen.shownInCard<QAbstractButton>(id, "routine-timer")->text(), u"Durdur"_s);
    // The total covers both days: 3600 s recorded and 600 s running are 70 minutes.
    EXPECT_EQ(screen.labelText(u"routine-stat-value"_s, screen.inCard(id, "routine-stat-total")), u"1 sa 10 dk"_s)
        << "an hour recorded and ten minutes running";
}

TEST(RoutineCard, ChipsShowOnlyWhatDiffersFromTheDefaults)
{
    RoutinesPageHarness screen;
    const qint64 plain = screen.routine("Su iç");
    const qint64 weekdays = screen.routine("Koşu", {.scheduledWeekdays = {1, 3, 5}});
    const qint64 target = screen.routine("Okuma", {.completionMode = RoutineCompletionMode::duration, .completionTarget = 5400});
    screen.start();
    // With no weekdays and no target given there is nothing to tell, so the whole row of chips
    // stays hidden.
    EXPECT_FALSE(screen.shows(screen.inCard(plain, "routine-chips")));
    EXPECT_EQ(screen.labelText(u"routine-chip-text"_s, screen.inCard(weekdays, "routine-chip-schedule")),
              u"Pzt · Çar · Cum"_s);
    EXPECT_FALSE(screen.inCard(weekdays, "routine-chip-target"));
    EXPECT_EQ(screen.labelText(u"routine-chip-text"_s, screen.inCard(target, "routine-chip-target")),
              u"1 sa 30 dk hedefi"_s);
    // The schedule is the default here, yet its chip appears beside the target's. The reverse does
    // not hold: the routine with chosen weekdays gets no target chip.
    EXPECT_EQ(screen.labelText(u"routine-chip-text"_s, screen.inCard(target, "routine-chip-schedule")), u"Her gün"_s);
    const auto *shown = screen.find<ElidedLabel>(u"routine-chip-text"_s, screen.inCard(target, "routine-chip-target"));
    ASSERT_TRUE(shown);
    // The displayed text equals the full text only when nothing was elided.
    EXPECT_EQ(shown->displayedText(), shown->text()) << "a chip has room for its whole text";
}

} // namespace orvel::routine_card_test
