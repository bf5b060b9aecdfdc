/*
 * Checks how a keyed page request finds its tab and how a navigation records a location. A request
 * goes through DesktopWorkspaceRoutes, which pushes a route onto the navigator attached to a tab,
 * or selects the tab that already shows that key. The navigators here are fakes that only collect
 * routes, so a test ends a page itself by calling finish() on a collected route and then reads
 * what the opener heard. The fixture shares one controller, one routes object and one scope, and a
 * tab needs an attached navigator before a page can open in it.
 */
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_calendar_navigation.h"
#include "ui/workspace/workspace_navigator.h"
#include "ui/workspace/workspace_route_keys.h"
#include "ui/workspace/workspace_test_support.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

using testing::NotificationCounter;

// Keeps pushed routes instead of showing them. The shared pointers hold a route alive, so a test
// can still finish it after its tab has been removed.
class FakeNavigator : public WorkspaceNavigator {
public:
    void push(std::shared_ptr<WorkspaceRoute> route) override { routes.push_back(std::move(route)); }
    std::vector<std::shared_ptr<WorkspaceRoute>> routes;
};

// Remembers how often the opener heard back and the last error it heard.
struct Finished {
    // The callback captures `this`, so the Finished object must stay where it is for as long as a
    // route may still call it.
    WorkspacePageFinished callback()
    {
        return [this](std::exception_ptr e) {
            ++count;
            error = std::move(e);
        };
    }
    int count = 0;
    std::exception_ptr error;
};

// Yields no widget, which is enough here because FakeNavigator stores a route without building its
// page.
WorkspacePageBuilder testPage()
{
    return [] { return nullptr; };
}

class DesktopWorkspaceRoutesTest : public ::testing::Test {
protected:
    DesktopWorkspaceRoutesTest() { tasks->attachNavigator(&tasksNavigator); }

    // Opens `section` as another tab of pane `pane`, with its own navigator.
    std::shared_ptr<WorkspaceTab> openTab(S section, int pane, FakeNavigator &navigator)
    {
        auto tab = controller.openSection(section, pane, 0);
        tab->attachNavigator(&navigator);
        return tab;
    }

    // The order of these members matters: `scope` is built from the controller and the routes, and
    // `tasks` reads the controller's first tab, so both must come after them.
    DesktopWorkspaceController controller;
    DesktopWorkspaceRoutes routes;
    DesktopWorkspaceScope scope{controller, routes, 0};
    std::shared_ptr<WorkspaceTab> tasks = controller.tabs().front();
    FakeNavigator tasksNavigator;
};

TEST_F(DesktopWorkspaceRoutesTest, OpeningTheSameKeyTwicePushesOnceAndSelectsTheTabThatShowsIt)
{
    FakeNavigator focusNavigator;
    const auto focus = openTab(S::focus, 0, focusNavigator);
    Finished first;
    routes.open(controller, focus, testPage(), taskRouteKey(5), first.callback());
    ASSERT_EQ(focusNavigator.routes.size(), 1u);
    EXPECT_EQ(first.count, 0); // waits for the page

    // With tasks active again, the second request has to switch tabs: selecting focus can then
    // only come from the key's record.
    controller.selectTab(tasks->id());
    Finished second;
    routes.open(controller, tasks, testPage(), taskRouteKey(5), second.callback());
    EXPECT_TRUE(tasksNavigator.routes.empty());
    EXPECT_EQ(focusNavigator.routes.size(), 1u);
    EXPECT_EQ(controller.activeTab(0), focus);
    // The second opener hears back at once and without an error, as no page was pushed for it to
    // wait on.
    EXPECT_EQ(second.count, 1);
    EXPECT_FALSE(second.error);

    // A tab hidden by a sidebar navigation comes back into its slot.
    controller.navigateSection(S::categories, 0);
    ASSERT_TRUE(focus->retained());
    routes.open(controller, tasks, testPage(), taskRouteKey(5));
    EXPECT_FALSE(focus->retained());
    EXPECT_EQ(controller.activeTab(0), focus);
    EXPECT_EQ(focusNavigator.routes.size(), 1u);
}

TEST_F(DesktopWorkspaceRoutesTest, AFinishedPageOpensAgainOnTheNextRequest)
{
    Finished finished;
    routes.open(controller, tasks, testPage(), timerHistoryRouteKey(), finished.callback());
    ASSERT_EQ(tasksNavigator.routes.size(), 1u);
    tasksNavigator.routes.front()->finish();
    EXPECT_EQ(finished.count, 1);
    EXPECT_FALSE(finished.error);

    routes.open(controller, tasks, testPage(), timerHistoryRouteKey());
    // Two, because the fake keeps the finished route in its list beside the new one.
    EXPECT_EQ(tasksNavigator.routes.size(), 2u);
}

TEST_F(DesktopWorkspaceRoutesTest, AClosedTabsKeyOpensAgainInTheRequestingTab)
{
    FakeNavigator todayNavigator;
    const auto today = openTab(S::today, 0, todayNavigator);
    routes.open(controller, today, testPage(), creatorIdeaRouteKey(4));
    // Removing the tab does not finish its route; the fake still holds it for the late finish
    // below.
    ASSERT_TRUE(controller.removeTab(today->id()));

    routes.open(controller, tasks, testPage(), creatorIdeaRouteKey(4));
    ASSERT_EQ(tasksNavigator.routes.size(), 1u);

    // The closed tab's page finishing late leaves the new record alone.
    todayNavigator.routes.front()->finish();
    // Categories takes the place of tasks, so the last request must find the record to bring tasks
    // back. Had the late finish erased that record, a second route would be pushed and the count
    // would be 2.
    controller.navigateSection(S::categories, 0);
    routes.open(controller, tasks, testPage(), creatorIdeaRouteKey(4));
    EXPECT_EQ(tasksNavigator.routes.size(), 1u);
    EXPECT_EQ(controller.activeTab(0), tasks);
}

TEST_F(DesktopWorkspaceRoutesTest, WithoutABuiltNavigatorNothingOpensAndNothingIsRemembered)
{
    tasks->detachNavigator(&tasksNavigator);
    Finished finished;
    routes.open(controller, tasks, testPage(), taskRouteKey(1), finished.callback());
    EXPECT_EQ(finished.count, 1);

    tasks->attachNavigator(&tasksNavigator);
    // A record left behind by the failed request would make this one push nothing.
    routes.open(controller, tasks, testPage(), taskRouteKey(1));
    EXPECT_EQ(tasksNavigator.routes.size(), 1u);
}

TEST_F(DesktopWorkspaceRoutesTest, AFailedWaitForgetsThePageAndReachesTheOpener)
{
    Finished finished;
    routes.open(controller, tasks, testPage(), taskRouteKey(2), finished.callback());
    tasksNavigator.routes.front()->finish(std::make_exception_ptr(StateError(u"Sayfa kapanamadı."_s)));
    tasksNavigator.routes.front()->finish(); // only the first finish counts
    ASSERT_EQ(finished.count, 1);
    EXPECT_THROW(std::rethrow_exception(finished.error), StateError);

    routes.open(controller, tasks, testPage(), taskRouteKey(2));
    EXPECT_EQ(tasksNavigator.routes.size(), 2u);
}

TEST_F(DesktopWorkspaceRoutesTest, APageOpensInTheCallersTabOrElseInTheFocusedPanesActiveTab)
{
    FakeNavigator rightNavigator;
    FakeNavigator windowNavigator;
    openTab(S::focus, 1, rightNavigator); // the focused pane is now pane 1

    // No calling tab is given, so the scope picks the active tab of the focused pane.
    openWorkspacePage(&scope, nullptr, windowNavigator, testPage(), timerHistoryRouteKey());
    EXPECT_EQ(rightNavigator.routes.size(), 1u);
    openWorkspacePage(&scope, tasks, windowNavigator, testPage(), taskRouteKey(3));
    EXPECT_EQ(tasksNavigator.routes.size(), 1u); // its own tab, although not in the focused pane

    Finished finished;
    // Without a scope the page goes to the window's navigator, and the key is not looked up: task
    // 3 is still open in the tasks tab, yet a route is pushed.
    openWorkspacePage(nullptr, nullptr, windowNavigator, testPage(), taskRouteKey(3), finished.callback());
    ASSERT_EQ(windowNavigator.routes.size(), 1u);
    windowNavigator.routes.front()->finish();
    EXPECT_EQ(finished.count, 1);
}

TEST_F(DesktopWorkspaceRoutesTest, NavigatingStoresTheLocationInANewMapAndShowsTheSection)
{
    NotificationCounter published(routes.locations());
    // Holding on to the old map shows that a navigation publishes another map and leaves this one
    // unchanged for whoever still reads it.
    const auto before = routes.locations().value();

    routes.navigateTo(scope, {.section = S::routines, .routineId = 7});
    EXPECT_EQ(controller.activeTab(0)->section(), S::routines);
    EXPECT_EQ(routes.locations().of(S::routines)->routineId, 7);
    EXPECT_TRUE(before->empty());
    EXPECT_EQ(published.take(), 1);

    const auto withSeven = routes.locations().value();
    routes.navigateTo(scope, {.section = S::routines, .routineId = 8});
    EXPECT_EQ(routes.locations().of(S::routines)->routineId, 8);
    EXPECT_EQ(withSeven->at(S::routines).routineId, 7);

    // 12 is not a valid section, and the rejected call must store nothing: the map still holds
    // routines alone.
    EXPECT_THROW(routes.navigateTo(scope, {.section = S(12)}), ArgumentError);
    EXPECT_EQ(routes.locations().value()->size(), 1u);
}

TEST_F(DesktopWorkspaceRoutesTest, ATaskEventOfTheCalendarShowsTheTasksTabWithThatTask)
{
    controller.navigateSection(S::calendar, 0); // the calendar in place of the tasks tab
    const CalendarEvent event{.identity = u"task-12"_s, .type = CalendarEventType::task, .taskId = 12};

    routes.navigateTo(scope, calendarLocationFor(event));
    EXPECT_EQ(controller.activeTab(0), tasks);
    // Two, because the calendar tab is retained when tasks returns to the slot, and tabs() counts
    // retained tabs too.
    EXPECT_EQ(controller.tabs().size(), 2u);
    EXPECT_EQ(routes.locations().of(S::tasks)->taskId, 12);

    controller.navigateSection(S::calendar, 0);
    controller.navigateSection(S::tasks, 0);
    EXPECT_EQ(routes.locations().of(S::tasks)->taskId, 12); // kept until another replaces it
}

} // namespace
} // namespace orvel
