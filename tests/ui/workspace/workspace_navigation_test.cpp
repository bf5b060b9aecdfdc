/*
 * Checks the conversions that turn a calendar event, a focus target or a record id into a place in
 * the workspace. The first two tests walk a table and compare whole result structs, so a field
 * left out of an expected row has to keep its default value. The last test pins the route key
 * strings, whose formats also appear in the focus table. No window or controller is involved.
 */
#include "ui/workspace/workspace_calendar_navigation.h"
#include "ui/workspace/workspace_focus_navigation.h"
#include "ui/workspace/workspace_route_keys.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

TEST(WorkspaceCalendarNavigation, AnEventLeadsToTheSectionAndRecordOfItsType)
{
    struct CalendarCase {
        CalendarEvent event;
        DesktopWorkspaceLocation location;
    };
    // Only the budget and subscription rows set this date, and their locations must carry it on as
    // budgetDate; the other rows expect no date.
    const Instant day = Instant::local(2024, 5, 7);
    using T = CalendarEventType;
    // The record id comes from different places: "device-received-5" yields device 5 from the end
    // of the identity, while the recurring task yields 33 from taskId. "idea-x" ends in no number,
    // so only the section is left. Budget and subscription rows keep the whole identity as the
    // key.
    const CalendarCase cases[] = {
        {{.identity = u"task-12"_s, .type = T::task, .taskId = 12}, {.section = S::tasks, .taskId = 12}},
        {{.identity = u"recurrence-ab12:2024-05-07"_s, .type = T::task, .taskId = 33}, {.section = S::tasks, .taskId = 33}},
        // An occurrence without a task of its own: its identity ends in a day, not a task.
        {{.identity = u"recurrence-ab12:2024-05-07"_s, .type = T::task}, {.section = S::tasks}},
        {{.identity = u"device-received-5"_s, .type = T::deviceReceived}, {.section = S::inventory, .deviceId = 5}},
        {{.identity = u"device-return-6"_s, .type = T::deviceReturn}, {.section = S::inventory, .deviceId = 6}},
        {{.identity = u"idea-7"_s, .type = T::contentIdea}, {.section = S::contentProduction, .ideaId = 7}},
        {{.identity = u"idea-x"_s, .type = T::contentIdea}, {.section = S::contentProduction}},
        {{.identity = u"budget-3"_s, .date = day, .type = T::budgetIncome},
         {.section = S::budget, .budgetEventKey = u"budget-3"_s, .budgetDate = day}},
        {{.identity = u"budget-4"_s, .date = day, .type = T::budgetExpense},
         {.section = S::budget, .budgetEventKey = u"budget-4"_s, .budgetDate = day}},
        {{.identity = u"subscription-9"_s, .date = day, .type = T::subscription},
         {.section = S::budget, .budgetEventKey = u"subscription-9"_s, .budgetDate = day}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event.identity.toStdString());
        EXPECT_EQ(calendarLocationFor(c.event), c.location);
    }
}

TEST(WorkspaceFocusNavigation, ATargetOpensItsDetailPageOrShowsItsSection)
{
    struct FocusCase {
        const char *name;
        FocusNavigationTarget target;
        // Passed as the second argument; with false, the idea and platform targets must give an
        // empty navigation.
        bool creator;
        FocusNavigation expected;
    };
    using K = FocusNavigationTargetKind;
    using A = FocusNavigationAction;
    // A creator task leads to the idea in its third value: {20, 8} opens idea 8, and without that
    // value nothing opens. A platform's own id 2 is dropped, since the expected location names
    // just the section.
    const FocusCase cases[] = {
        {"task", {K::task, 5}, false, {.action = A::openTask, .id = 5, .routeKey = u"task:5"_s}},
        {"routine", {K::routine, 3}, false,
         {.action = A::showLocation, .location = DesktopWorkspaceLocation{.section = S::routines, .routineId = 3}}},
        {"category", {K::category, 4}, false, {.action = A::openCategoryTime, .id = 4, .routeKey = u"category-time:4"_s}},
        {"idea", {K::contentIdea, 8}, true, {.action = A::openIdea, .id = 8, .routeKey = u"creator-idea:8"_s}},
        {"idea, creator off", {K::contentIdea, 8}, false, {}},
        {"creator task: its idea", {K::creatorTask, 20, 8}, true,
         {.action = A::openIdea, .id = 8, .routeKey = u"creator-idea:8"_s}},
        {"creator task without an idea", {K::creatorTask, 20}, true, {}},
        {"platform", {K::platform, 2}, true,
         {.action = A::showLocation, .location = DesktopWorkspaceLocation{.section = S::contentProduction}}},
        {"platform, creator off", {K::platform, 2}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusNavigationFor(c.target, c.creator), c.expected);
    }
}

TEST(WorkspaceRouteKeys, NameEachDetailPageByPrefixAndId)
{
    EXPECT_EQ(taskRouteKey(41), u"task:41"_s);
    EXPECT_EQ(categoryTimeRouteKey(3), u"category-time:3"_s);
    EXPECT_EQ(creatorIdeaRouteKey(9), u"creator-idea:9"_s);
    EXPECT_EQ(noteRouteKey(u"0f6c-41"_s), u"note:0f6c-41"_s);
    // The kind and the id are joined by a colon after the prefix, so "task" and "12" give
    // "notes-linked:task:12".
    EXPECT_EQ(relatedNotesRouteKey(u"task"_s, u"12"_s), u"notes-linked:task:12"_s);
    EXPECT_EQ(timerHistoryRouteKey(), u"timer-history"_s);
}

} // namespace
} // namespace orvel
