/*
 * Drives a whole workspace window by mouse, keyboard, menus and the accessibility interface, then
 * checks what is visible, what has the focus and what the controller holds. Each test builds its
 * own WorkspaceFixture, finds widgets by object name and acts on them or directly on the
 * controller. Parts of the view follow a change only on a later turn of the event loop, so
 * settleWorkspace() usually stands between an action and its checks. Tab ids count up from 1 in
 * order of creation, so the ids in names and expected lists depend on the order in which a test
 * opens its tabs.
 */
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_pane_divider.h"
#include "ui/workspace/workspace_view_fixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDialog>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

using testing::chooseMenuEntry;
using testing::menuEntries;
using testing::TestSectionPage;
using testing::WorkspaceFixture;
using testing::settleWorkspace;

// A picture once the tabs' highlight has come to rest.
bool screenshot(WorkspaceFixture &workspace, const QString &name)
{
    // qWait keeps the event loop running, so the animation advances during these 160 ms; a plain
    // sleep would hold it at its first frame.
    QTest::qWait(160);
    return testing::saveScreenshot(*workspace.window, name);
}

// The visible buttons of a pane's strip, left to right.
std::vector<int> stripOrder(const WorkspaceFixture &workspace, int pane)
{
    // Holds the x position first and the tab id second, so sorting orders by position on screen
    // and not by the controller's list. Tab 3 at x = 40 and tab 1 at x = 200 give {3, 1}.
    std::vector<std::pair<int, int>> placed;
    for (const auto &tab : workspace.controller.tabs()) {
        auto *button = workspace.tabButton(tab->id());
        // tabs() also lists retained tabs, which have no button, and tabs of the other pane, whose
        // buttons lie outside this one.
        if (button && button->isVisible() && workspace.pane(pane)->isAncestorOf(button))
            placed.emplace_back(button->mapTo(workspace.window.get(), QPoint()).x(), tab->id());
    }
    std::ranges::sort(placed);
    std::vector<int> ids;
    for (const auto &[x, id] : placed)
        ids.push_back(id);
    return ids;
}

TEST(DesktopWorkspaceView, AFreshStartShowsTheTasksTabAloneInOnePane)
{
    WorkspaceFixture workspace;
    auto *tab = workspace.tabButton(1);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(tab->toolTip(), u"Görevler"_s);
    EXPECT_TRUE(workspace.shown(u"workspace-tab-drag-1"_s));
    EXPECT_TRUE(tab->box()->isActive());
    EXPECT_EQ(stripOrder(workspace, 0), std::vector<int>{1});
    // find() also returns hidden widgets, so this says that no second tab button exists at all,
    // while shown() asks for a visible one.
    EXPECT_FALSE(workspace.find(u"workspace-tab-2"_s));
    EXPECT_FALSE(workspace.pane(1)->isVisible());
    EXPECT_FALSE(workspace.shown(u"workspace-pane-divider"_s));
    ASSERT_TRUE(workspace.pageOf(1));
    EXPECT_TRUE(workspace.pageOf(1)->isVisible());
    // Unsplit, pane 0 carries the window's controls.
    auto *split = workspace.shown<QToolButton>(u"workspace-split-toggle"_s);
    ASSERT_TRUE(split);
    EXPECT_TRUE(workspace.pane(0)->isAncestorOf(split));
    EXPECT_EQ(split->toolTip(), u"İki bölmeli çalışma"_s);
    EXPECT_FALSE(workspace.shown(u"workspace-toggle-pane"_s)); // only in the narrow layout
    // The right group ends at the strip's end, without the room of the hidden toggle.
    settleWorkspace();
    const QWidget *strip = workspace.find(u"workspace-tab-strip-0"_s);
    // The space to the right of the split button: strip width, less the button's left edge within
    // the strip, less its own width. In a 1000 px strip a 32 px button at x = 960 leaves 8; room
    // kept for the hidden toggle would make it more.
    EXPECT_EQ(strip->width() - split->mapTo(strip, QPoint()).x() - split->width(), 8);
    // The window's first focus goes to the active tab, so the shortcuts work at once.
    EXPECT_TRUE(workspace.find(u"workspace-tab-content-1"_s)->isAncestorOf(QApplication::focusWidget()) ||
                workspace.find(u"workspace-tab-content-1"_s) == QApplication::focusWidget());
}

TEST(DesktopWorkspaceView, TheAddMenuOpensATabBesideAndTheSidebarNavigationSwapsInPlaceKeepingState)
{
    WorkspaceFixture workspace;
    auto *add = workspace.shown<QToolButton>(u"workspace-section-picker-0"_s);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->toolTip(), u"Bölüm aç"_s);
    ASSERT_TRUE(chooseMenuEntry(add, u"Rutinler"_s));
    EXPECT_EQ(stripOrder(workspace, 0), (std::vector<int>{1, 2}));
    EXPECT_TRUE(workspace.tabButton(2)->box()->isActive());
    EXPECT_FALSE(workspace.tabButton(1)->box()->isActive());
    ASSERT_TRUE(workspace.pageOf(2));
    EXPECT_TRUE(workspace.pageOf(2)->isVisible());
    EXPECT_FALSE(workspace.pageOf(1)->isVisible());

    // The tasks tab is typed into; a sidebar navigation puts "Bugün" in its place.
    QTest::mouseClick(workspace.tabButton(1)->box(), Qt::LeftButton);
    // The pointer is kept so that the later comparisons prove that the same page object survived,
    // not that an equal one was built again.
    TestSectionPage *tasks = workspace.pageOf(1);
    tasks->field->setText(u"rapor"_s);
    workspace.controller.navigateSection(S::today, 0);
    settleWorkspace();
    // Today had no tab yet, so it gets the new id 3, and it takes the slot of tab 1 instead of
    // going to the end.
    EXPECT_EQ(stripOrder(workspace, 0), (std::vector<int>{3, 2}));
    EXPECT_FALSE(workspace.find(u"workspace-tab-1"_s));
    EXPECT_EQ(workspace.pageOf(1), tasks); // retained: still built, with its text
    EXPECT_FALSE(tasks->isVisible());

    // Returning brings back tab 1 itself, in the same slot, as it was left.
    workspace.controller.navigateSection(S::tasks, 0);
    settleWorkspace();
    EXPECT_EQ(stripOrder(workspace, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(workspace.pageOf(1), tasks);
    EXPECT_TRUE(tasks->isVisible());
    EXPECT_EQ(tasks->field->text(), u"rapor"_s);
    EXPECT_TRUE(workspace.tabButton(1)->box()->isActive());
}

// The timer history that the dock opens over the active tab once stayed under "Görevler" when
// the add menu chose that section again: the menu, like the sidebar, names a section and shows
// that section's own page, whether its tab is the one shown or another.
TEST(DesktopWorkspaceView, TheAddMenuShowsTheChosenSectionsOwnPageAndNotADetailPushedOverIt)
{
    WorkspaceFixture workspace({1000, 700}, {S::tasks, S::routines});
    auto *add = workspace.shown<QToolButton>(u"workspace-section-picker-0"_s);
    ASSERT_TRUE(add);
    // The first pass chooses the section whose tab is already active, where selecting the tab
    // alone would change nothing. The second leaves the detail open in a tab that is no longer
    // shown and then returns to it.
    for (const bool fromAnotherTab : {false, true}) {
        SCOPED_TRACE(fromAnotherTab ? "from the routines tab" : "from the tasks tab itself");
        QTest::mouseClick(workspace.tabButton(1)->box(), Qt::LeftButton);
        QTest::mouseClick(workspace.pageOf(1)->openDetail, Qt::LeftButton);
        settleWorkspace();
        ASSERT_TRUE(workspace.shown(u"test-detail-1"_s));
        if (fromAnotherTab) {
            ASSERT_TRUE(chooseMenuEntry(add, u"Rutinler"_s));
            settleWorkspace();
        }
        ASSERT_TRUE(chooseMenuEntry(add, u"Görevler"_s));
        settleWorkspace();
        // find() rather than shown(): the detail has to be gone, not merely hidden behind the
        // section's page.
        EXPECT_FALSE(workspace.find(u"test-detail-1"_s));
        ASSERT_TRUE(workspace.pageOf(1));
        EXPECT_TRUE(workspace.pageOf(1)->isVisible());
        EXPECT_EQ(workspace.controller.activeTab(0)->id(), 1);
        EXPECT_EQ(workspace.tabButton(1)->toolTip(), u"Görevler"_s);
    }
    // Each pass opened one detail, so a count of 2 shows that closing it through the menu also
    // tells its opener.
    EXPECT_EQ(*workspace.pageOf(1)->detailsFinished, 2);
}

TEST(DesktopWorkspaceView, LaysThePanesSideBySideFrom720PixelsAndShowsOnlyTheFocusedOneBelow)
{
    struct WidthCase {
        int width;
        bool bothPanes;
    };
    // 720 and 719 stand on the two sides of the limit; 1400 and 480 lie well away from it.
    for (const WidthCase c : {WidthCase{720, true}, WidthCase{719, false}, WidthCase{1400, true}, WidthCase{480, false}}) {
        SCOPED_TRACE(c.width);
        WorkspaceFixture workspace({c.width, 700});
        workspace.controller.openSection(S::routines, 1, 0); // "Rutinler" in pane 1, which takes the focus
        settleWorkspace();
        // The limit applies to the view's width, so a window that did not take the requested size
        // would test another case than the one named.
        ASSERT_EQ(workspace.view->width(), c.width);
        EXPECT_TRUE(workspace.pane(1)->isVisible());
        EXPECT_EQ(workspace.pane(0)->isVisible(), c.bothPanes);
        EXPECT_EQ(bool(workspace.shown(u"workspace-pane-divider"_s)), c.bothPanes);
        // Looked up with find(), because the toggle exists in the wide layout too, only hidden.
        auto *toggle = workspace.find<QToolButton>(u"workspace-toggle-pane"_s);
        EXPECT_EQ(toggle->isVisible(), !c.bothPanes);
        // The controls ride on pane 1 when split wide, on the shown pane when narrow.
        EXPECT_TRUE(workspace.pane(1)->isAncestorOf(workspace.find(u"workspace-split-toggle"_s)));
        if (c.bothPanes)
            continue;
        // Narrow: the toggle shows the other pane; the hidden one keeps its state.
        TestSectionPage *routines = workspace.pageOf(2);
        routines->field->setText(u"koşu"_s);
        EXPECT_TRUE(toggle->isEnabled());
        EXPECT_EQ(toggle->toolTip(), u"Diğer bölmeyi göster"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        settleWorkspace();
        EXPECT_TRUE(workspace.pane(0)->isVisible());
        EXPECT_FALSE(workspace.pane(1)->isVisible());
        EXPECT_TRUE(workspace.pane(0)->isAncestorOf(workspace.find(u"workspace-split-toggle"_s)));
        // Hiding a pane must not rebuild its page; the typed text would be lost with the old page
        // object.
        EXPECT_EQ(workspace.pageOf(2), routines);
        EXPECT_EQ(routines->field->text(), u"koşu"_s);
    }
}

TEST(DesktopWorkspaceView, TheSplitToggleSplitsAndMergesAndAnEmptySecondPaneInvitesASection)
{
    WorkspaceFixture workspace({1000, 700}, {S::tasks, S::routines, S::today});
    auto *split = workspace.shown<QToolButton>(u"workspace-split-toggle"_s);
    // Splitting moves no tab: with only tab 1 open, pane 1 starts out empty and shows its
    // invitation.
    QTest::mouseClick(split, Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(workspace.layout().isSplit());
    EXPECT_TRUE(workspace.pane(1)->isVisible());
    EXPECT_EQ(split->toolTip(), u"Bölmeleri birleştir"_s);
    auto *text = workspace.pane(1)->findChild<QLabel *>(u"workspace-empty-pane-text"_s);
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_EQ(text->text(), u"İkinci bölme hazır. Bir bölüm seçerek başlayın."_s);
    EXPECT_FALSE(workspace.shown(u"workspace-empty-pane-narrow-hint"_s));

    // "Yeni bölüm seç" offers the sections with a page, by title, and opens the choice here.
    QTest::mouseClick(workspace.find<QPushButton>(u"workspace-empty-pane-pick-1"_s), Qt::LeftButton);
    // The click has already returned here, so the dialog must open without blocking. One that ran
    // its own event loop inside the click would keep the test from reaching this line.
    auto *picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), u"Bölüm seç"_s);
    QStringList options;
    for (auto *option : picker->findChildren<QPushButton *>())
        options << option->text();
    EXPECT_EQ(options, (QStringList{u"Görevler"_s, u"Rutinler"_s, u"Bugün"_s}));
    QTest::mouseClick(picker->findChild<QPushButton *>(u"workspace-section-option-3"_s), Qt::LeftButton);
    settleWorkspace();
    // The chosen section opens in the pane whose button was pressed, with the next free id, 2.
    EXPECT_EQ(workspace.tabIdsIn(1), std::vector<int>{2});
    EXPECT_EQ(workspace.controller.tabs()[1]->section(), S::today);
    EXPECT_FALSE(text->isVisible());

    QTest::mouseClick(split, Qt::LeftButton);
    settleWorkspace();
    EXPECT_FALSE(workspace.layout().isSplit());
    // Merging closes nothing: the tab of pane 1 joins pane 0 after the tabs already there.
    EXPECT_EQ(workspace.tabIdsIn(0), (std::vector<int>{1, 2}));
    EXPECT_FALSE(workspace.pane(1)->isVisible());
}

TEST(DesktopWorkspaceView, TheDividerResetsToHalfOnADoubleClickAndADragStopsAtTheBound)
{
    // 1012 px leaves 1000 px for the two panes beside the 12 px divider, so ratios turn into whole
    // pixel widths.
    WorkspaceFixture workspace({1012, 700});
    workspace.controller.openSection(S::routines, 1, 0);
    workspace.controller.setRatio(0, 0.7);
    settleWorkspace();
    auto *divider = workspace.shown<WorkspacePaneDivider>(u"workspace-pane-divider"_s);
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->width(), 12);
    EXPECT_EQ(divider->toolTip(), u"Bölmeleri yeniden boyutlandır (çift tıklayın: %50)"_s);
    EXPECT_EQ(divider->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(workspace.pane(0)->width(), 700); // (1012 − 12) × 0.7

    QTest::mouseDClick(divider, Qt::LeftButton);
    settleWorkspace();
    EXPECT_DOUBLE_EQ(workspace.layout().ratio(), 0.5);
    EXPECT_EQ(workspace.pane(0)->width(), workspace.pane(1)->width());

    // 100 px to the right over a 1012 px row, then far beyond the left edge.
    const QPoint start = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, start);
    // The ratio moves by the distance from the press point over the whole row, divider included:
    // 101 / 1012 is about 0.0998, which takes 0.5 to about 0.5998.
    QTest::mouseMove(divider, start + QPoint(101, 0));
    EXPECT_NEAR(workspace.layout().ratio(), 0.5 + 101.0 / 1012, 1e-9);
    // Counted from the press, this would give 0.5 − 900 / 1012, about −0.39, so the lower bound of
    // 0.2 has to hold it.
    QTest::mouseMove(divider, start - QPoint(900, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, start - QPoint(900, 0));
    settleWorkspace();
    EXPECT_DOUBLE_EQ(workspace.layout().ratio(), 0.2);
    // 1000 px for both panes × 0.2.
    EXPECT_EQ(workspace.pane(0)->width(), 200);

    // The slider that assistive technology sees.
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(divider);
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), u"Bölme ayırıcısı"_s);
    EXPECT_EQ(slider->text(QAccessible::Value), u"20%"_s);
    ASSERT_TRUE(slider->actionInterface());
    slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // One step is 0.05, or five points of the percentage that is read out.
    EXPECT_DOUBLE_EQ(workspace.layout().ratio(), 0.25);
    EXPECT_EQ(slider->text(QAccessible::Value), u"25%"_s);
    // The first decrease goes from 0.25 back to 0.2; the second would reach 0.15 and is stopped at
    // the same bound as a drag.
    slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(workspace.layout().ratio(), 0.2);
    ASSERT_TRUE(slider->valueInterface());
    // The value interface speaks in whole percent, so the bounds 0.2 and 0.8 appear as 20 and 80.
    EXPECT_EQ(slider->valueInterface()->minimumValue().toInt(), 20);
    EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 80);
}

// Drags tab 2 from the strip of a one-pane window with tabs 1 and 2 to a point of the view.
struct TabDragCase {
    const char *name;
    QPoint releaseAt;                   // in the view
    // An empty value expects neither of the two previews.
    std::optional<QString> preview;     // what shows just before the release
    // Escape is pressed over the zone, and then the mouse moves there again with the button still
    // down: a cancelled drag must not start anew.
    bool escapeFirst;
    // Tab ids in order. An empty pane1 means that the drop placed nothing there.
    std::vector<int> pane0, pane1;      // afterwards
};

TEST(DesktopWorkspaceView, ATabDroppedOnAnEdgeZoneSplitsAndAnywhereElseOrAfterEscapeChangesNothing)
{
    // A 1000 px wide view: the edge zones are 132 px (0.18 × 1000 = 180, clamped).
    const TabDragCase cases[] = {
        {"left edge zone", {60, 300}, u"workspace-drag-preview-left"_s, false, {2}, {1}},
        {"last pixel of the left zone", {132, 300}, u"workspace-drag-preview-left"_s, false, {2}, {1}},
        {"right edge zone", {940, 300}, u"workspace-drag-preview-right"_s, false, {1}, {2}},
        {"just inside the middle", {133, 300}, std::nullopt, false, {1, 2}, {}},
        {"middle", {500, 300}, std::nullopt, false, {1, 2}, {}},
        {"left zone after Escape", {60, 300}, std::nullopt, true, {1, 2}, {}},
    };
    // A drop on the left gives the dragged tab pane 0 and sends the other one to pane 1, hence {2}
    // and {1}; on the right tab 1 stays where it is. A fresh window for each case keeps one drop
    // from changing the start of the next.
    for (const TabDragCase &c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture workspace({1000, 700});
        workspace.controller.openSection(S::routines, 0, 0);
        settleWorkspace();
        TestSectionPage *routines = workspace.pageOf(2);
        // The focus starts in a field of the dragged tab, so the checks below can tell whether the
        // drag gave it back.
        routines->field->setFocus();
        settleWorkspace();
        ASSERT_EQ(QApplication::focusWidget(), routines->field);

        WorkspaceTabBox *box = workspace.tabButton(2)->box();
        const QPoint from = box->rect().center();
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        QTest::mouseMove(box, from + QPoint(0, 30)); // past the drag distance, still in the middle
        EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-left"_s));
        // During the drag the focus sits in a widget of the workspace's own, which is how Escape
        // reaches the drag and not the text field.
        EXPECT_EQ(QApplication::focusWidget(), workspace.find(u"desktop-workspace-drag-focus"_s));
        if (c.escapeFirst) {
            // QTest takes positions relative to the widget that gets the event. The box goes on
            // receiving the moves after the press, so the point in the view is converted to the
            // box's coordinates.
            QTest::mouseMove(box, box->mapFrom(workspace.view, c.releaseAt));
            EXPECT_TRUE(workspace.shown(u"workspace-drag-preview-left"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-left"_s));
            settleWorkspace(); // the focus comes back after the next turn
            EXPECT_EQ(QApplication::focusWidget(), routines->field);
        }
        QTest::mouseMove(box, box->mapFrom(workspace.view, c.releaseAt));
        // Comparing an empty optional with a name gives false, so the cases without a preview
        // expect both to be hidden.
        for (const QString &name : {u"workspace-drag-preview-left"_s, u"workspace-drag-preview-right"_s})
            EXPECT_EQ(bool(workspace.shown(name)), c.preview == name) << name.toStdString();
        QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFrom(workspace.view, c.releaseAt));
        settleWorkspace();
        EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-left"_s));
        EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-right"_s));
        EXPECT_EQ(workspace.tabIdsIn(0), c.pane0);
        EXPECT_EQ(workspace.tabIdsIn(1), c.pane1);
        // The focus returns to the same field whether the tab moved, stayed or the drag was
        // cancelled.
        EXPECT_EQ(QApplication::focusWidget(), routines->field);
        EXPECT_EQ(workspace.pageOf(2), routines); // moved with its state
    }
}

TEST(DesktopWorkspaceView, AReleaseOutsideTheWindowOrADragWithoutThePrimaryButtonPlacesNothing)
{
    WorkspaceFixture workspace({1000, 700});
    workspace.controller.openSection(S::routines, 0, 0);
    settleWorkspace();
    WorkspaceTabBox *box = workspace.tabButton(2)->box();
    const QPoint from = box->rect().center();
    // Through the left edge zone and out of the window on the left.
    QTest::mousePress(box, Qt::LeftButton, {}, from);
    QTest::mouseMove(box, box->mapFrom(workspace.view, QPoint(60, 300)));
    EXPECT_TRUE(workspace.shown(u"workspace-drag-preview-left"_s));
    // x = −40 is also left of the zone's last pixel at 132, so being near the edge is not enough:
    // the point must lie within the view too.
    QTest::mouseMove(box, box->mapFrom(workspace.view, QPoint(-40, 300)));
    EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-left"_s));
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFrom(workspace.view, QPoint(-40, 300)));
    settleWorkspace();
    EXPECT_EQ(workspace.tabIdsIn(0), (std::vector<int>{1, 2}));

    // The same path with the right button must neither show a preview nor place the tab.
    QTest::mousePress(box, Qt::RightButton, {}, from);
    QTest::mouseMove(box, box->mapFrom(workspace.view, QPoint(60, 300)));
    EXPECT_FALSE(workspace.shown(u"workspace-drag-preview-left"_s));
    QTest::mouseRelease(box, Qt::RightButton, {}, box->mapFrom(workspace.view, QPoint(60, 300)));
    settleWorkspace();
    EXPECT_EQ(workspace.tabIdsIn(0), (std::vector<int>{1, 2}));
}

TEST(DesktopWorkspaceView, KeyboardShortcutsActOnThePaneThatHoldsTheKeyboardFocus)
{
    // At 1200 px both panes stay visible after the split, so the keyboard focus can move between
    // them.
    WorkspaceFixture workspace({1200, 700});
    workspace.controller.openSection(S::routines, 0, 0);
    workspace.controller.openSection(S::today, 0, 0);
    workspace.controller.openSection(S::focus, 1, 0); // pane 1 holds one tab, 4, and has the focus
    settleWorkspace();
    const auto active = [&](int pane) { return workspace.controller.activeTab(0, pane)->id(); };
    // A key that no widget accepts travels up the parents to the window, which counts it. An
    // unchanged count therefore means that the workspace took the key.
    const auto press = [&](QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        const int before = workspace.window->unhandledKeys;
        QTest::keyClick(target, key, modifiers);
        settleWorkspace();
        return workspace.window->unhandledKeys == before; // handled inside the workspace
    };
    const auto focusInTab = [&](int tabId) {
        return workspace.find(u"workspace-tab-content-"_s + QString::number(tabId))->isAncestorOf(QApplication::focusWidget());
    };

    // The keyboard focus in tab 3 makes pane 0 the focused pane; Ctrl+Tab goes round its tabs
    // and the focus follows the selected tab.
    workspace.pageOf(3)->field->setFocus();
    // Moving the keyboard focus has not yet changed the recorded pane. The shortcut must go by
    // where the keyboard focus is; going by this record it would act on pane 1.
    ASSERT_EQ(workspace.layout().focusedPane(), 1);
    EXPECT_TRUE(press(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(workspace.layout().focusedPane(), 0);
    EXPECT_EQ(active(0), 1); // from the last tab to the first
    EXPECT_TRUE(focusInTab(1));
    EXPECT_TRUE(press(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(active(0), 3);
    EXPECT_TRUE(focusInTab(3));
    EXPECT_EQ(QApplication::focusWidget(), workspace.pageOf(3)->field); // where it was in that tab
    // Qt can report Shift+Tab as Key_Backtab as well as Key_Tab with Shift, so both forms must
    // step backwards: here from tab 3 to tab 2.
    EXPECT_TRUE(press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(active(0), 2);

    // A held key's repeats are left to others.
    const int unhandled = workspace.window->unhandledKeys;
    // The last argument marks the event as an auto-repeat. It is sent by hand because keyClick
    // produces a fresh press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    EXPECT_EQ(workspace.window->unhandledKeys, unhandled + 1);
    EXPECT_EQ(active(0), 2);

    // In pane 1's single tab Ctrl+Tab is handled and changes nothing.
    workspace.pageOf(4)->field->setFocus();
    EXPECT_TRUE(press(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(workspace.layout().focusedPane(), 1);
    EXPECT_EQ(active(1), 4);

    QWidget *field = QApplication::focusWidget();
    // Ctrl+Shift+N is taken by the workspace but opens nothing, as the count of four tabs below
    // shows. Ctrl+N and Ctrl+F are passed on to the window.
    EXPECT_TRUE(press(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(press(field, Qt::Key_N, Qt::ControlModifier));
    EXPECT_FALSE(press(field, Qt::Key_F, Qt::ControlModifier));
    EXPECT_EQ(workspace.controller.tabs().size(), 4u);

    // Ctrl+W closes the active tab of the focused pane, with or without Shift.
    EXPECT_TRUE(press(field, Qt::Key_W, Qt::ControlModifier));
    EXPECT_EQ(workspace.tabIdsIn(1), std::vector<int>{});
    EXPECT_FALSE(workspace.find(u"workspace-tab-content-4"_s));
    // Closing tab 4 left pane 1 empty. Focusing a field in pane 0 makes the next Ctrl+W apply
    // there, to tab 2.
    workspace.pageOf(2)->field->setFocus();
    EXPECT_TRUE(press(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(workspace.tabIdsIn(0), (std::vector<int>{1, 3}));
    EXPECT_FALSE(workspace.find(u"workspace-tab-content-2"_s));
}

TEST(DesktopWorkspaceView, CtrlWOnAnEmptyPaneIsHandledAndClosesNothing)
{
    WorkspaceFixture workspace({1200, 700});
    // Splitting with a single tab leaves pane 1 empty, and focusPane then makes it the pane that
    // shortcuts act on.
    workspace.controller.setSplit(0);
    workspace.controller.focusPane(0, 1);
    settleWorkspace();
    ASSERT_EQ(workspace.layout().focusedPane(), 1);
    auto *pick = workspace.find<QPushButton>(u"workspace-empty-pane-pick-1"_s); // the empty pane's own button
    pick->setFocus();
    const int before = workspace.window->unhandledKeys;
    QTest::keyClick(pick, Qt::Key_W, Qt::ControlModifier);
    settleWorkspace();
    // The key counts as handled even with nothing to close, so it does not travel on to the
    // window.
    EXPECT_EQ(workspace.window->unhandledKeys, before);
    // Tab 1 in the other pane must not be closed in place of the missing one.
    EXPECT_EQ(workspace.controller.tabs().size(), 1u);
}

TEST(DesktopWorkspaceView, TheTabMenuMovesToTheOtherPaneClosesAndNeverOpensANewWindow)
{
    // Declared before the fixture, because the close question below writes to it by reference and
    // the fixture is destroyed first.
    std::vector<int> asked;
    WorkspaceFixture workspace({1200, 700}, {S::tasks, S::routines, S::today}, {},
                               [&](const std::shared_ptr<WorkspaceTab> &tab, auto answer) {
                                   asked.push_back(tab->id());
                                   answer(true);
                               });
    workspace.controller.openSection(S::routines, 0, 0);
    settleWorkspace();
    auto *menuButton = workspace.find<QToolButton>(u"workspace-tab-menu-2"_s);
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->toolTip(), u"Sekme işlemleri"_s);
    EXPECT_EQ(menuEntries(menuButton), (QStringList{u"Diğer bölmeye taşı"_s, u"Yeni pencerede aç"_s, u"Sekmeyi kapat"_s}));
    for (const QAction *action : menuButton->menu()->actions()) {
        if (action->text() == u"Yeni pencerede aç"_s) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    // The entry is listed but disabled, so choosing it fails and no window opens.
    EXPECT_FALSE(chooseMenuEntry(menuButton, u"Yeni pencerede aç"_s));

    // The window was not split before, so the move also has to bring up pane 1.
    ASSERT_TRUE(chooseMenuEntry(menuButton, u"Diğer bölmeye taşı"_s));
    settleWorkspace();
    EXPECT_EQ(workspace.tabIdsIn(1), std::vector<int>{2});
    EXPECT_TRUE(workspace.pane(1)->isAncestorOf(workspace.tabButton(2)));
    EXPECT_TRUE(workspace.pane(1)->isAncestorOf(workspace.pageOf(2)));

    // Looked up again by name, since the tab now belongs to the strip of the other pane.
    ASSERT_TRUE(chooseMenuEntry(workspace.find<QToolButton>(u"workspace-tab-menu-2"_s), u"Sekmeyi kapat"_s));
    settleWorkspace();
    // Only the close asks, and it asks once; moving the tab between panes raised no question.
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_EQ(workspace.controller.tabs().size(), 1u);
    EXPECT_FALSE(workspace.find(u"workspace-tab-2"_s));
}

TEST(DesktopWorkspaceView, ASecondCloseWhileTheFirstIsPendingIsIgnoredAndARefusalKeepsTheTab)
{
    // Keeps the answers instead of giving them, which leaves a close question open for as long as
    // the test needs.
    std::vector<std::function<void(bool)>> pending;
    WorkspaceFixture workspace({1200, 700}, {S::tasks, S::routines}, {},
                               [&](const std::shared_ptr<WorkspaceTab> &, auto answer) { pending.push_back(answer); });
    QTest::keyClick(workspace.view, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(workspace.view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(pending.size(), 1u);
    // A refusal keeps the tab and also ends the pending state; otherwise the next Ctrl+W would be
    // ignored as well.
    pending[0](false);
    EXPECT_EQ(workspace.controller.tabs().size(), 1u);
    QTest::keyClick(workspace.view, Qt::Key_W, Qt::ControlModifier); // asked again after the answer
    ASSERT_EQ(pending.size(), 2u);
    pending[1](true);
    pending[1](true); // a second answer does nothing
    settleWorkspace();
    // The last tab may be closed too. Pane 0 then shows a text of its own, not the one that
    // invites a choice for the second pane.
    EXPECT_TRUE(workspace.controller.tabs().empty());
    auto *text = workspace.pane(0)->findChild<QLabel *>(u"workspace-empty-pane-text"_s);
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_EQ(text->text(), u"Bu bölmede açık sekme yok."_s);
}

TEST(DesktopWorkspaceView, BackClosesDetailPagesFirstThenWalksTheTabHistoryOnlyInOnePane)
{
    WorkspaceFixture workspace({1200, 700}, {S::tasks, S::routines, S::today});
    auto *back = workspace.find<QToolButton>(u"workspace-back-0"_s);
    auto *forward = workspace.find<QToolButton>(u"workspace-forward-0"_s);
    EXPECT_EQ(back->toolTip(), u"Geri"_s);
    EXPECT_EQ(forward->toolTip(), u"İleri"_s);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    workspace.controller.openSection(S::routines, 0, 0);
    settleWorkspace();
    // Opening routines added a step to the history, from tab 1 to tab 2, so Back has somewhere to
    // go.
    EXPECT_TRUE(back->isEnabled());

    // A detail page in tab 2: Back closes it, then goes to tab 1, and Forward returns.
    QTest::mouseClick(workspace.pageOf(2)->openDetail, Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(workspace.shown(u"test-detail-2"_s));
    EXPECT_FALSE(workspace.pageOf(2)->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    settleWorkspace();
    EXPECT_FALSE(workspace.find(u"test-detail-2"_s));
    EXPECT_TRUE(workspace.pageOf(2)->isVisible());
    EXPECT_EQ(*workspace.pageOf(2)->detailsFinished, 1);
    // The first Back was used up by the detail page, so the active tab has not changed.
    EXPECT_EQ(workspace.controller.activeTab(0)->id(), 2);
    QTest::mouseClick(back, Qt::LeftButton);
    settleWorkspace();
    EXPECT_EQ(workspace.controller.activeTab(0)->id(), 1);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    settleWorkspace();
    EXPECT_EQ(workspace.controller.activeTab(0)->id(), 2);

    // Split: no forward anywhere; Back only while the pane's tab has a detail page open.
    workspace.controller.openSection(S::today, 1, 0);
    settleWorkspace();
    auto *back1 = workspace.find<QToolButton>(u"workspace-back-1"_s);
    // Tabs 1 and 2 still have the history that Back and Forward walked a moment ago, so it is the
    // split that turns these buttons off.
    for (const char *name : {"workspace-forward-0", "workspace-forward-1", "workspace-back-0", "workspace-back-1"})
        EXPECT_FALSE(workspace.find<QToolButton>(QString::fromLatin1(name))->isEnabled()) << name;
    QTest::mouseClick(workspace.pageOf(3)->openDetail, Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(back1->isEnabled());
    // A detail in pane 1 enables that pane's button alone; pane 0 has none open.
    EXPECT_FALSE(back->isEnabled());
    QTest::mouseClick(back1, Qt::LeftButton);
    settleWorkspace();
    EXPECT_FALSE(workspace.find(u"test-detail-3"_s));
    EXPECT_FALSE(back1->isEnabled());
    EXPECT_EQ(workspace.controller.activeTab(0, 1)->id(), 3);
}

TEST(DesktopWorkspaceView, MenusOfferOnlyTheSectionsWithAPageAndTheirSwitchesOn)
{
    struct GateCase {
        WorkspaceFeatures features;
        QStringList offered;
    };
    // The fixture gives all five sections a page in each case, so only the switches differ:
    // creator adds inventory and content production, and collaboration on top of it adds
    // collaborations.
    const GateCase cases[] = {
        {{}, {u"Görevler"_s, u"Bugün"_s}},
        {{.creator = true}, {u"Görevler"_s, u"Bugün"_s, u"Envanter"_s, u"İçerik Üretimi"_s}},
        {{.creator = true, .collaboration = true},
         {u"Görevler"_s, u"Bugün"_s, u"Envanter"_s, u"İçerik Üretimi"_s, u"İş Birlikleri"_s}},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.offered.join(u',').toStdString());
        WorkspaceFixture workspace({1000, 700},
                                   {S::tasks, S::today, S::inventory, S::contentProduction, S::collaborations},
                                   c.features);
        EXPECT_EQ(menuEntries(workspace.find<QToolButton>(u"workspace-section-picker-0"_s)), c.offered);
    }
}

// The menu lists the sections by number, not in the sidebar's groups (which put "Odak" before
// "Takvim" and "Bütçe" and "Ayarlar" at the foot).
TEST(DesktopWorkspaceView, TheAddMenuListsEverySectionInNumberOrder)
{
    // The default fixture has to provide a page for each section and turn the switches on, as the
    // expected list includes the sections that depend on them.
    WorkspaceFixture workspace;
    EXPECT_EQ(menuEntries(workspace.find<QToolButton>(u"workspace-section-picker-0"_s)),
              (QStringList{u"Kategoriler"_s, u"Görevler"_s, u"Rutinler"_s, u"Bugün"_s, u"Takvim"_s, u"Envanter"_s,
                           u"İçerik Üretimi"_s, u"Bütçe"_s, u"Ayarlar"_s, u"Odak"_s, u"İş Birlikleri"_s, u"Notlar"_s}));
}

TEST(DesktopWorkspaceView, ScreenshotsOfTheWorkspaceWideSplitAndWithADropPreview)
{
    {
        // The theme is declared before the fixture so that it outlives the window, and the block
        // ends the dark theme before the light one is set below.
        const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
        WorkspaceFixture workspace({1280, 760},
                                   {S::categories, S::tasks, S::routines, S::today, S::calendar, S::focus, S::notes});
        workspace.controller.openSection(S::today, 0, 0);
        workspace.controller.openSection(S::focus, 0, 0);
        workspace.controller.openSection(S::notes, 0, 0);
        // Opening a tab selects it, so tab 1 is chosen again to show the tasks page in the
        // picture.
        workspace.controller.selectTab(1);
        settleWorkspace();
        EXPECT_TRUE(screenshot(workspace, u"workspace-wide"_s));

        WorkspaceTabBox *box = workspace.tabButton(4)->box();
        QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
        // The right edge zone of a 1280 px view is its last 132 px, from about x = 1148, so x =
        // 1230 lies well inside it.
        QTest::mouseMove(box, box->mapFrom(workspace.view, QPoint(1230, 400)));
        ASSERT_TRUE(workspace.shown(u"workspace-drag-preview-right"_s));
        // Taken with the button still down, because the preview is gone after the release.
        EXPECT_TRUE(screenshot(workspace, u"workspace-drop-preview"_s));
        QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFrom(workspace.view, QPoint(1230, 400)));
        settleWorkspace();
        ASSERT_EQ(workspace.tabIdsIn(1), std::vector<int>{4});
        workspace.controller.setRatio(0, 0.58);
        workspace.pageOf(1)->field->setText(u"haftalık rapor"_s);
        settleWorkspace();
        EXPECT_TRUE(screenshot(workspace, u"workspace-split"_s));
    }
    const testing::ScopedApplicationTheme theme(OrvelTheme::light());
    WorkspaceFixture workspace({900, 600}, {S::tasks, S::today});
    workspace.controller.openSection(S::today, 0, 0);
    workspace.controller.setSplit(0);
    settleWorkspace();
    EXPECT_TRUE(screenshot(workspace, u"workspace-split-empty-light"_s));
    // 700 px is under the limit of 720, so only the focused pane is shown. Without the focusPane
    // call the picture would show pane 0 and not the empty pane.
    workspace.window->resize(700, 600);
    workspace.controller.focusPane(0, 1);
    settleWorkspace();
    EXPECT_TRUE(screenshot(workspace, u"workspace-narrow-empty-light"_s));
}

} // namespace
} // namespace orvel
