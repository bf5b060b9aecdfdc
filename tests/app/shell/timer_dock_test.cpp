/*
 * Runs the sidebar's timer dock inside a whole shell and checks its idle, full and compact forms.
 * A test starts a timer through startTask or the controller, moves the fake clocks with run, and
 * reads labels, tool tips and buttons by object name. Resizing the window switches between the
 * full and the compact dock, which have separate widgets, so they are looked up again after a
 * resize. The stop, failure and creator cases also use the timer's provider state, its database or
 * the feature switches.
 */
#include "app/shell/shell_fixture.h"
#include "app/shell/timer_dock_action.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "domain/models/creator/creator_platform.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using testing::ShellFixture;
using testing::settleWorkspace;

TEST(TimerDock, ShowsTheRunningTimerAndFollowsEachWholeSecondRedrawingOnlyItself)
{
    ShellFixture shell;
    ASSERT_TRUE(shell.find(u"timer-dock-card"_s)) << "the idle card";
    EXPECT_FALSE(shell.find(u"timer-dock-elapsed"_s));

    shell.startTask(u"Raporu bitir"_s);
    auto *title = shell.find<QLabel>(u"timer-dock-title"_s);
    auto *elapsed = shell.find<QLabel>(u"timer-dock-elapsed"_s);
    auto *kind = shell.find<QLabel>(u"timer-dock-target-label"_s);
    ASSERT_TRUE(title && elapsed && kind);
    EXPECT_EQ(title->text(), u"Raporu bitir"_s);
    EXPECT_EQ(title->toolTip(), u"Raporu bitir"_s);
    EXPECT_EQ(kind->text(), u"Görev"_s);
    EXPECT_TRUE(shell.find(u"timer-dock-actions"_s)->isVisible());

    SidebarItem *tasks = shell.entry(1);
    QStringList shown{elapsed->text()};
    for (int i = 0; i < 4; ++i) { // the ticker ticks every half second
        // The totals are 0.5, 1.0, 1.5 and 2.0 s, cut to whole seconds: 00:00, 00:01, 00:01,
        // 00:02. The first entry of the list is the text before any tick.
        shell.run(500ms);
        shown << shell.dockElapsed();
    }
    EXPECT_EQ(shown, (QStringList{u"00:00"_s, u"00:00"_s, u"00:01"_s, u"00:01"_s, u"00:02"_s}));
    // 2 s + 307 s = 309 s, which is 5 min 9 s; the 3600 s that follow put an hour in front,
    // 1:05:09.
    shell.run(307s);
    EXPECT_EQ(shell.dockElapsed(), u"05:09"_s);
    shell.run(3600s);
    EXPECT_EQ(shell.dockElapsed(), u"1:05:09"_s);
    EXPECT_EQ(shell.find<QLabel>(u"timer-dock-elapsed"_s), elapsed) << "the ticks change the text in place";
    EXPECT_EQ(shell.entry(1), tasks) << "and leave the rest of the sidebar alone";

    // Narrow enough for the compact dock, whose edit button carries title and time in its tool
    // tip. The elapsed time is kept over the switch, and the next tick must rewrite the tool tip.
    shell.resize({1100, 800});
    EXPECT_FALSE(shell.find(u"timer-dock-elapsed"_s));
    auto *edit = shell.find(u"timer-active-edit-compact"_s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->toolTip(), u"Raporu bitir · 1:05:09\nDüzenle"_s);
    shell.run(1s);
    EXPECT_EQ(edit->toolTip(), u"Raporu bitir · 1:05:10\nDüzenle"_s);
    EXPECT_EQ(shell.find(u"timer-stop-compact"_s)->toolTip(), u"Kronometreyi durdur"_s);
}

// The compact dock once showed the running time only in a tool tip: at 800 px it keeps the
// time beside its icons, whole within the sidebar, ticking with the timer.
TEST(TimerDock, TheCompactDockKeepsTheRunningTimeBesideItsIcons)
{
    ShellFixture shell({800, 700});
    shell.startTask(u"Raporu bitir"_s);
    shell.run(3909s);
    auto *elapsed = shell.find<QLabel>(u"timer-dock-elapsed-compact"_s);
    ASSERT_TRUE(elapsed);
    EXPECT_TRUE(elapsed->isVisible());
    EXPECT_EQ(elapsed->text(), u"1:05:09"_s);
    shell.run(1s);
    EXPECT_EQ(elapsed->text(), u"1:05:10"_s);
    QWidget *sidebar = shell.sidebar();
    // The label's own position is relative to its parent, so its corner is mapped to the sidebar's
    // coordinates before the two rectangles are compared.
    const QRect inSidebar(elapsed->mapTo(sidebar, QPoint(0, 0)), elapsed->size());
    EXPECT_TRUE(sidebar->rect().contains(inSidebar)) << "within the sidebar";
    EXPECT_GE(elapsed->width(), elapsed->sizeHint().width()) << "not cut";
    const QWidget *edit = shell.find(u"timer-active-edit-compact"_s);
    const QWidget *stop = shell.find(u"timer-stop-compact"_s);
    ASSERT_TRUE(edit && stop);
    EXPECT_TRUE(edit->isVisible() && stop->isVisible());
    EXPECT_TRUE(testing::saveScreenshot(*shell.window, u"timer-dock-compact-800"_s));

    shell.resize({1300, 800});
    EXPECT_FALSE(shell.find(u"timer-dock-elapsed-compact"_s)) << "the full dock has its own pill";
}

TEST(TimerDock, StopsTheTimerAndExplainsAStopThatFailed)
{
    ShellFixture shell;
    shell.startTask(u"Okuma"_s);
    shell.run(20s);
    auto *stop = shell.find<TimerDockAction>(u"timer-stop"_s);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->toolTip(), u"Kronometreyi durdur"_s);
    QTest::mouseClick(stop, Qt::LeftButton);
    settleWorkspace();
    EXPECT_FALSE(shell.timer.container.read(focusTimerProvider).isRunning());
    EXPECT_EQ(shell.timer.files.count(u"SELECT COUNT(*) FROM time_entries"_s), 1);
    EXPECT_FALSE(shell.find(u"timer-dock-elapsed"_s));
    EXPECT_TRUE(shell.find(u"timer-dock-card"_s)) << "back to the idle card";

    shell.startTask(u"Yazı"_s);
    shell.run(5s);
    // Changes the stored start behind the controller's back, so the row no longer matches the
    // timer it is running. The stop must then fail as a whole: the timer goes on and the snack bar
    // gives the reason.
    shell.timer.files.execute(u"UPDATE active_timer SET started_at = '2000-01-01T00:00:00.000Z'"_s);
    QTest::mouseClick(shell.find<TimerDockAction>(u"timer-stop"_s), Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(shell.timer.container.read(focusTimerProvider).isRunning());
    EXPECT_EQ(SnackBarOverlay::of(shell.window.get()).currentMessage(),
              u"Kronometre durdurulamadı: Kronometrenin aktif kaydı başka bir işlemde değişti; ilerleme kaydedilemedi."_s);
}

TEST(TimerDock, TheHistoryAndEditorButtonsWorkOnlyWhenTheShellWasGivenThem)
{
    {
        ShellFixture shell;
        shell.startTask(u"Okuma"_s);
        // Without actions the edit button is there but disabled; stopping needs no callback from
        // outside.
        EXPECT_FALSE(shell.find(u"timer-active-edit"_s)->isEnabled());
        EXPECT_TRUE(shell.find(u"timer-stop"_s)->isEnabled());
    }

    QStringList opened;
    const auto record = [&](const QString &what) {
        // Each callback notes its own name and whether the dock was the widget handed to it:
        // history from the dock reads history@dock, and another context or none ends in @?.
        return [&opened, what](QWidget *context) {
            opened << what + (context && context->objectName() == u"timer-dock"_s ? u"@dock"_s : u"@?"_s);
        };
    };
    ShellFixture shell({1280, 800}, {WorkspaceSection::tasks}, {.openHistory = record(u"history"_s), .editRunning = record(u"editor"_s)});
    auto *card = shell.find(u"timer-dock-card"_s);
    ASSERT_TRUE(card);
    // Near the card's corner, to hit the card itself and not a button on it. The idle card opens
    // the history; the same click on a running timer's card opens the editor.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
    auto *history = card->findChild<TimerDockAction *>();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->toolTip(), u"Kronometre kayıtları"_s);
    QTest::mouseClick(history, Qt::LeftButton);

    shell.startTask(u"Okuma"_s);
    QTest::mouseClick(shell.find(u"timer-dock-card"_s), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(shell.find(u"timer-active-edit"_s), Qt::LeftButton);
    shell.resize({1100, 800});
    QTest::mouseClick(shell.find(u"timer-active-edit-compact"_s), Qt::LeftButton);
    // In order: the idle card, its history button, the running card, its edit button and the
    // compact edit button.
    EXPECT_EQ(opened, (QStringList{u"history@dock"_s, u"history@dock"_s, u"editor@dock"_s, u"editor@dock"_s,
                                   u"editor@dock"_s}));
}

TEST(TimerDock, ACreatorTimerIsNotShownWhileTheCreatorFeatureIsOff)
{
    ShellFixture shell;
    const qint64 platform = shell.timer.files.database().exclusive([](SqlConnection &db) {
        return db.insert(u"creator_platforms"_s,
                         {{u"name"_s, u"YouTube"_s}, {u"priority"_s, 1}, {u"created_at"_s, u"2026-03-16T08:00:00.000Z"_s}});
    });
    shell.timer.container.controller(focusTimerProvider)
        ->startCreatorPlatform(CreatorPlatform(CreatorPlatformFields{.id = platform, .name = u"YouTube"_s}));
    QCoreApplication::processEvents();
    auto *dock = shell.find(u"timer-dock"_s);
    ASSERT_TRUE(dock);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(shell.find<QLabel>(u"timer-dock-target-label"_s)->text(), u"Platform"_s);

    // Set directly, as this test has no feed from the stored switch. Hiding the dock leaves the
    // timer itself running, which is why the stop below is needed to bring the idle dock back.
    shell.features.set({.creator = false, .collaboration = false});
    settleWorkspace();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(shell.find(u"timer-dock-elapsed"_s));
    shell.run(1s);
    EXPECT_FALSE(dock->isVisible()) << "a tick does not bring it back";

    shell.timer.container.controller(focusTimerProvider)->stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dock->isVisible()) << "no timer: the idle dock";
    shell.startTask(u"Okuma"_s);
    EXPECT_TRUE(dock->isVisible()) << "a task timer shows with the creator off";
    EXPECT_EQ(shell.dockElapsed(), u"00:00"_s);
}

} // namespace
} // namespace orvel
