/*
 * Drives a DesktopWorkspaceController through its public calls and checks the state it keeps:
 * tabs, the panes and windows they sit in, each window's selection history, and the notifications
 * sent on change. A new controller already holds tab 1, so the tabs a test opens are numbered from
 * 2, and the expected id lists rely on that order. Reading the notification counter also resets
 * it, so a test reads it after each step it wants to count. Focus handoffs and the disposal of
 * closed tabs happen one event-loop turn later, which the last test steps through by hand.
 */
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/workspace_test_support.h"
#include "core/errors/errors.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

using testing::NotificationCounter;
using testing::tabIds;
using Ids = std::vector<int>;

// Delivers the events queued so far, so that work the controller put off to the next event-loop
// turn has happened when the following checks run.
void nextTurn()
{
    QCoreApplication::processEvents();
}

TEST(DesktopWorkspaceController, StartsWithTabOneShowingTasksInPaneZeroOfWindowZero)
{
    DesktopWorkspaceController controller;
    const auto tabs = controller.tabs();
    ASSERT_EQ(tabs.size(), 1u);
    const auto &first = tabs.front();
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(first->section(), S::tasks);
    EXPECT_EQ(first->title(), u"Görevler"_s);
    EXPECT_EQ(first->key(), u"workspace-tab-1"_s);
    EXPECT_EQ(first->windowId(), 0);
    EXPECT_EQ(first->pane(), 0);
    EXPECT_FALSE(first->retained());
    EXPECT_FALSE(first->closed());

    const auto window = controller.window(0);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->focusedPane(), 0);
    EXPECT_EQ(window->leftTabId(), 1);
    EXPECT_EQ(window->rightTabId(), std::nullopt);
    EXPECT_EQ(window->ratio(), 0.5);
    EXPECT_FALSE(window->isSplit());
    EXPECT_EQ(window->history(), Ids{1});
    EXPECT_EQ(window->historyIndex(), 0);
    EXPECT_EQ(controller.activeTab(0), first);
    // Window 1 was not created, so both readers answer null; asking for a window does not bring it
    // into being.
    EXPECT_FALSE(controller.window(1));
    EXPECT_FALSE(controller.activeTab(1));

    // The starting tab used up id 1, so the first tab opened afterwards gets 2.
    EXPECT_EQ(controller.openSection(S::today, 0, 0)->id(), 2);
}

TEST(DesktopWorkspaceController, TabsAreTitledWithTheirSectionsLabels)
{
    // The numbers stand in keys, so each section keeps its number.
    const struct {
        S section;
        int number;
        QString label;
    } cases[] = {
        {S::categories, 0, u"Kategoriler"_s},
        {S::tasks, 1, u"Görevler"_s},
        {S::routines, 2, u"Rutinler"_s},
        {S::today, 3, u"Bugün"_s},
        {S::calendar, 4, u"Takvim"_s},
        {S::inventory, 5, u"Envanter"_s},
        {S::contentProduction, 6, u"İçerik Üretimi"_s},
        {S::budget, 7, u"Bütçe"_s},
        {S::settings, 8, u"Ayarlar"_s},
        {S::focus, 9, u"Odak"_s},
        {S::collaborations, 10, u"İş Birlikleri"_s},
        {S::notes, 11, u"Notlar"_s},
    };
    // Keeps the table complete: a section added to workspaceSections without a row here stops the
    // test before the loop.
    ASSERT_EQ(std::size(cases), workspaceSections.size());
    DesktopWorkspaceController controller;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(workspaceSectionNumber(c.section), c.number);
        // A section's number is also its index in workspaceSections, so reordering that array
        // would break this even with the enum values untouched.
        EXPECT_EQ(workspaceSections[std::size_t(c.number)], c.section);
        EXPECT_EQ(controller.openSection(c.section, 0, 0)->title(), c.label);
        EXPECT_EQ(workspaceSectionTitle(c.section), c.label);
    }
    EXPECT_EQ(controller.tabs().size(), 12u); // one tab per section, tab 1 reused for the tasks
    // A value outside the known sections still gets a title, built from its number plus one: 12
    // gives 13, and -1 gives 0.
    EXPECT_EQ(workspaceSectionTitle(S(12)), u"Bölüm 13"_s);
    EXPECT_EQ(workspaceSectionTitle(S(-1)), u"Bölüm 0"_s);
}

TEST(DesktopWorkspaceController, SidebarNavigationSwapsTheActiveTabInPlaceAndReturningRestoresTheSameTab)
{
    DesktopWorkspaceController controller;
    NotificationCounter notifications(controller);
    const auto tasks = controller.tabs().front();

    // Navigation replaces what the pane shows: tab 2 is created and tab 1 is kept hidden as
    // retained, not closed. That is why tabsIn lists tab 2 alone while retainedTabsIn lists both.
    const auto today = controller.navigateSection(S::today, 0);
    EXPECT_EQ(today->id(), 2);
    EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), Ids{2});
    EXPECT_EQ(tabIds(controller.retainedTabsIn(0, 0)), (Ids{2, 1})); // today took the old tab's place
    EXPECT_TRUE(tasks->retained());
    EXPECT_FALSE(tasks->closed());
    EXPECT_EQ(controller.window(0)->leftTabId(), 2);
    EXPECT_EQ(notifications.take(), 1);

    const auto back = controller.navigateSection(S::tasks, 0);
    // The same object comes back, not a new tab for the same section, so whatever a view keeps
    // with the tab survives being hidden.
    EXPECT_EQ(back, tasks);
    EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), Ids{1});
    // The two tabs have traded places again: the list went from 2, 1 to 1, 2, because the
    // returning tab takes the slot of the one it replaces.
    EXPECT_EQ(tabIds(controller.tabs()), (Ids{1, 2}));
    EXPECT_TRUE(today->retained());
    EXPECT_FALSE(tasks->retained());
    // Both navigations were recorded, and a tab may stand in the history more than once as long as
    // another selection lies between.
    EXPECT_EQ(controller.window(0)->history(), (Ids{1, 2, 1}));
    EXPECT_EQ(notifications.take(), 1);
}

TEST(DesktopWorkspaceController, NavigatingToASectionShownInTheOtherPaneSelectsItThere)
{
    DesktopWorkspaceController controller;
    const auto today = controller.openSection(S::today, 1, 0);
    // Opening in pane 1 moved the focus there; it has to go back to pane 0, or the navigation
    // below would start in the pane that already shows the section.
    ASSERT_TRUE(controller.focusPane(0, 0));

    EXPECT_EQ(controller.navigateSection(S::today, 0), today);
    EXPECT_EQ(controller.window(0)->focusedPane(), 1);
    EXPECT_EQ(controller.tabs().size(), 2u);
    // Tab 1 stays visible in pane 0, since selecting a tab in the other pane replaces nothing.
    EXPECT_FALSE(controller.tabs().front()->retained());
}

TEST(DesktopWorkspaceController, OpeningASectionWithARetainedTabShowsItAtItsOldPlace)
{
    DesktopWorkspaceController controller;
    controller.navigateSection(S::today, 0); // tab 1 is retained behind tab 2
    // Unlike navigateSection, openSection hides nothing: tab 1 is shown again next to tab 2, which
    // stays visible.
    const auto tasks = controller.openSection(S::tasks, 0, 0);
    EXPECT_EQ(tasks->id(), 1);
    EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), (Ids{2, 1}));
    EXPECT_EQ(controller.activeTab(0), tasks);
}

TEST(DesktopWorkspaceController, TabIdsAreNeverReused)
{
    DesktopWorkspaceController controller;
    EXPECT_EQ(controller.openSection(S::today, 0, 0)->id(), 2);
    EXPECT_EQ(controller.openSection(S::calendar, 1, 0)->id(), 3);
    ASSERT_TRUE(controller.removeTab(3));
    ASSERT_TRUE(controller.removeTab(2));
    // Ids 2 and 3 are free again by now, yet the counter goes on to 4. Reusing an id would let a
    // history entry or a key of a closed tab point to a different one.
    EXPECT_EQ(controller.openSection(S::calendar, 0, 0)->id(), 4);
    EXPECT_EQ(controller.navigateSection(S::today, 0)->id(), 5);
    // Tab 1 must be closed first; while it exists, navigating to its section would return it
    // instead of creating tab 6.
    ASSERT_TRUE(controller.removeTab(1));
    EXPECT_EQ(controller.navigateSection(S::tasks, 0)->id(), 6);
}

TEST(DesktopWorkspaceController, ARecordedSelectionDropsTheForwardHistory)
{
    DesktopWorkspaceController controller;
    for (const S section : {S::routines, S::today, S::calendar})
        controller.openSection(section, 0, 0); // tabs 2, 3, 4
    // The handle stays current: the checks below read the history and cursor through it after
    // later calls, without fetching the window again.
    const auto window = controller.window(0);
    EXPECT_EQ(window->history(), (Ids{1, 2, 3, 4}));

    // The cursor starts at index 3 (tab 4); two steps back bring it to index 1, which is tab 2.
    ASSERT_TRUE(controller.goBack(0));
    ASSERT_TRUE(controller.goBack(0));
    EXPECT_EQ(controller.activeTab(0)->id(), 2);
    EXPECT_EQ(window->historyIndex(), 1);
    ASSERT_TRUE(controller.goForward(0)); // going through the history records nothing
    EXPECT_EQ(controller.activeTab(0)->id(), 3);
    ASSERT_TRUE(controller.goBack(0));
    EXPECT_EQ(window->history(), (Ids{1, 2, 3, 4}));

    // The cursor is at index 1, so entries 3 and 4 after it are cut, leaving 1, 2, and the new
    // selection is appended at index 2. With nothing after the cursor, going forward is refused
    // and the active tab stays.
    ASSERT_TRUE(controller.selectTab(1));
    EXPECT_EQ(window->history(), (Ids{1, 2, 1}));
    EXPECT_EQ(window->historyIndex(), 2);
    EXPECT_FALSE(controller.canGoForward(0));
    EXPECT_FALSE(controller.goForward(0));
    EXPECT_EQ(controller.activeTab(0)->id(), 1);
}

TEST(DesktopWorkspaceController, HistorySkipsClosedTabsAndBringsRetainedOnesBack)
{
    DesktopWorkspaceController controller;
    controller.openSection(S::routines, 0, 0); // tab 2
    controller.openSection(S::today, 0, 0); // tab 3
    ASSERT_TRUE(controller.removeTab(2));

    // The entry before tab 3 is the closed tab 2, so one step back passes over it and lands on tab
    // 1. canGoBack applies the same rule, which keeps it in step with what goBack can do.
    ASSERT_TRUE(controller.goBack(0));
    EXPECT_EQ(controller.activeTab(0)->id(), 1);
    EXPECT_FALSE(controller.canGoBack(0));
    EXPECT_TRUE(controller.canGoForward(0));
    ASSERT_TRUE(controller.goForward(0));
    EXPECT_EQ(controller.activeTab(0)->id(), 3);

    ASSERT_TRUE(controller.removeTab(1));
    EXPECT_FALSE(controller.canGoBack(0)); // only closed tabs before the cursor
    EXPECT_FALSE(controller.goBack(0));

    // A retained tab comes back into its slot, and the tab it replaces is retained.
    DesktopWorkspaceController swapped;
    swapped.navigateSection(S::today, 0);
    // Navigation left tab 1 retained behind tab 2. Going back to it exchanges the two, so the pane
    // still shows one tab.
    ASSERT_TRUE(swapped.goBack(0));
    EXPECT_EQ(tabIds(swapped.tabsIn(0, 0)), Ids{1});
    EXPECT_TRUE(swapped.tabs()[1]->retained());
}

TEST(DesktopWorkspaceController, SelectingTheActiveTabNotifiesNobodyButStillActivatesTheWindow)
{
    std::vector<int> activated;
    // The callback is told the id of the window to bring forward; it is separate from the change
    // notifications, which is what lets the two be checked apart.
    DesktopWorkspaceController controller([&](int windowId) { activated.push_back(windowId); });
    NotificationCounter notifications(controller);

    EXPECT_TRUE(controller.selectTab(1));
    EXPECT_EQ(notifications.take(), 0);
    EXPECT_EQ(activated, Ids{0});
    // Selecting the active tab again adds no second entry, otherwise going back would seem to do
    // nothing.
    EXPECT_EQ(controller.window(0)->history(), Ids{1});

    // An unknown tab id is answered with false before any window is activated, so the list of
    // activations does not grow.
    EXPECT_FALSE(controller.selectTab(7));
    EXPECT_EQ(activated, Ids{0});
}

TEST(DesktopWorkspaceController, TheRatioIsFiniteAndClampedToTwentyToEightyPercent)
{
    struct RatioCase {
        double given;
        bool changed;
        double stored;
    };
    // The rows run in order on one controller, so each expected result depends on the value stored
    // by the row before. NaN and infinity are refused outright: infinity leaves 0.5 and is not
    // clamped to 0.8. 0.95 stores 0.8, after which 0.85 clamps to the same value and counts as no
    // change.
    const RatioCase cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), false, 0.5},
        {std::numeric_limits<double>::infinity(), false, 0.5},
        {0.95, true, 0.8},
        {0.8, false, 0.8},
        {0.85, false, 0.8}, // clamps to the stored value
        {0.1, true, 0.2},
        {0.35, true, 0.35},
    };
    DesktopWorkspaceController controller;
    NotificationCounter notifications(controller);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(controller.setRatio(0, c.given), c.changed);
        EXPECT_EQ(controller.window(0)->ratio(), c.stored);
        EXPECT_EQ(notifications.take(), c.changed ? 1 : 0);
    }
}

TEST(DesktopWorkspaceController, DroppingATabOnAnEdgeOfAOnePaneWindowSplitsIt)
{
    // The pane given is the edge dropped on, 0 for left and 1 for right. The dropped tab ends up
    // alone on that side and gets the focus; the remaining tabs fill the other side in their list
    // order.
    struct DropCase {
        const char *name;
        int tabId;
        int pane;
        Ids left;
        Ids right;
        std::optional<int> leftTabId;
        std::optional<int> rightTabId;
        int focusedPane;
    };
    // Tabs 1, 2 and 3 in pane 0, tab 3 active.
    const DropCase cases[] = {
        {"right edge: the tab alone on the right", 2, 1, {1, 3}, {2}, 3, 2, 1},
        {"left edge: the others to the right, the active one active there", 2, 0, {2}, {1, 3}, 2, 3, 0},
        {"left edge with the active tab itself", 3, 0, {3}, {1, 2}, 3, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own controller, because a successful drop leaves the window split
        // and the next case must start from one pane.
        DesktopWorkspaceController controller;
        controller.openSection(S::routines, 0, 0);
        controller.openSection(S::today, 0, 0);
        EXPECT_TRUE(controller.placeTabInSplit(c.tabId, c.pane, 0));
        EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), c.left);
        EXPECT_EQ(tabIds(controller.tabsIn(0, 1)), c.right);
        const auto window = controller.window(0);
        EXPECT_EQ(window->leftTabId(), c.leftTabId);
        // The other side keeps the formerly active tab selected if it still holds it. When tab 3
        // itself is dragged away, tabs 1 and 2 remain and tab 1 becomes active there.
        EXPECT_EQ(window->rightTabId(), c.rightTabId);
        EXPECT_EQ(window->focusedPane(), c.focusedPane);
        EXPECT_TRUE(window->isSplit());
    }

    DesktopWorkspaceController controller;
    controller.navigateSection(S::today, 0); // tab 1 retained
    // A retained tab is not on display and cannot be dropped, and tab 9 does not exist; both calls
    // return false and leave the window unsplit.
    EXPECT_FALSE(controller.placeTabInSplit(1, 1, 0));
    EXPECT_FALSE(controller.placeTabInSplit(9, 1, 0));
    EXPECT_FALSE(controller.window(0)->isSplit());
}

TEST(DesktopWorkspaceController, ClosingTheLastTabOfAPaneLeavesItEmpty)
{
    DesktopWorkspaceController controller;
    const auto tasks = controller.tabs().front();
    controller.openSection(S::today, 1, 0); // tab 2 on the right
    ASSERT_TRUE(controller.focusPane(0, 0));

    // The focused pane loses its last tab while pane 1 still shows tab 2, so the focus moves over
    // there.
    ASSERT_TRUE(controller.removeTab(1));
    EXPECT_TRUE(tasks->closed());
    EXPECT_EQ(tabIds(controller.tabs()), Ids{2});
    EXPECT_EQ(controller.window(0)->focusedPane(), 1); // pane 0 shows nothing
    EXPECT_FALSE(controller.window(0)->leftTabId());

    ASSERT_TRUE(controller.removeTab(2));
    EXPECT_TRUE(controller.tabs().empty());
    EXPECT_EQ(controller.window(0)->focusedPane(), 1);
    EXPECT_TRUE(controller.window(0)->isSplit()); // the empty right pane stays shown
    EXPECT_FALSE(controller.activeTab(0));
    // The tab is already closed, so removing it a second time returns false instead of failing.
    EXPECT_FALSE(controller.removeTab(2));

    // The right pane's last tab: the focus stays on the empty pane.
    DesktopWorkspaceController split;
    split.openSection(S::today, 1, 0);
    ASSERT_TRUE(split.removeTab(2));
    EXPECT_EQ(split.window(0)->focusedPane(), 1);
    EXPECT_EQ(split.window(0)->leftTabId(), 1);
    EXPECT_TRUE(split.window(0)->isSplit());
}

TEST(DesktopWorkspaceController, MergingPutsEveryTabBackIntoPaneZeroInListOrder)
{
    DesktopWorkspaceController controller;
    NotificationCounter notifications(controller);
    // Window 0 has a single pane and window 4 does not exist, so there is nothing to merge and no
    // notification is sent.
    EXPECT_FALSE(controller.mergePanes(0));
    EXPECT_FALSE(controller.mergePanes(4));
    EXPECT_EQ(notifications.take(), 0);

    controller.openSection(S::today, 1, 0); // tab 2 on the right
    controller.openSection(S::calendar, 0, 0); // tab 3 on the left
    // Each pane has its own active tab, 3 on the left and 2 on the right. Focusing the right one
    // decides which of them survives the merge as the active tab.
    ASSERT_TRUE(controller.focusPane(0, 1));
    // Discards the notifications of the setup, so that the next count belongs to the merge alone.
    notifications.take();

    EXPECT_TRUE(controller.mergePanes(0));
    EXPECT_EQ(notifications.take(), 1);
    // The order is that of the controller's tab list. Appending the right pane to the left one
    // would give 1, 3, 2 instead.
    EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), (Ids{1, 2, 3}));
    const auto window = controller.window(0);
    EXPECT_EQ(window->leftTabId(), 2); // the focused pane's active tab stays active
    EXPECT_EQ(window->focusedPane(), 0);
    EXPECT_FALSE(window->isSplit());
}

TEST(DesktopWorkspaceController, MovingATabToItsOwnPaneOnlySelectsIt)
{
    DesktopWorkspaceController controller;
    NotificationCounter notifications(controller);
    EXPECT_TRUE(controller.moveTab(1, 0, 0));
    EXPECT_EQ(notifications.take(), 0);
    EXPECT_FALSE(controller.moveTab(5, 1, 0));

    // Moving a tab to pane 1 splits a one-pane window even if it was the only tab; pane 0 is then
    // left without one, and the focus follows the tab.
    EXPECT_TRUE(controller.moveTab(1, 1, 0));
    EXPECT_EQ(tabIds(controller.tabsIn(0, 1)), Ids{1});
    EXPECT_EQ(controller.window(0)->focusedPane(), 1);
    EXPECT_FALSE(controller.window(0)->leftTabId());

    // Moving the last tab of pane 1 back keeps the second pane on, empty.
    EXPECT_TRUE(controller.moveTab(1, 0, 0));
    EXPECT_EQ(tabIds(controller.tabsIn(0, 0)), Ids{1});
    EXPECT_FALSE(controller.window(0)->rightTabId());
    EXPECT_TRUE(controller.window(0)->isSplit());
}

TEST(DesktopWorkspaceController, FocusGoesOnlyToAPaneThatCanShowSomething)
{
    // Each case prepares a fresh controller with arrange, then asks for a pane. The changed field
    // is the value focusPane returns, and focused is the pane that holds the focus afterwards,
    // whether or not the request was granted.
    struct FocusCase {
        const char *name;
        std::function<void(DesktopWorkspaceController &)> arrange;
        int asked;
        bool changed;
        int focused;
    };
    const FocusCase cases[] = {
        {"an empty pane 1 of a one-pane window", [](auto &) {}, 1, false, 0},
        {"pane 1 of a split window", [](auto &c) { c.setSplit(0); }, 1, true, 1},
        {"pane 1 when neither pane shows a tab", [](auto &c) { c.removeTab(1); }, 1, true, 1},
        {"an empty pane 0 beside a shown pane 1",
         [](auto &c) {
             c.moveTab(1, 1, 0);
             c.mergePanes(0);
             c.moveTab(1, 1, 0);
         },
         0, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopWorkspaceController controller;
        c.arrange(controller);
        EXPECT_EQ(controller.focusPane(0, c.asked), c.changed);
        EXPECT_EQ(controller.window(0)->focusedPane(), c.focused);
    }
    DesktopWorkspaceController controller;
    EXPECT_FALSE(controller.focusPane(3, 0));
}

TEST(DesktopWorkspaceController, EnsuringAWindowNotifiesOnlyWhenItIsCreated)
{
    DesktopWorkspaceController controller;
    NotificationCounter notifications(controller);
    // Window 0 exists from the start, so it is handed back without a notification.
    EXPECT_EQ(controller.ensureWindow(0)->id(), 0);
    EXPECT_EQ(notifications.take(), 0);
    // Window ids need not be consecutive: window 2 is created while there is no window 1. It
    // begins with an empty history, marked by the cursor -1, and the second call finds it, so the
    // two calls notify once.
    EXPECT_EQ(controller.ensureWindow(2)->history(), Ids{});
    EXPECT_EQ(controller.ensureWindow(2)->historyIndex(), -1);
    EXPECT_EQ(notifications.take(), 1);
}

TEST(DesktopWorkspaceController, RejectsSectionsPanesAndWindowIdsOutOfRange)
{
    struct ErrorCase {
        const char *name;
        std::function<void()> call;
        QString argument;
        QString description;
    };
    // The cases share one controller on purpose: the checks after the loop then show that none of
    // the rejected calls opened a tab or moved the existing one.
    DesktopWorkspaceController controller;
    const auto tab = controller.tabs().front();
    const ErrorCase cases[] = {
        {"section 12", [&] { controller.navigateSection(S(12), 0); }, u"section"_s,
         u"Invalid argument (section): must be between 0 and 11: 12"_s},
        {"section -1", [&] { controller.openSection(S(-1), 0, 0); }, u"section"_s,
         u"Invalid argument (section): must be between 0 and 11: -1"_s},
        {"pane 2", [&] { controller.openSection(S::routines, 2, 0); }, u"pane"_s, u"Invalid argument (pane): must be 0 or 1: 2"_s},
        {"pane of a focus", [&] { controller.focusPane(0, -1); }, u"pane"_s,
         u"Invalid argument (pane): must be 0 or 1: -1"_s},
        {"tab's pane", [&] { tab->setPane(3); }, u"pane"_s, u"Invalid argument (pane): must be 0 or 1: 3"_s},
        {"window -1", [&] { controller.ensureWindow(-1); }, u"windowId"_s,
         u"Invalid argument (windowId): must be non-negative: -1"_s},
        {"tab's window", [&] { tab->setWindowId(-2); }, u"windowId"_s,
         u"Invalid argument (windowId): must be non-negative: -2"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached if the call returns normally; without this line a missing range check would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), c.argument);
            EXPECT_EQ(describeError(error), c.description);
        }
    }
    // The setters of the tab check their argument before storing it, so the old pane and window
    // are still in place after the error.
    EXPECT_EQ(tab->pane(), 0);
    EXPECT_EQ(tab->windowId(), 0);
    EXPECT_EQ(controller.tabs().size(), 1u);
}

TEST(DesktopWorkspaceController, AfterDisposalEveryChangeFailsAndTheReadersAnswerEmpty)
{
    DesktopWorkspaceController controller;
    // The tab is fetched before disposal, because afterwards the controller lists none; this
    // handle is still valid and shows that disposal closed the tab.
    const auto tasks = controller.tabs().front();
    NotificationCounter notifications(controller);
    controller.dispose();
    // A second disposal is allowed and does nothing, unlike the changes below, which throw.
    controller.dispose();

    EXPECT_TRUE(tasks->closed());
    EXPECT_TRUE(controller.tabs().empty());
    EXPECT_FALSE(controller.window(0));
    EXPECT_FALSE(controller.activeTab(0));
    EXPECT_FALSE(controller.canGoBack(0));
    // The arguments are all in range, so the error raised can only stem from the disposal and not
    // from an argument check.
    const std::function<void()> changes[] = {
        [&] { controller.ensureWindow(0); },         [&] { controller.selectTab(1); },
        [&] { controller.navigateSection(S::tasks, 0); },   [&] { controller.openSection(S::tasks, 0, 0); },
        [&] { controller.focusPane(0, 0); },         [&] { controller.setSplit(0); },
        [&] { controller.mergePanes(0); },           [&] { controller.moveTab(1, 0, 0); },
        [&] { controller.placeTabInSplit(1, 0, 0); }, [&] { controller.setRatio(0, 0.5); },
        [&] { controller.goBack(0); },               [&] { controller.goForward(0); },
        [&] { controller.removeTab(1); },
    };
    for (const auto &change : changes) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message(), u"DesktopWorkspaceController is disposed"_s);
        }
    }
    // Read without resetting, so it covers the whole test: neither the disposal nor the failed
    // changes notified the listener.
    EXPECT_EQ(notifications.count, 0);
}

TEST(DesktopWorkspaceController, TheSelectedTabGetsTheFocusOnTheNextTurnUnlessOvertaken)
{
    DesktopWorkspaceController controller;
    const auto tasks = controller.tabs().front();
    const auto today = controller.openSection(S::today, 0, 0);
    const auto calendar = controller.openSection(S::calendar, 0, 0);
    std::map<int, int> focused;
    std::map<int, int> unfocused;
    // The id is copied into each callback because the loop variable is gone by the time they run,
    // while the two maps are shared by reference to collect the counts.
    for (const auto &tab : {tasks, today, calendar})
        tab->focusScope().attach([&, id = tab->id()] { ++focused[id]; }, [&, id = tab->id()] { ++unfocused[id]; });
    // Opening the tabs queued a handoff of its own; it is let through and forgotten here, so the
    // counts below start from nothing.
    nextTurn();
    focused.clear();

    controller.selectTab(2);
    controller.selectTab(1); // overtakes the handoff to tab 2
    // Selecting only queues the handoff, so no view has been focused yet.
    EXPECT_TRUE(focused.empty());
    nextTurn();
    EXPECT_EQ(focused, (std::map<int, int>{{1, 1}}));
    focused.clear();
    controller.selectTab(2);
    controller.selectTab(1);
    controller.selectTab(2); // only the last request counts
    nextTurn();
    // Tab 2 was requested twice but is focused once: the first request stays overtaken and does
    // not revive when the same tab is selected again.
    EXPECT_EQ(focused, (std::map<int, int>{{2, 1}}));
    controller.selectTab(1);
    nextTurn();

    // Closing the active tab hands the focus to the pane's next active tab; the closed tab's
    // focus scope lets go of the view one turn later.
    focused.clear();
    controller.removeTab(1);
    // Disposal is scheduled at once but carried out later, so the focus scope is still usable for
    // the rest of this turn.
    EXPECT_TRUE(tasks->disposeScheduled());
    EXPECT_FALSE(tasks->focusScope().isDisposed());
    nextTurn();
    EXPECT_EQ(focused, (std::map<int, int>{{2, 1}}));
    EXPECT_TRUE(tasks->disposed());
    EXPECT_TRUE(tasks->focusScope().isDisposed());
    EXPECT_FALSE(tasks->focusScope().isAttached());

    // A sidebar navigation takes the focus from the tab it hides.
    controller.navigateSection(S::categories, 0);
    // Checked without another turn, so the focus is taken away during the call itself. The map was
    // not cleared since the start, which also shows that the plain selections above never
    // triggered this callback.
    EXPECT_EQ(unfocused, (std::map<int, int>{{2, 1}}));
}

} // namespace
} // namespace orvel
