/*
 * Exercises the Today page as a whole: which tiles the dashboard holds, how they split into lanes,
 * and how the goal and focus cards and the tracked rows follow a running timer. Two helpers
 * replace a provider, one to count reads and one to fail, and are handed to the harness when it is
 * built. The other data goes into the harness store, and time moves through pass(). Several tests
 * keep a widget pointer across updates, since the cards are expected to change in place.
 */
#include "features/today/today_page_fixture.h"

#include "providers/container/future_provider.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/today/today_widgets.h"
#include "ui/widgets/painted_widgets_recorder.h"

#include <QProgressBar>
#include <atomic>

namespace orvel::today_page_test {

using namespace today_page_fixture;

// The creator workspace summary as a store that counts how often it was read.
ProviderBinding countedCreatorWorkspace(std::shared_ptr<std::atomic<int>> reads)
{
    // The counter is held through a shared pointer, so the test and the provider's element can
    // both use it whichever of them ends first.
    return ProviderBinding(creatorWorkspaceSummaryProvider, [reads] {
        return std::make_unique<detail::FutureElement<CreatorWorkspace>>(
            [reads](ProviderRef &) -> FutureWork<CreatorWorkspace> {
                // Counted when the load runs and not when the override is made, so an unread
                // provider leaves the counter at zero.
                ++*reads;
                return CreatorWorkspace();
            });
    });
}

// The routines as a store that fails on every read.
ProviderBinding failingRoutines()
{
    return ProviderBinding(routinesProvider, [] {
        // The throw sits inside the work, so it happens during the load and reaches the page as a
        // failed value instead of breaking the set-up.
        return std::make_unique<detail::FutureElement<std::vector<Routine>>>(
            [](ProviderRef &) -> FutureWork<std::vector<Routine>> { throw StateError(u"Rutinler okunamadı."_s); });
    });
}

QStringList tileIds(const PrioritySpanDashboard &dashboard)
{
    // The result follows the order of the names below and not the layout, so comparing it tells
    // which tiles exist, not where they stand.
    QStringList ids;
    for (const char *id : {"today-goal-tile", "today-focus-tile", "today-routines-tile", "today-tasks-tile",
                           "today-overdue-tasks-tile", "today-overdue-ideas-tile", "today-upcoming-ideas-tile"}) {
        if (dashboard.tile(text(id)))
            ids << text(id);
    }
    return ids;
}

TEST(TodayPage, DashboardHoldsTheCreatorTilesOnlyWithTheCreatorWorkspace)
{
    for (const bool creator : {false, true}) {
        SCOPED_TRACE(creator ? "creator on" : "creator off");
        // A new counter for each pass, so the reads made with the workspace on cannot leak into
        // the other case.
        const auto reads = std::make_shared<std::atomic<int>>(0);
        TodayPageHarness screen(Instant::now(), {countedCreatorWorkspace(reads)});
        screen.start(creator);
        const auto *dashboard = screen.find<PrioritySpanDashboard>("today-priority-dashboard");
        ASSERT_TRUE(dashboard);
        QStringList expected{u"today-goal-tile"_s, u"today-focus-tile"_s, u"today-routines-tile"_s,
                             u"today-tasks-tile"_s, u"today-overdue-tasks-tile"_s};
        // Added at the end because tileIds() asks for the two idea tiles last.
        if (creator)
            expected << u"today-overdue-ideas-tile"_s << u"today-upcoming-ideas-tile"_s;
        EXPECT_EQ(tileIds(*dashboard), expected);
        EXPECT_EQ(bool(screen.card("today-overdue-ideas-section")), creator);
        // Any number of reads will do while the workspace is on, but with it off a single read
        // fails the test.
        EXPECT_EQ(*reads > 0, creator) << "the creator workspace is read only while it is on";
        EXPECT_EQ(screen.labelText(u"today-header"_s), u"Bugün · "_s + screen.now().date().toString(u"dd.MM.yyyy"_s));
        EXPECT_FALSE(screen.shows(u"today-load-error"_s));
        EXPECT_TRUE(screen.shows(u"today-tracked-time-section"_s));
    }
}

// 815 px hold one lane of 400 and no gap of 16 beside it; 816 hold two.
TEST(TodayPage, DashboardSplitsIntoTwoLanesFrom816Pixels)
{
    TodayPageHarness screen;
    screen.start(true, QSize(1200, 1600));
    auto *dashboard = screen.find<PrioritySpanDashboard>("today-priority-dashboard");
    ASSERT_TRUE(dashboard);
    // The width the window needs beyond the dashboard. Adding it to the wanted width lets at() set
    // the dashboard to an exact pixel.
    const int chrome = screen.window->width() - dashboard->width();
    const auto at = [&](int width) {
        screen.window->resize(width + chrome, 1600);
        testing::settle();
        // Without this check a wrong width could still give the expected lane count, and the 816
        // pixel limit would go untested.
        EXPECT_EQ(dashboard->width(), width);
    };
    // The tile is looked up on each call, so the position is the one after the latest resize.
    const auto x = [&](const char *tile) { return dashboard->tile(text(tile))->x(); };
    const auto y = [&](const char *tile) { return dashboard->tile(text(tile))->y(); };

    at(815);
    EXPECT_EQ(dashboard->laneCount(), 1);
    // With one lane the tiles are stacked, so their order shows in y alone.
    EXPECT_LT(y("today-goal-tile"), y("today-focus-tile"));
    EXPECT_LT(y("today-focus-tile"), y("today-routines-tile"));
    EXPECT_LT(y("today-tasks-tile"), y("today-overdue-tasks-tile"));
    EXPECT_LT(y("today-overdue-ideas-tile"), y("today-upcoming-ideas-tile"));

    at(816);
    EXPECT_EQ(dashboard->laneCount(), 2);
    // Equal x means the same lane: goal, routines and overdue tasks on the left, focus, today's
    // tasks and both idea tiles on the right.
    for (const char *left : {"today-routines-tile", "today-overdue-tasks-tile"})
        EXPECT_EQ(x(left), x("today-goal-tile")) << left;
    for (const char *right : {"today-tasks-tile", "today-overdue-ideas-tile", "today-upcoming-ideas-tile"})
        EXPECT_EQ(x(right), x("today-focus-tile")) << right;
    // The right lane starts after a left lane of at least 400 pixels and the gap of 16.
    EXPECT_GE(x("today-focus-tile"), x("today-goal-tile") + 400 + 16);
    EXPECT_LT(y("today-goal-tile"), y("today-routines-tile"));
    EXPECT_LT(y("today-routines-tile"), y("today-overdue-tasks-tile"));
}

// A daily goal of 30 minutes (3.5 hours a week); 30 minutes recorded today and a running
// session of 15 on a task of the goal's category.
TEST(TodayPage, GoalCardFollowsTheRunningTimerInPlace)
{
    TodayPageHarness screen(Instant::local(2026, 3, 18, 10));
    const qint64 deep = screen.category("Derin iş");
    const qint64 task = screen.task("Rapor", std::nullopt, deep);
    // A finished session from 8:00 to 8:30 in the goal's category, stored with its 1800 seconds.
    screen.files.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                         "VALUES (?, ?, ?, 1800, ?)"_s,
                         {task, Instant::local(2026, 3, 18, 8).toUtc().toIsoString(),
                          Instant::local(2026, 3, 18, 8, 30).toUtc().toIsoString(), deep});
    // As the editor saves: the week's goal as loaded, with the target and its scope changed.
    const FocusWeeklyGoal current = testing::loaded(*screen.container, focusWeeklyPlanProvider).value().goal();
    // The 18th is a Wednesday, and its week starts on Monday the 16th. The goal has to belong to
    // this week, or the save below would change another one.
    ASSERT_EQ(current.weekStart(), Instant::local(2026, 3, 16));
    // 12600 seconds over seven days are 1800 a day, the same 30 minutes that are already recorded,
    // so the card starts at 100 percent.
    const auto saved = screen.container->read(focusWeeklyGoalCommandsProvider)
                           ->saveCurrent(current.copyWith({.targetSeconds = 12600, .categoryIds = std::vector{deep}}),
                                         current, false);
    ASSERT_TRUE(saved.isSuccess()) << saved.failure()->message.toStdString();
    screen.start();
    EXPECT_EQ(screen.labelText(u"today-goal-percent"_s), u"100%"_s);

    screen.timer()->toggleTask(screen.stored(task));
    screen.pass(15min);
    // 30 recorded and 15 running minutes against 30. The percentage goes on past 100 while the bar
    // below stays at 1000.
    EXPECT_EQ(screen.labelText(u"today-goal-percent"_s), u"150%"_s);
    EXPECT_EQ(screen.labelText(u"today-goal-line"_s), text("45 dk / 30 dk · Haftalık 3 sa 30 dk ÷ 7"));
    EXPECT_EQ(screen.find<QProgressBar>("today-goal-bar")->value(), 1000) << "a day above its goal fills the bar";
    EXPECT_FALSE(screen.shows(u"today-goal-empty"_s));

    // The next minute moves the figures; the card's widgets stay the ones shown.
    QLabel *line = screen.find<QLabel>("today-goal-line");
    // 46 of 30 minutes are 153.3 percent, shown as 153.
    screen.pass(60s);
    // The same pointer proves that the label was given a new text and not replaced; a rebuilt card
    // would return another widget.
    EXPECT_EQ(screen.find<QLabel>("today-goal-line"), line);
    EXPECT_EQ(line->text(), text("46 dk / 30 dk · Haftalık 3 sa 30 dk ÷ 7"));
    EXPECT_EQ(screen.labelText(u"today-goal-percent"_s), u"153%"_s);
}

// After the first, a running second draws the running task's tracked row and its category's
// again and nothing else: not the task lists, not the goal card, not the other tracked rows.
TEST(TodayPage, ATickRepaintsOnlyTheRunningSessionsRows)
{
    TodayPageHarness screen(Instant::local(2026, 3, 18, 10));
    const qint64 deep = screen.category("Derin iş");
    const qint64 home = screen.category("Ev");
    const qint64 report = screen.task("Rapor", screen.today(), deep);
    screen.task("Temizlik", screen.today(), home);
    // It has no planned day and serves to carry recorded time, which gives the tracked section a
    // row that must stay still.
    const qint64 reading = screen.task("Okuma", std::nullopt, home);
    // Two hours earlier today on another task: the longest row, so the bars keep their scale.
    screen.files.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
                         "VALUES (?, ?, ?, 7200, ?)"_s,
                         {reading, Instant::local(2026, 3, 18, 7).toUtc().toIsoString(),
                          Instant::local(2026, 3, 18, 9).toUtc().toIsoString(), home});
    screen.start();
    screen.timer()->toggleTask(screen.stored(report));
    screen.pass(1s);
    screen.pass(1s);
    // Paint events arrive through the event loop, so it has to run for real time. Anything still
    // waiting to be drawn would later be blamed on the tick under test.
    QTest::qWait(50); // what the start and the first seconds changed is drawn

    std::vector<const QWidget *> running;
    QStringList titles;
    // The tracked tiles share one object name, so the running ones are recognised by the title
    // inside them.
    for (const QWidget *tile : screen.find(u"today-tracked-time-section"_s)->findChildren<QWidget *>(u"today-tracked-time-tile"_s)) {
        const QString title = tile->findChild<QLabel *>(u"today-tracked-time-title"_s)->text();
        titles << title;
        if (title == text("Rapor") || title == text("Derin iş"))
            running.push_back(tile);
    }
    // Also guards running.front() below, which must not be called on an empty vector.
    ASSERT_EQ(running.size(), 2u) << titles.join(u", "_s).toStdString();
    // Two tasks and two categories have time: Rapor with Derin iş, and Okuma with Ev. Temizlik has
    // none and gets no row.
    ASSERT_EQ(titles.size(), 4) << titles.join(u", "_s).toStdString();

    // Created after the waiting paints are done, so what it records comes from the one second that
    // follows.
    testing::PaintedWidgetsRecorder recorder;
    screen.pass(1s);
    QTest::qWait(50);
    // Shows first that the tick was drawn at all. Without it the check for outside painting would
    // also pass on a page that stood still.
    EXPECT_TRUE(recorder.painted(running.front()->findChild<QLabel *>(u"today-tracked-time-duration"_s)))
        << "the running rows show the new second";
    const QStringList outside = recorder.paintedOutside(running);
    EXPECT_TRUE(outside.isEmpty()) << "drawn again: " << outside.join(u", "_s).toStdString();
}

TEST(TodayPage, GoalCardWithoutAWeeklyTargetSaysWhereToSetIt)
{
    TodayPageHarness screen;
    screen.start();
    // The values have loaded and hold no target, so the hint takes the place of the figures and no
    // loading state remains.
    EXPECT_TRUE(screen.shows(u"today-goal-empty"_s));
    EXPECT_EQ(screen.labelText(u"today-goal-empty"_s), text("Odak bölümünde haftalık hedef ayarlanmadı."));
    EXPECT_FALSE(screen.shows(u"today-goal-percent"_s));
    EXPECT_FALSE(screen.shows(u"today-goal-line"_s));
    EXPECT_FALSE(screen.shows(u"today-goal-loading"_s));
}

TEST(TodayPage, FocusCardShowsTheFocusTaskAndFollowsItsTimer)
{
    TodayPageHarness screen;
    screen.start();
    // This pointer is used again after the focus task is set, so the card has to keep its button
    // and change its state and tooltip in place.
    const auto *choose = screen.find<TodayActionButton>("today-focus-choose");
    ASSERT_TRUE(choose);
    EXPECT_EQ(screen.labelText(u"today-focus-title"_s), text("Bugün için odak seçilmedi"));
    EXPECT_FALSE(choose->isEnabled()) << "no open task to choose from";
    EXPECT_EQ(choose->toolTip(), text("Odak seç"));
    EXPECT_FALSE(screen.shows(u"today-focus-timer"_s));
    EXPECT_FALSE(screen.shows(u"today-focus-estimate"_s));

    const qint64 focus = screen.task("Sunum hazırla", screen.today());
    const qint64 other = screen.task("E-posta", screen.today());
    const auto commands = screen.container->read(taskCommandsProvider);
    ASSERT_TRUE(screen.edit(focus, {.estimatedMinutes = qint64(25)}));
    // Choosing the focus goes through the command and not through the card, so the card has to
    // pick up the change from the store.
    ASSERT_TRUE(commands->setCurrentFocus(focus).isSuccess());
    screen.settle();
    EXPECT_EQ(screen.labelText(u"today-focus-title"_s), text("Sunum hazırla"));
    EXPECT_EQ(screen.labelText(u"today-focus-estimate"_s), text("Tahmin: 25 dk"));
    EXPECT_TRUE(choose->isEnabled());
    EXPECT_EQ(choose->toolTip(), text("Odağı değiştir"));
    EXPECT_TRUE(screen.shows(u"today-task-focus-"_s + QString::number(focus))) << "the row says ODAK";
    // The mark belongs to the one focus task; being planned for today is not enough.
    EXPECT_FALSE(screen.shows(u"today-task-focus-"_s + QString::number(other)));

    const auto tooltip = [&](const QString &key) {
        const auto *button = screen.find<TodayTimerButton>(key);
        // A missing button gives an empty text, so the comparison fails with a readable message
        // instead of a crash.
        return button ? button->toolTip() : QString();
    };
    const QString card = u"today-focus-timer"_s;
    const QString focusRow = u"today-task-timer-"_s + QString::number(focus);
    const QString otherRow = u"today-task-timer-"_s + QString::number(other);
    EXPECT_EQ(tooltip(card), text("Kronometreyi başlat"));
    // The card and the task's row are two buttons for the same target, so a click on one must turn
    // both.
    screen.click(card);
    screen.pass(1s);
    EXPECT_EQ(tooltip(card), text("Kronometreyi durdur"));
    EXPECT_EQ(tooltip(focusRow), text("Kronometreyi durdur"));
    EXPECT_EQ(tooltip(otherRow), text("Kronometreyi başlat"));

    // Clicked while the focus task is still running: the timer moves to the other task, and both
    // buttons of the first return to start.
    screen.click(otherRow);
    screen.pass(1s);
    EXPECT_EQ(tooltip(card), text("Kronometreyi başlat")) << "a timer on another task";
    EXPECT_EQ(tooltip(focusRow), text("Kronometreyi başlat"));
    EXPECT_EQ(tooltip(otherRow), text("Kronometreyi durdur"));
    // Switching tasks is expected to go through silently; a message would point to a failed
    // command.
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

// A store that fails on its first load leaves its cards empty and is named under the dashboard.
TEST(TodayPage, FailedRoutinesShowTheEmptyCardAndTheErrorLine)
{
    // The override is passed at construction, so the very first load of the routines fails and
    // there is no earlier value to show.
    TodayPageHarness screen(Instant::now(), {failingRoutines()});
    screen.task("Bugünkü iş", screen.today());
    screen.start();
    EXPECT_EQ(screen.labelText(u"today-load-error"_s),
              text("Bugün verilerinin bir bölümü yüklenemedi: Bad state: Rutinler okunamadı."));
    EXPECT_TRUE(screen.shows(u"today-load-error"_s));
    // The failed card shows the same text as a day without open routines; what tells the two apart
    // is the error line.
    const auto *empty = screen.inCard<QLabel>("today-routines-section", "today-list-empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisibleTo(screen.window.get()));
    EXPECT_EQ(empty->text(), text("Bugün için tamamlanmamış rutin yok."));
    EXPECT_EQ(screen.rowKeys("today-tasks-section").size(), 1) << "the other cards are unaffected";
}

} // namespace orvel::today_page_test
