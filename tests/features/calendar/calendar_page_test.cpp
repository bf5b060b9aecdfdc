/*
 * Tests the calendar from its date arithmetic up to the finished page. The first tests call the
 * free functions for titles, ranges, moves, row heights and toolbar layouts directly. The later
 * ones show a CalendarPage over a test database with a fixed clock, click its controls by object
 * name and read the title, the tiles and the month grid. They write their tasks to the database
 * before opening the page, and wait after each click until a view or an error is shown.
 */
#include "data/planner_test_database.h"
#include "features/calendar/calendar_dates.h"
#include "features/calendar/calendar_month_layout.h"
#include "features/calendar/calendar_month_view.h"
#include "features/calendar/calendar_page.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(CalendarDates, TitlesNameTheVisibleRange)
{
    struct Case {
        CalendarViewMode mode;
        Instant selected;
        const char *title;
    };
    // Weeks run from Monday to Sunday, so Sunday 4 May still belongs to the week of 28 April. A
    // week within one month names the month once, one across two months names both, and the year
    // is that of the last day: 29 December 2025 to 4 January 2026 ends in 2026.
    for (const Case &c : {Case{CalendarViewMode::week, Instant::local(2025, 1, 8, 15, 30), "6–12 Ocak 2025"},
                          Case{CalendarViewMode::week, Instant::local(2026, 1, 1), "29 Aralık – 4 Ocak 2026"},
                          Case{CalendarViewMode::week, Instant::local(2025, 5, 4), "28 Nisan – 4 Mayıs 2025"},
                          Case{CalendarViewMode::day, Instant::local(2025, 1, 5, 23, 59), "5 Ocak 2025"},
                          Case{CalendarViewMode::month, Instant::local(2025, 1, 31), "Ocak 2025"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(calendarHeaderTitle(c.mode, c.selected), QString::fromUtf8(c.title));
    }
}

// The month shows 42 days from the Monday on or before its 1st, across clock changes too.
TEST(CalendarDates, TheMonthRangeIsSixWeeksFromTheMondayOnOrBeforeTheFirst)
{
    struct Case {
        Instant selected;
        QDate start;
    };
    // September 2025 and February 2027 begin on a Monday and start the range themselves. June 2025
    // begins on a Sunday and reaches back the furthest, six days to 26 May. February 2027 would
    // fit in four weeks but still gets six.
    for (const Case &c : {Case{Instant::local(2025, 9, 17), {2025, 9, 1}}, Case{Instant::local(2025, 6, 30), {2025, 5, 26}},
                          Case{Instant::local(2027, 2, 10), {2027, 2, 1}}, Case{Instant::local(2025, 3, 30), {2025, 2, 24}},
                          Case{Instant::local(2025, 10, 26), {2025, 9, 29}}}) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        const CalendarRange range = calendarVisibleRange(CalendarViewMode::month, c.selected);
        EXPECT_EQ(range.start(), Instant::local(c.start.year(), c.start.month(), c.start.day()));
        // The end is the midnight after the last day shown, so 1 September runs to 13 October. It
        // is found by calendar days: 42 times 24 hours would miss midnight by an hour where the
        // clocks change in between.
        EXPECT_EQ(range.end(), Instant::local(c.start.addDays(42).year(), c.start.addDays(42).month(), c.start.addDays(42).day()));
    }
    // The selected day is the Sunday that ends the week, at noon. The range must go back to that
    // week's Monday and drop the time of day.
    const CalendarRange week = calendarVisibleRange(CalendarViewMode::week, Instant::local(2025, 3, 30, 12));
    EXPECT_EQ(week.start(), Instant::local(2025, 3, 24));
    EXPECT_EQ(week.end(), Instant::local(2025, 3, 31));
}

// A month move lands on the 1st of the target month, whatever the selected day, so 31 January plus
// one can't run into a 31 February. Weeks and days move by calendar days and keep midnight also on
// 30 March, when European clocks change and 24 hours more would be 01:00.
TEST(CalendarDates, MovesGoByTheModesUnit)
{
    struct Case {
        CalendarViewMode mode;
        Instant from;
        int step;
        Instant to;
    };
    for (const Case &c : {Case{CalendarViewMode::month, Instant::local(2025, 1, 31, 10), 1, Instant::local(2025, 2, 1)},
                          Case{CalendarViewMode::month, Instant::local(2025, 1, 15), -1, Instant::local(2024, 12, 1)},
                          Case{CalendarViewMode::month, Instant::local(2025, 12, 15), 1, Instant::local(2026, 1, 1)},
                          Case{CalendarViewMode::week, Instant::local(2025, 3, 26), 1, Instant::local(2025, 4, 2)},
                          Case{CalendarViewMode::day, Instant::local(2025, 3, 30), 1, Instant::local(2025, 3, 31)},
                          Case{CalendarViewMode::day, Instant::local(2025, 3, 31), -1, Instant::local(2025, 3, 30)}}) {
        SCOPED_TRACE(calendarDayKey(c.from).toStdString());
        EXPECT_EQ(calendarMove(c.mode, c.from, c.step), c.to);
    }
}

// Builds a task event without a database. They all lie on 8 January 2025, so tests tell them apart
// by number and title.
CalendarEvent event(int number, const QString &title, bool done = false)
{
    return CalendarEvent{.identity = u"task-%1"_s.arg(number), .date = Instant::local(2025, 1, 8), .title = title,
                         .isCompleted = done, .label = u"Aktif"_s};
}

// Measured with the interface font: a cell shows the titles that fit with room left for the
// "+N daha" of the rest, and the rows grow until the busiest day shows two titles and its line.
TEST(CalendarMonthLayout, CellsShowWhatFitsAndTheRowsGrowForTheBusiestDay)
{
    const CalendarMonthFonts fonts(QFont(u"Noto Sans"_s));
    // The line heights are measured here instead of being written as numbers, so the limits below
    // hold for whatever size the font gives.
    const double line = calendarTextHeight(fonts.preview, u"Kısa"_s, 200);
    const double more = calendarTextHeight(fonts.preview, u"+3 daha"_s, 200);
    std::vector<CalendarEvent> five;
    for (int index = 1; index <= 5; ++index)
        five.push_back(event(index, u"Kısa"_s));
    EXPECT_EQ(calendarVisiblePreviews(fonts, five, 200, 2 * line + more), 2);
    // One pixel short of two titles and the "+N daha" line, so the second title gives way, not the
    // line.
    EXPECT_EQ(calendarVisiblePreviews(fonts, five, 200, 2 * line + more - 1), 1);
    EXPECT_EQ(calendarVisiblePreviews(fonts, five, 200, line - 1), 0) << "only +5 daha";
    // When all five fit, no room is kept for a "+N daha" line, since nothing is left over.
    EXPECT_EQ(calendarVisiblePreviews(fonts, five, 200, 5 * line), 5);

    // Chosen so that a cell comes out at a round width: (870 − 30) / 7 = 120, the number the
    // expected height below is built on.
    const double width = 7 * 120 + 30;
    // Narrow pages use a fixed row height; the viewport of 900 px passed here has no effect.
    EXPECT_EQ(calendarMonthRowHeight(fonts, width, true, 900, {}), kNarrowMonthRowHeight);
    EXPECT_EQ(calendarMonthRowHeight(fonts, width, false, std::nullopt, {}), 96) << "at least 96";
    const double roomy = calendarMonthRowHeight(fonts, width, false, 1200, {});
    EXPECT_GT(roomy, 150) << "a quiet month fills the viewport";
    // One long title on one day raises every row.
    CalendarDayEvents busy{{u"2025-01-08"_s, {event(1, QString(u"Çok uzun bir başlık "_s).repeated(6)), event(2, u"Kısa"_s),
                                             event(3, u"Kısa"_s)}}};
    const double tall = calendarMonthRowHeight(fonts, width, false, std::nullopt, busy);
    EXPECT_GT(tall, 96);
    // The row is as high as the day's number, 20.2 px of fixed space, two titles and the "+1 daha"
    // for the third event, which is counted but not measured. Text is measured in what the cell
    // leaves it: 120 − 17.2 = 102.8 px for the number and the last line, 120 − 26.2 = 93.8 px for
    // the titles.
    EXPECT_NEAR(tall,
                calendarTextHeight(fonts.number, u"30"_s, 120 - 17.2) + 20.2
                    + calendarTextHeight(fonts.preview, busy.begin()->second[0].title, 120 - 26.2, 2)
                    + calendarTextHeight(fonts.preview, u"Kısa"_s, 120 - 26.2, 2)
                    + calendarTextHeight(fonts.preview, u"+1 daha"_s, 120 - 17.2),
                0.01);
}

// One row needs both a wide page and a toolbar of 920 px: a toolbar of 1000 px on a page that
// isn't wide still puts the title beside the buttons. Below 560 px everything is stacked.
TEST(CalendarPageLayout, TheToolbarAndThePageFollowTheirWidths)
{
    struct Case {
        bool wide;
        int width;
        CalendarToolbarLayout layout;
    };
    for (const Case &c : {Case{true, 920, CalendarToolbarLayout::oneRow}, Case{true, 919, CalendarToolbarLayout::titleBesideButtons},
                          Case{false, 1000, CalendarToolbarLayout::titleBesideButtons},
                          Case{true, 560, CalendarToolbarLayout::titleBesideButtons},
                          Case{false, 559, CalendarToolbarLayout::stacked}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(calendarToolbarLayout(c.wide, c.width), c.layout);
    }
    EXPECT_FALSE(calendarPageIsWide(759));
    EXPECT_TRUE(calendarPageIsWide(760));
}

// The page over a real database, its clock at noon on Wednesday 8 January 2025.
class CalendarPageTest : public ::testing::Test {
protected:
    // Members are built from the top down, and the order counts: the theme is set before any
    // widget exists, and the timer and the database are there before the container that takes
    // their bindings.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::FakeFocusTimerEnvironment timer{Instant::local(2025, 1, 8, 12, 0)};
    testing::PlannerTestDatabase files;
    std::unique_ptr<ProviderContainer> container =
        std::make_unique<ProviderContainer>(std::vector<ProviderBinding>{appDatabaseBinding(files.database()), timer.binding()});
    std::unique_ptr<QWidget> window;
    std::vector<CalendarEvent> opened;

    // The page works on the container by reference, so the window goes first. Settling in between
    // lets events still queued run while the container is alive.
    ~CalendarPageTest() override
    {
        window.reset();
        testing::settle();
        container.reset();
    }
    // Writes straight to the tables, first the row and then its planned date as yyyy-MM-dd.
    // Nothing here tells an open page about the change, so tasks are added before open(). In a
    // fresh database the ids count from 1, which is why tests can look for keys such as
    // "calendar-event-task-1".
    void task(const QString &title, const QString &day, const QString &status = u"active"_s)
    {
        const qint64 id = files.insertTaskRow(title, status);
        files.execute(u"UPDATE tasks SET planned_date = ? WHERE id = ?"_s, {day, id});
    }
    // Shows the page in a window the fixture owns. Events the user opens are collected in `opened`
    // instead of leading anywhere.
    void open(QSize size = QSize(1300, 860))
    {
        window = testing::showInWindow(
            new CalendarPage(*container, [this](const CalendarEvent &event) { opened.push_back(event); }), size);
        settle();
    }
    // Waits until one of the three views or the error message is there. The error counts as an end
    // too, otherwise the test of a failed load would wait until the time runs out.
    void settle()
    {
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(u"calendar-week-view"_s) || find(u"calendar-day-view"_s) || find(u"calendar-month-view"_s)
                   || find(u"calendar-error"_s);
        }));
    }
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        // Passes over widgets that are hidden inside the window, so a view that isn't shown
        // doesn't count as found although its object still exists.
        for (W *widget : window->findChildren<W *>(key))
            if (widget->isVisibleTo(window.get()))
                return widget;
        return nullptr;
    }
    QString title() const { return find<QLabel>(u"calendar-title"_s)->text(); }
    void click(const QString &key)
    {
        auto *button = find<QAbstractButton>(key);
        // A failed assertion leaves only this method, not the test that called it; the key in the
        // message tells which button was missing.
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
        settle();
    }
};

TEST_F(CalendarPageTest, OpensOnTheCurrentWeekAndOpensItsEvents)
{
    task(u"Rapor"_s, u"2025-01-08"_s);
    task(u"Bitti"_s, u"2025-01-09"_s, u"completed"_s);
    open();
    EXPECT_EQ(title(), u"6–12 Ocak 2025"_s);
    ASSERT_NE(find(u"calendar-day-2025-01-08"_s), nullptr);
    // The badge follows the fixture's clock, which stands on 8 January 2025, and not the real
    // date.
    EXPECT_NE(find(u"calendar-day-2025-01-08"_s)->findChild<QLabel *>(u"calendar-today-badge"_s), nullptr);
    EXPECT_EQ(find(u"calendar-day-2025-01-07"_s)->findChild<QLabel *>(u"calendar-today-badge"_s), nullptr);
    ASSERT_NE(find(u"calendar-week-column-2025-01-12"_s), nullptr);
    auto *done = find(u"calendar-week-column-2025-01-09"_s)->findChild<QLabel *>(u"calendar-event-title"_s);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->font().strikeOut());
    EXPECT_TRUE(testing::saveScreenshot(*window, u"calendar_week"_s));
    // The tiles' names are matched by their beginning and filtered by visibility. Two are
    // expected, one for each task of the week; the first is the one of the earlier day.
    QList<QAbstractButton *> tile;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->objectName().startsWith(u"calendar-compact-task-"_s) && button->isVisible())
            tile << button;
    ASSERT_EQ(tile.size(), 2);
    tile.front()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().title, u"Rapor"_s);

    click(u"calendar-next"_s);
    EXPECT_EQ(title(), u"13–19 Ocak 2025"_s);
    click(u"calendar-day-2025-01-15"_s);
    click(u"calendar-mode-day"_s);
    EXPECT_EQ(title(), u"15 Ocak 2025"_s) << "the selected day, not today";
    EXPECT_NE(find(u"calendar-empty-day"_s), nullptr);
    // Today is again the day of the fixture's clock, so the view returns to the 8th and to the
    // task stored first.
    click(u"calendar-today"_s);
    EXPECT_EQ(title(), u"8 Ocak 2025"_s);
    ASSERT_NE(find(u"calendar-event-task-1"_s), nullptr);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"calendar_day"_s));
}

// A busy day shows what fits and "+N daha"; tapping a cell of the next month turns the view.
TEST_F(CalendarPageTest, TheMonthShowsWhatFitsAndTurnsToATappedMonth)
{
    for (int index = 0; index < 9; ++index)
        task(u"Görev %1"_s.arg(index), u"2025-01-08"_s);
    // The tenth task stored, so its id is 10; the last check of this test looks for it by that
    // number.
    task(u"Şubat işi"_s, u"2025-02-02"_s);
    open(QSize(1300, 700));
    click(u"calendar-mode-month"_s);
    EXPECT_EQ(title(), u"Ocak 2025"_s);
    auto *grid = find<CalendarMonthGrid>(u"calendar-month-grid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->firstDay(), Instant::local(2024, 12, 30));
    const int busy = 9; // 8 January, the tenth cell from Monday 30 December
    // Given as limits, since the exact number of titles depends on the height of the font: at
    // least two, but not all nine.
    EXPECT_GE(grid->visiblePreviews(busy), 2);
    EXPECT_LT(grid->visiblePreviews(busy), 9) << "the rest goes into +N daha";
    EXPECT_TRUE(testing::saveScreenshot(*window, u"calendar_month"_s));
    EXPECT_EQ(find<QLabel>(u"calendar-month-day-title"_s)->text(), u"8 Ocak 2025"_s);

    // Counted from the grid's first day, 30 December: index 2 is 1 January, index 33 is 1 February
    // and index 34 the day after.
    const int second = 34; // Sunday 2 February
    // The cells are parts of one widget, so the click goes to the middle of the cell's rectangle
    // in the grid.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(second).center().toPoint());
    settle();
    EXPECT_EQ(title(), u"Şubat 2025"_s);
    EXPECT_EQ(find<QLabel>(u"calendar-month-day-title"_s)->text(), u"2 Şubat 2025"_s);
    EXPECT_NE(find(u"calendar-event-task-10"_s), nullptr);
}

TEST_F(CalendarPageTest, NarrowPagesStackTheWeekAndUseShortMonthRows)
{
    task(u"Rapor"_s, u"2025-01-08"_s);
    // 700 px lies below the 760 px from which the page counts as wide.
    open(QSize(700, 900));
    // Stacked columns: each below the one before.
    EXPECT_GT(find(u"calendar-week-column-2025-01-07"_s)->y(), find(u"calendar-week-column-2025-01-06"_s)->y());
    EXPECT_EQ(find(u"calendar-toolbar"_s)->parentWidget(), find(u"calendar-week-view"_s)->parentWidget())
        << "the toolbar scrolls with the calendar";
    click(u"calendar-mode-month"_s);
    auto *grid = find<CalendarMonthGrid>(u"calendar-month-grid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowHeight(), kNarrowMonthRowHeight);
    // Cell 9 is 8 January, which has a task; the short rows still show no titles.
    EXPECT_EQ(grid->visiblePreviews(9), 0);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"calendar_month_narrow"_s));
}

TEST_F(CalendarPageTest, TheToolbarArrangesItselfAtItsBreakpoints)
{
    open();
    // The page keeps 16 px on either side of the toolbar.
    for (const auto &[toolbar, layout] : std::vector<std::pair<int, CalendarToolbarLayout>>{
             {919, CalendarToolbarLayout::titleBesideButtons}, {920, CalendarToolbarLayout::oneRow},
             {559, CalendarToolbarLayout::stacked}, {560, CalendarToolbarLayout::titleBesideButtons}}) {
        SCOPED_TRACE(toolbar);
        // The 32 px are the two margins of 16, so a toolbar of 920 px needs a window of 952.
        window->resize(toolbar + 32, 860);
        settle();
        // The toolbar keeps its current layout as a number in a property, which can be compared
        // without measuring where its parts lie.
        EXPECT_EQ(find(u"calendar-toolbar"_s)->property("arrangement").toInt(), int(layout));
    }
}

TEST_F(CalendarPageTest, ALoadFailureIsShownAndTheToolbarStillMoves)
{
    // The calendar reads budget entries too, so losing that one table is enough to make its load
    // fail. It has to happen before the page opens and loads.
    files.execute(u"DROP TABLE budget_entries"_s);
    open();
    ASSERT_NE(find(u"calendar-error"_s), nullptr);
    const QString text = find<QLabel>(u"calendar-error"_s)->text();
    EXPECT_TRUE(text.startsWith(u"Takvim verileri yüklenemedi: "_s)) << text.toStdString();
    // Something has to follow the fixed beginning: the user gets the reason as well, but without
    // the words "Bad state" in it.
    EXPECT_GT(text.size(), int(u"Takvim verileri yüklenemedi: "_s.size()));
    EXPECT_FALSE(text.contains(u"Bad state"_s));
    // The selected date moves on although no data could be loaded, here from the week of 6 January
    // to the one before it.
    click(u"calendar-previous"_s);
    EXPECT_EQ(title(), u"30 Aralık – 5 Ocak 2025"_s);
}

} // namespace
} // namespace orvel
