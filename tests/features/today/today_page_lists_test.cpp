/*
 * Seeds tasks, ideas and routines through TodayPageHarness and checks which rows, texts and
 * buttons the list cards of the page then show. A test stores its data, calls start() to bring the
 * page up, and finds widgets by object name. Row names end in the database id, so the ids returned
 * by the seeding calls lead to the rows. Data changed after start() is followed by settle() before
 * the widgets are read again. Some tests also hold widget pointers across a reload to tell a kept
 * row from a rebuilt one.
 */
#include "features/today/today_page_fixture.h"

#include "application/tasks/task_recurrence_commands.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/today/today_widgets.h"

#include <QPointer>
#include <QPushButton>

namespace orvel::today_page_lists_test {

using namespace today_page_fixture;

// Appended to a key prefix this gives the object name of a row: id(7) after "today-task-" reads
// today-task-7.
QString id(qint64 value) { return QString::number(value); }

// Gives an empty string both when the card has no such button and when the button is hidden, so
// one comparison with QString() covers both.
QString toggleText(const TodayPageHarness &screen, const char *card)
{
    const auto *toggle = screen.inCard<QPushButton>(card, "today-list-toggle");
    // isVisibleTo asks about hiding between the button and the window, so the answer does not
    // depend on whether the window itself is on screen.
    return toggle && toggle->isVisibleTo(screen.window.get()) ? toggle->text() : QString();
}

TEST(TodayLists, LongListShowsTwelveRowsUntilExpandedAndStaysExpanded)
{
    TodayPageHarness screen;
    // Planned one to twelve days ago, so all twelve are overdue and exactly fill the collapsed
    // card.
    for (int day = 1; day <= 12; ++day)
        screen.task("Gecikmiş", screen.today().addDays(-day));
    screen.start();
    const char *card = "today-overdue-tasks-section";
    EXPECT_EQ(screen.rowKeys(card).size(), 12);
    EXPECT_EQ(toggleText(screen, card), QString()) << "twelve fit without a button";

    // One task over the limit: the rows stay at twelve while the button and the count label both
    // tell the full 13.
    screen.task("On üçüncü", screen.today().addDays(-13));
    screen.settle();
    EXPECT_EQ(screen.rowKeys(card).size(), 12);
    EXPECT_EQ(toggleText(screen, card), text("Tümünü göster (13)"));
    EXPECT_EQ(screen.inCard<QLabel>(card, "today-list-count")->text(), u"13"_s);

    // The overdue card and the card of today's tasks both name their button today-list-toggle, so
    // the lookup has to start from the card.
    QTest::mouseClick(screen.inCard<QPushButton>(card, "today-list-toggle"), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(screen.rowKeys(card).size(), 13);
    EXPECT_EQ(toggleText(screen, card), text("Daha az göster"));

    // The reload changes the count from 13 to 14 while the card is open. If the new data reset the
    // card, it would fall back to twelve rows here.
    screen.task("On dördüncü", screen.today().addDays(-14));
    screen.settle();
    EXPECT_EQ(screen.rowKeys(card).size(), 14) << "a new count keeps the card expanded";
    EXPECT_EQ(toggleText(screen, card), text("Daha az göster"));

    // Collapsing returns to twelve rows, and the button counts the 14 tasks loaded by now, not the
    // 13 it told before.
    QTest::mouseClick(screen.inCard<QPushButton>(card, "today-list-toggle"), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(screen.rowKeys(card).size(), 12);
    EXPECT_EQ(toggleText(screen, card), text("Tümünü göster (14)"));
}

// A card that grows pushes the tiles below it and the tracked time down.
TEST(TodayLists, AnExpandedCardMovesWhatStandsBelowIt)
{
    TodayPageHarness screen;
    // Twenty is eight above the collapsed limit of twelve, so the card starts with a button and
    // grows by eight rows when it is clicked.
    for (int task = 0; task < 20; ++task)
        screen.task("Bugünkü iş", screen.today());
    screen.start(true, QSize(1280, 1000));
    const auto *dashboard = screen.find<PrioritySpanDashboard>("today-priority-dashboard");
    // The geometry checks are meant for the layout with two lanes, so the test stops here if the
    // window yields another number.
    ASSERT_EQ(dashboard->laneCount(), 2);
    const QWidget *tasks = dashboard->tile(u"today-tasks-tile"_s);
    const QWidget *below = dashboard->tile(u"today-overdue-ideas-tile"_s);
    const QWidget *tracked = screen.find("today-tracked-time-section");
    // Run once collapsed and once expanded, so the same spacing rules are checked before and after
    // the tile has grown.
    const auto clear = [&] {
        EXPECT_EQ(tasks->height(), tasks->heightForWidth(tasks->width())) << "the tile has the height its rows need";
        // QRect::bottom() is y + height - 1. A tile at y 0 with a height of 100 has its bottom at
        // 99, so the next tile must start at 115 or lower.
        EXPECT_GE(below->y(), tasks->geometry().bottom() + 16);
        // y() counts from a widget's own parent, so both edges are mapped to window coordinates
        // before they are compared.
        EXPECT_GE(tracked->mapTo(screen.window.get(), QPoint()).y(),
                  dashboard->mapTo(screen.window.get(), QPoint(0, dashboard->height())).y());
        EXPECT_GE(dashboard->height(), below->geometry().bottom());
    };
    clear();
    QTest::mouseClick(screen.inCard<QPushButton>("today-tasks-section", "today-list-toggle"), Qt::LeftButton);
    screen.settle(true);
    EXPECT_EQ(screen.rowKeys("today-tasks-section").size(), 20);
    clear();
}

// A reload builds only the rows whose look changed; a kept row acts on its item as last loaded.
TEST(TodayLists, RowsThatLookTheSameStayAndActOnTheNewItem)
{
    TodayPageHarness screen;
    const qint64 kept = screen.task("Aynı kalan", screen.today().addDays(-2));
    const qint64 renamed = screen.task("Eski ad", screen.today().addDays(-1));
    screen.start();
    // A QPointer turns null when its widget is destroyed. That lets the test ask later whether a
    // row was deleted, where a plain pointer would dangle.
    const QPointer<QWidget> keptRow = screen.find(u"today-task-"_s + id(kept));
    const QPointer<QWidget> renamedRow = screen.find(u"today-task-"_s + id(renamed));
    ASSERT_TRUE(screen.edit(renamed, {.title = u"Yeni ad"_s}));
    // The description is not part of what the row shows. The row must therefore stay while the
    // task behind it changes, which is the case the reschedule below depends on.
    ASSERT_TRUE(screen.edit(kept, {.description = u"Sonradan yazılan not"_s}));
    screen.settle();
    EXPECT_EQ(screen.find(u"today-task-"_s + id(kept)), keptRow.data()) << "nothing it shows changed";
    EXPECT_FALSE(renamedRow) << "the renamed row was built again";
    EXPECT_EQ(screen.labelText(u"today-task-title-"_s + id(renamed)), u"Yeni ad"_s);

    // The clicked row was built before the description was edited. If its button still held the
    // task as first loaded, saving the move could bring the old description back; the check of the
    // stored task would catch that.
    screen.click(u"today-reschedule-task-"_s + id(kept));
    QDialog *sheet = screen.dialog("today-reschedule-sheet");
    ASSERT_TRUE(sheet);
    TodayPageHarness::press(sheet, "today-reschedule-today");
    screen.settle();
    // Comparing the whole list also proves that no second message was shown.
    EXPECT_EQ(screen.messages, QStringList{text("Görev bugüne taşındı.")});
    EXPECT_EQ(screen.stored(kept).description(), u"Sonradan yazılan not"_s) << "the move keeps what changed meanwhile";
}

TEST(TodayLists, OverdueRowsOfferRescheduleAndSkipWhereTheyApply)
{
    TodayPageHarness screen;
    const QDate today = screen.today();
    // A daily series that began three days ago gives an overdue occurrence, the kind of row that
    // can be skipped.
    const auto series = screen.container->read(taskRecurrenceCommandsProvider)
                            ->create(RecurrenceSchedule(localMidnight(today.addDays(-3)), RecurrenceFrequency::daily, 1),
                                     TaskRecurrenceTemplate({.title = u"Günlük kontrol"_s}));
    // Checked before value() is read below; a failed creation ends the test with the command's own
    // message.
    ASSERT_TRUE(series.isSuccess()) << series.failure()->message.toStdString();
    const qint64 occurrence = *series.value().id();
    // Four days late against three for the occurrence, so this plain task has to come first in the
    // overdue card.
    const qint64 plain = screen.task("Fatura öde", today.addDays(-4));
    ASSERT_TRUE(screen.edit(plain, {.estimatedMinutes = qint64(25)}));
    const qint64 current = screen.task("Bugünkü iş", today);
    screen.start();

    EXPECT_EQ(screen.rowKeys("today-overdue-tasks-section"),
              QStringList({u"today-task-"_s + id(plain), u"today-task-"_s + id(occurrence)}))
        << "the earliest planned day first";
    EXPECT_EQ(screen.rowKeys("today-tasks-section"), QStringList{u"today-task-"_s + id(current)});
    struct Case {
        qint64 task;
        bool reschedule;
        bool skip;
    };
    // The occurrence is overdue and recurring and offers both actions. The plain task is overdue
    // but has no series, so it can be moved and not skipped. Today's task offers neither, and all
    // three rows have a timer.
    for (const Case &row : {Case{occurrence, true, true}, Case{plain, true, false}, Case{current, false, false}}) {
        SCOPED_TRACE(row.task);
        EXPECT_EQ(screen.shows(u"today-reschedule-task-"_s + id(row.task)), row.reschedule);
        EXPECT_EQ(screen.shows(u"today-skip-overdue-task-"_s + id(row.task)), row.skip);
        EXPECT_TRUE(screen.shows(u"today-task-timer-"_s + id(row.task)));
    }
    // The detail joins the lateness, the planned day and the estimate. The day is computed from
    // the screen's today, so the expected text holds whenever the test runs.
    const QString day = today.addDays(-4).toString(u"dd.MM.yyyy"_s);
    EXPECT_EQ(screen.labelText(u"today-task-detail-"_s + id(plain)), u"4 gün gecikti · "_s + day + u" · Tahmin: 25 dk"_s);
    EXPECT_FALSE(screen.shows(u"today-task-detail-"_s + id(current))) << "no detail and no estimate";
}

// On the 14th of December 2026.
TEST(TodayLists, IdeaRowsReadTheirDayAndStage)
{
    // The clock is fixed because the expected texts below contain full dates and day distances.
    TodayPageHarness screen(Instant::local(2026, 12, 14, 11));
    // The last argument is the text the detail ends with: "Kurgu" for this idea, while the planned
    // ideas without one read "Planlanan".
    const qint64 cut = screen.idea("Kurgu videosu", {2026, 12, 10}, "production", false, "Kurgu");
    const qint64 critical = screen.idea("Acil tanıtım", {2026, 12, 12}, "planned", true);
    const qint64 today = screen.idea("Bugünkü yayın", {2026, 12, 14});
    const qint64 tomorrow = screen.idea("Yarınki yayın", {2026, 12, 15});
    const qint64 later = screen.idea("Hafta sonu", {2026, 12, 18});
    // Sixteen days ahead and so outside the upcoming card. Its id is not kept because the row
    // count below is what proves its absence.
    screen.idea("Çok ileride", {2026, 12, 30});
    screen.start(true);

    // The critical idea of the 12th stands before the one of the 10th, so the critical flag
    // outweighs the earlier day.
    EXPECT_EQ(screen.rowKeys("today-overdue-ideas-section"),
              QStringList({u"today-overdue-idea-"_s + id(critical), u"today-overdue-idea-"_s + id(cut)}))
        << "critical first";
    EXPECT_EQ(screen.labelText(u"today-overdue-idea-detail-"_s + id(cut)), text("4 gün gecikti · 10.12.2026 · Kurgu"));
    EXPECT_EQ(screen.labelText(u"today-overdue-idea-detail-"_s + id(critical)),
              text("2 gün gecikti · 12.12.2026 · Planlanan"));
    EXPECT_EQ(screen.find<TodayIconLabel>(u"today-overdue-idea-mark-"_s + id(critical))->icon(), OrvelIcon::warning);
    EXPECT_EQ(screen.find<TodayIconLabel>(u"today-overdue-idea-mark-"_s + id(cut))->icon(), OrvelIcon::lightBulb);

    EXPECT_EQ(screen.rowKeys("today-upcoming-ideas-section").size(), 3) << "seven days ahead, not further";
    // Distances of zero and one day read as words, "Bugün" and "Yarın"; the idea of the 18th, four
    // days away, reads as a number of days left.
    EXPECT_EQ(screen.labelText(u"today-upcoming-idea-detail-"_s + id(today)), text("Bugün · 14.12.2026 · Planlanan"));
    EXPECT_EQ(screen.labelText(u"today-upcoming-idea-detail-"_s + id(tomorrow)), text("Yarın · 15.12.2026 · Planlanan"));
    EXPECT_EQ(screen.labelText(u"today-upcoming-idea-detail-"_s + id(later)),
              text("4 gün kaldı · 18.12.2026 · Planlanan"));
    EXPECT_TRUE(screen.shows(u"today-reschedule-idea-"_s + id(later)));
    EXPECT_TRUE(screen.shows(u"today-upcoming-idea-timer-"_s + id(later)));
}

TEST(TodayLists, RoutineRowsOfferARepetitionOnlyWhenCountedByRepetitions)
{
    TodayPageHarness screen;
    // The target's unit follows the mode: 2 means two repetitions here, while 1800 below means
    // seconds and is shown as 30 minutes.
    const qint64 counted = screen.routine("Su iç", RoutineCompletionMode::repetitions, 2);
    const qint64 timed = screen.routine("Yürüyüş", RoutineCompletionMode::duration, 1800);
    screen.start();
    EXPECT_TRUE(screen.shows(u"today-routine-increment-"_s + id(counted)));
    EXPECT_FALSE(screen.shows(u"today-routine-increment-"_s + id(timed)));
    EXPECT_TRUE(screen.shows(u"today-routine-timer-"_s + id(timed)));
    // The progress label's name carries no routine id, so it is searched for inside the row that
    // does.
    const auto progress = [&](qint64 routine) {
        return screen.find<QWidget>(u"today-routine-"_s + id(routine))
            ->findChild<QLabel *>(u"today-routine-progress-label"_s)
            ->text();
    };
    EXPECT_EQ(progress(counted), u"0/2 tekrar"_s);
    EXPECT_EQ(progress(timed), u"0 sn / 30 dk"_s);
}

// Ticks of a running timer reach no row; a new running target reaches only its rows' buttons.
TEST(TodayLists, RunningTimerTurnsOnlyItsOwnRowAndLeavesTheRowsStanding)
{
    TodayPageHarness screen;
    const qint64 water = screen.routine("Su iç");
    const qint64 walk = screen.routine("Yürüyüş");
    const qint64 task = screen.task("Rapor", screen.today());
    screen.start();
    const auto tooltip = [&](const QString &key) { return screen.find<TodayTimerButton>(key)->toolTip(); };
    // Taken before the timer starts, so they can show whether starting it or its ticks replaced a
    // row.
    const QPointer<QWidget> waterRow = screen.find(u"today-routine-"_s + id(water));
    const QPointer<QWidget> taskRow = screen.find(u"today-task-"_s + id(task));

    screen.click(u"today-routine-timer-"_s + id(water));
    // Passed one second at a time, so the page goes through three steps of the clock instead of
    // one jump.
    for (int second = 0; second < 3; ++second)
        screen.pass(1s);
    EXPECT_EQ(tooltip(u"today-routine-timer-"_s + id(water)), text("Kronometreyi durdur"));
    EXPECT_EQ(tooltip(u"today-routine-timer-"_s + id(walk)), text("Kronometreyi başlat"));
    EXPECT_EQ(tooltip(u"today-task-timer-"_s + id(task)), text("Kronometreyi başlat"));
    EXPECT_TRUE(waterRow && taskRow) << "the rows were not built again";
    // The pointer still being set shows that the old row lives; this shows that it is also the row
    // found under the routine's name.
    EXPECT_EQ(screen.find(u"today-routine-"_s + id(water)), waterRow.data());

    // The same button stops the timer it started.
    screen.click(u"today-routine-timer-"_s + id(water));
    screen.settle();
    EXPECT_FALSE(screen.timer()->state().isRunning());
    // Exactly one entry: the ticks in between left no rows of their own in the table.
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM routine_time_entries WHERE routine_id = ?"_s, {water}), 1)
        << "stopping commits the session";
}

} // namespace orvel::today_page_lists_test
