/*
 * Fills a routines page with repeatable history and saves four pictures of it, the simple and
 * advanced views each at a wide and a narrow size. Every shot builds its own harness, sets the
 * view mode, starts the page and opens the due-today panel where asked. Advanced shots also hover
 * over a heatmap square, so the tooltip, a separate top-level widget, is drawn into the picture.
 */
#include "features/routines/routines_page_fixture.h"

#include "providers/shell/preference_providers.h"
#include "features/routines/card/routine_heatmap.h"

#include <QRandomGenerator>
#include <QToolTip>

namespace orvel::routines_page_screenshot_test {

using namespace routines_page_fixture;

// Four routines with a year of history, a task and a record today; two still due today.
void fill(RoutinesPageHarness &screen)
{
    const qint64 health = screen.category("Sağlık");
    const qint64 water = screen.routine("Su iç", {.categoryId = health, .completionTarget = 4});
    const qint64 walk = screen.routine("Akşam yürüyüşü", {.categoryId = health,
                                                           .scheduledWeekdays = {1, 3, 5},
                                                           .completionMode = RoutineCompletionMode::duration,
                                                           .completionTarget = 1800});
    const qint64 read = screen.routine("Kitap oku", {.completionTarget = 1});
    screen.routine("Esneme");
    // The fixed seed draws the same sequence for every shot and every run, so the pictures stay
    // comparable.
    QRandomGenerator random(7);
    const QDate today = screen.today();
    // Starts at yesterday, since today's progress is set separately below.
    for (int back = 1; back < 365; ++back) {
        const int roll = int(random.bounded(6));
        // One statement adds a row for each of two routines. The water count is max(0, roll - 1):
        // rolls 0 and 1 give 0, and roll 5 gives 4, its full target.
        screen.files.execute(u"INSERT INTO routine_completions (routine_id, date, completed_at, completion_count) "
                             "VALUES (?, ?, ?, ?), (?, ?, ?, 1)"_s,
                             {water, today.addDays(-back).toString(Qt::ISODate), u"2025-01-01T09:00:00.000"_s,
                              std::max(0, roll - 1), read, today.addDays(-back).toString(Qt::ISODate),
                              u"2025-01-01T09:00:00.000"_s});
    }
    // A day without water should have no row at all, not a row with a zero count.
    screen.files.execute(u"DELETE FROM routine_completions WHERE completion_count = 0"_s);
    screen.complete(water, today, 2);
    screen.task(water, today, "Masaya sürahi koy");
    const Instant now = screen.clocks.clock()().toLocal();
    // Keeps the record's start within today: at 01:00, three hours back would be yesterday, so it
    // starts at midnight instead.
    const Instant since = later(localMidnight(today), now.addSeconds(-3 * 3600));
    screen.record(walk, since, since.addSeconds(900));
    screen.complete(read, today);
}

// The window with the shown tooltip drawn where it stands.
bool screenshotWithToolTip(RoutinesPageHarness &screen, const QString &name)
{
    // Qt offers no public access to the tooltip's widget, so it is found by its internal class
    // name among the top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (QString::fromLatin1(top->metaObject()->className()) == u"QTipLabel"_s && top->isVisible())
            return testing::saveScreenshotWith(*screen.window, *top, name);
    }
    ADD_FAILURE() << "no tooltip is shown";
    return false;
}

TEST(RoutinesPageScreenshot, BothViewsWideAndNarrowWithTheTooltipAndThePanel)
{
    struct Shot {
        const char *name;
        QSize size;
        bool advanced;
        bool openPanel;
    };
    for (const Shot &shot : {Shot{"routines_page_simple_wide", {1280, 900}, false, false},
                             Shot{"routines_page_advanced_wide", {1280, 1300}, true, true},
                             Shot{"routines_page_simple_narrow", {720, 1100}, false, true},
                             Shot{"routines_page_advanced_narrow", {720, 1700}, true, false}}) {
        SCOPED_TRACE(shot.name);
        RoutinesPageHarness screen;
        fill(screen);
        screen.container->controller(routineAdvancedModeProvider)->setAdvanced(shot.advanced);
        screen.start(shot.size);
        if (shot.openPanel) {
            screen.click("routine-due-today-header");
            QTest::qWait(250); // the panel opens over 180 ms
            screen.settle();
        }
        if (!shot.advanced) {
            screen.screenshot(text(shot.name));
            continue;
        }
        const qint64 first = screen.container->read(routinesProvider).value().front().id().value_or(0);
        auto *canvas = screen.inCard<RoutineHeatmapCanvas>(first, "routine-heatmap-canvas");
        ASSERT_TRUE(canvas);
        const QDate day = screen.today().addDays(-3);
        // Squares run seven to a column from the grid's start, so day 17 after it is column 2, row
        // 3. The hovered day, three days back, lies within the filled history.
        const qint64 cell = canvas->grid().gridStart().daysTo(day);
        QTest::mouseMove(canvas, canvas->grid().squareOf(int(cell / 7), int(cell % 7)).center());
        // A tooltip comes up only some time after the mouse moves, so the picture has to wait for
        // it.
        ASSERT_TRUE(testing::waitUntil([] { return QToolTip::isVisible(); }));
        EXPECT_TRUE(screenshotWithToolTip(screen, text(shot.name)));
        // A tooltip left up would satisfy the next advanced shot's wait at once.
        QToolTip::hideText();
    }
}

} // namespace orvel::routines_page_screenshot_test
