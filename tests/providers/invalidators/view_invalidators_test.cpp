/*
 * Checks which providers each command invalidator asks the container to invalidate, and in which
 * order. A table pairs one call with the texts the recorder must yield for it, and one test runs
 * the rows against a shared container. Whole lists are compared, so an added, dropped or moved
 * invalidation fails its row. Two further tests look past the names at the effect: the value of
 * the revision counter, and which cached members of a family load again.
 */
#include "providers/invalidators/provider_budget_command_invalidator.h"
#include "providers/invalidators/provider_category_command_invalidator.h"
#include "providers/invalidators/provider_creator_collaboration_command_invalidator.h"
#include "providers/invalidators/provider_creator_command_invalidator.h"
#include "providers/invalidators/provider_creator_production_stage_command_invalidator.h"
#include "providers/invalidators/provider_focus_timer_projection_invalidator.h"
#include "providers/invalidators/provider_focus_weekly_goal_command_invalidator.h"
#include "providers/invalidators/provider_routine_command_invalidator.h"
#include "providers/invalidators/provider_task_command_invalidator.h"
#include "providers/invalidators/provider_task_organization_command_invalidator.h"
#include "providers/invalidators/provider_task_recurrence_command_invalidator.h"
#include "providers/invalidators/provider_time_entry_command_invalidator.h"
#include "providers/invalidators/provider_timer_history_command_invalidator.h"
#include "providers/provider_database.h"
#include "providers/read_models/task_read_model_providers.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::invalidationsOf;
using testing::loaded;

// One row of the table. `operation` only labels a failure, `run` gets the ref of the container
// under test, and `invalidated` is the complete list in order. An empty list is an expectation
// too: the call must invalidate nothing.
struct InvalidatorCase {
    const char *operation;
    std::function<void(const ProviderRef &)> run;
    QStringList invalidated;
};

// The pair that many rows share, always in this order. It must stay defined above the table: both
// are initialized at run time in the order of their definitions, and the rows copy this list while
// they are built.
const QStringList kFocusViews{u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s};

// The rows for a stopped timer start with the same four entries: the raised revision, the
// snapshot, the derived data and the weekly plan. What follows depends on the target type, so a
// task adds its totals and detail views, while a routine adds its heatmap and today's duration.
// The ids 7 and 3 have no meaning of their own; they only have to come back in the text, as in
// "taskByIdProvider(7)". Rows that append the shared focus views spell out QStringList, because a
// bare braced list cannot stand on the left of a plus.
const InvalidatorCase kInvalidatorCases[] = {
    {"afterTimerStopped, task",
     [](const ProviderRef &ref) { ProviderFocusTimerProjectionInvalidator(ref).afterTimerStopped(std::nullopt, u"task"_s); },
     {u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s,
      u"focusWeeklyPlanProvider"_s, u"taskTimeTotalsProvider"_s, u"taskDetailTimeEntriesProvider"_s,
      u"taskDetailTotalSecondsProvider"_s}},
    {"afterTimerStopped, routine",
     [](const ProviderRef &ref) { ProviderFocusTimerProjectionInvalidator(ref).afterTimerStopped(std::nullopt, u"routine"_s); },
     {u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s,
      u"focusWeeklyPlanProvider"_s, u"routineHeatmapTimeEntriesProvider"_s, u"routineTodayDurationSecondsProvider"_s}},
    {"afterTimerStopped, category",
     [](const ProviderRef &ref) { ProviderFocusTimerProjectionInvalidator(ref).afterTimerStopped(std::nullopt, u"category"_s); },
     {u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s,
      u"focusWeeklyPlanProvider"_s, u"categoryTimeEntryHistoryProvider"_s}},
    {"afterTimerStopped, creator block",
     [](const ProviderRef &ref) { ProviderFocusTimerProjectionInvalidator(ref).afterTimerStopped(7, u"creator_task"_s); },
     {u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s,
      u"focusWeeklyPlanProvider"_s, u"creatorIdeaDetailProvider(7)"_s, u"creatorWorkspaceSummaryProvider"_s,
      u"creatorWorkspacePageProvider"_s, u"creatorIdeaStatsProvider"_s}},
    {"afterTimerStopped, platform without an idea",
     [](const ProviderRef &ref) {
         // Without an idea id there is no member of the detail family to name. The list is
         // therefore that of the creator block above without "creatorIdeaDetailProvider(7)"; the
         // workspace summary, page and statistics still load again.
         ProviderFocusTimerProjectionInvalidator(ref).afterTimerStopped(std::nullopt, u"creator_platform"_s);
     },
     {u"+focusTimeSnapshotRevisionProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s,
      u"focusWeeklyPlanProvider"_s, u"creatorWorkspaceSummaryProvider"_s, u"creatorWorkspacePageProvider"_s,
      u"creatorIdeaStatsProvider"_s}},
    {"invalidateTasks", [](const ProviderRef &ref) { ProviderTaskCommandInvalidator(ref).invalidateTasks({}); },
     {u"workspaceTasksProvider"_s, u"categoryUsageCountsProvider"_s, u"taskRecurrenceSeriesProvider"_s,
      u"routineTasksProvider"_s, u"taskTreeProvider"_s, u"archivedTaskPageProvider"_s, u"archivedTaskCountProvider"_s}},
    {"invalidateTasks, no list",
     [](const ProviderRef &ref) {
         // With all four flags off, nothing may be recorded. This also shows that the usage counts
         // and the recurrence series are not invalidated unconditionally, but go along with one of
         // the lists.
         ProviderTaskCommandInvalidator(ref).invalidateTasks(
             {.workspace = false, .routine = false, .tree = false, .archived = false});
     },
     {}},
    {"invalidateTasks, workspace only",
     [](const ProviderRef &ref) {
         // A flag that is not named keeps its default, which is on, as the row with empty braces
         // shows. Here that leaves `workspace`, and it brings the first three of the seven entries
         // of the full list: the tasks, the usage counts and the recurrence series.
         ProviderTaskCommandInvalidator(ref).invalidateTasks({.routine = false, .tree = false, .archived = false});
     },
     {u"workspaceTasksProvider"_s, u"categoryUsageCountsProvider"_s, u"taskRecurrenceSeriesProvider"_s}},
    {"invalidateTasks, tree and trash",
     [](const ProviderRef &ref) {
         // The two flags left on give the last three entries of the full list. The trash accounts
         // for two of them, its page and its count, which have to load again together to agree.
         ProviderTaskCommandInvalidator(ref).invalidateTasks({.workspace = false, .routine = false});
     },
     {u"taskTreeProvider"_s, u"archivedTaskPageProvider"_s, u"archivedTaskCountProvider"_s}},
    {"invalidateTaskById", [](const ProviderRef &ref) { ProviderTaskCommandInvalidator(ref).invalidateTaskById(7); },
     {u"taskByIdProvider(7)"_s}},
    {"invalidateFocusTask", [](const ProviderRef &ref) { ProviderTaskCommandInvalidator(ref).invalidateFocusTask(); },
     {u"focusTaskProvider"_s}},
    {"invalidateChainStats", [](const ProviderRef &ref) { ProviderTaskCommandInvalidator(ref).invalidateChainStats(); },
     {u"chainStatsProvider"_s}},
    {"invalidateCalendarEvents",
     [](const ProviderRef &ref) { ProviderTaskCommandInvalidator(ref).invalidateCalendarEvents(); },
     {u"calendarEventsProvider"_s}},
    {"invalidateRecurrenceData, task 7",
     [](const ProviderRef &ref) { ProviderTaskRecurrenceCommandInvalidator(ref).invalidateRecurrenceData(7); },
     QStringList{u"taskRecurrenceSeriesProvider"_s, u"workspaceTasksProvider"_s, u"taskWorkspaceViewProvider"_s,
                 u"archivedTaskPageProvider"_s, u"archivedTaskCountProvider"_s, u"taskByIdProvider(7)"_s,
                 u"focusTaskProvider"_s, u"chainStatsProvider"_s, u"calendarEventsProvider"_s}
         + kFocusViews},
    {"invalidateRecurrenceData, no task",
     [](const ProviderRef &ref) { ProviderTaskRecurrenceCommandInvalidator(ref).invalidateRecurrenceData(std::nullopt); },
     QStringList{u"taskRecurrenceSeriesProvider"_s, u"workspaceTasksProvider"_s, u"taskWorkspaceViewProvider"_s,
                 u"archivedTaskPageProvider"_s, u"archivedTaskCountProvider"_s, u"focusTaskProvider"_s,
                 u"chainStatsProvider"_s, u"calendarEventsProvider"_s}
         + kFocusViews},
    {"invalidateTaskOrganization",
     [](const ProviderRef &ref) { ProviderTaskOrganizationCommandInvalidator(ref).invalidateTaskOrganization(true); },
     {u"taskTagsProvider"_s, u"taskTagsForTaskProvider"_s, u"workspaceTasksProvider"_s, u"taskWorkspaceViewProvider"_s,
      u"calendarEventsProvider"_s}},
    {"invalidateTaskOrganization, tags only",
     [](const ProviderRef &ref) { ProviderTaskOrganizationCommandInvalidator(ref).invalidateTaskOrganization(false); },
     {u"taskTagsProvider"_s, u"taskTagsForTaskProvider"_s}},
    {"invalidateRoutineData", [](const ProviderRef &ref) { ProviderRoutineCommandInvalidator(ref).invalidateRoutineData(); },
     QStringList{u"routinesProvider"_s, u"categoryUsageCountsProvider"_s, u"routineTasksProvider"_s,
                 u"taskWorkspaceViewProvider"_s, u"routineLastCompletionDatesProvider"_s,
                 u"routineTodayCompletionCountsProvider"_s, u"routineTodayDurationSecondsProvider"_s,
                 u"routineHeatmapTimeEntriesProvider"_s, u"routineCompletionCountsProvider"_s}
         + kFocusViews + QStringList{u"calendarEventsProvider"_s}},
    {"invalidateRoutineCompletions of routine 7",
     [](const ProviderRef &ref) { ProviderRoutineCommandInvalidator(ref).invalidateRoutineCompletions(7); },
     {u"routineCompletionCountsProvider(7)"_s, u"routineLastCompletionDatesProvider"_s,
      u"routineTodayCompletionCountsProvider"_s}},
    {"invalidateCategoryData",
     [](const ProviderRef &ref) { ProviderCategoryCommandInvalidator(ref).invalidateCategoryData(); },
     QStringList{u"categoriesProvider"_s, u"allCategoriesProvider"_s, u"categoryUsageCountsProvider"_s,
                 u"workspaceTasksProvider"_s, u"routineTasksProvider"_s, u"taskWorkspaceViewProvider"_s,
                 u"routinesProvider"_s}
         + kFocusViews + QStringList{u"focusWeeklyPlanProvider"_s, u"calendarEventsProvider"_s}},
    {"invalidateTaskTimeData",
     [](const ProviderRef &ref) { ProviderTimeEntryCommandInvalidator(ref).invalidateTaskTimeData(); },
     QStringList{u"taskDetailTimeEntriesProvider"_s, u"taskDetailTotalSecondsProvider"_s, u"taskTimeTotalsProvider"_s}
         + kFocusViews},
    {"invalidateCategoryTimeData",
     [](const ProviderRef &ref) { ProviderTimeEntryCommandInvalidator(ref).invalidateCategoryTimeData(); },
     QStringList{u"categoryTimeEntryHistoryProvider"_s} + kFocusViews},
    {"invalidateTimerHistoryData",
     [](const ProviderRef &ref) { ProviderTimerHistoryCommandInvalidator(ref).invalidateTimerHistoryData(); },
     QStringList{u"timerHistoryProvider"_s, u"timerTrashProvider"_s, u"timerRecordTargetsProvider"_s,
                 u"taskTimeTotalsProvider"_s, u"+focusTimeSnapshotRevisionProvider"_s}
         + kFocusViews + QStringList{u"focusWeeklyPlanProvider"_s}},
    {"invalidateBudgetData", [](const ProviderRef &ref) { ProviderBudgetCommandInvalidator(ref).invalidateBudgetData(); },
     {u"budgetEntriesProvider"_s, u"budgetAllTimeTotalsProvider"_s, u"budgetCategoriesProvider"_s,
      u"budgetCategorySpendingProvider"_s, u"budgetCategoryIncomeProvider"_s, u"budgetSubscriptionsProvider"_s,
      u"calendarEventsProvider"_s}},
    {"invalidateWeeklyGoalData",
     [](const ProviderRef &ref) { ProviderFocusWeeklyGoalCommandInvalidator(ref).invalidateWeeklyGoalData(); },
     {u"focusWeeklyPlanProvider"_s}},
    {"invalidateCreatorData, idea 3",
     [](const ProviderRef &ref) { ProviderCreatorCommandInvalidator(ref).invalidateCreatorData(3); },
     QStringList{u"creatorWorkspaceSummaryProvider"_s, u"creatorWorkspacePageProvider"_s, u"creatorIdeaStatsProvider"_s,
                 u"creatorArchivedIdeaPageProvider"_s, u"creatorIdeaSearchProvider"_s, u"creatorInventoryProvider"_s,
                 u"creatorPlatformsProvider"_s, u"creatorPlatformGoalsProvider"_s,
                 u"creatorPlatformGoalProgressProvider"_s, u"creatorIdeaDetailProvider(3)"_s}
         + kFocusViews + QStringList{u"focusWeeklyPlanProvider"_s, u"calendarEventsProvider"_s}},
    {"invalidateCreatorData, no idea",
     [](const ProviderRef &ref) { ProviderCreatorCommandInvalidator(ref).invalidateCreatorData(std::nullopt); },
     QStringList{u"creatorWorkspaceSummaryProvider"_s, u"creatorWorkspacePageProvider"_s, u"creatorIdeaStatsProvider"_s,
                 u"creatorArchivedIdeaPageProvider"_s, u"creatorIdeaSearchProvider"_s, u"creatorInventoryProvider"_s,
                 u"creatorPlatformsProvider"_s, u"creatorPlatformGoalsProvider"_s,
                 u"creatorPlatformGoalProgressProvider"_s}
         + kFocusViews + QStringList{u"focusWeeklyPlanProvider"_s, u"calendarEventsProvider"_s}},
    {"invalidateCreatorDocument",
     [](const ProviderRef &ref) { ProviderCreatorCommandInvalidator(ref).invalidateCreatorDocument(3); },
     {u"creatorIdeaDetailProvider(3)"_s, u"creatorWorkspacePageProvider"_s, u"creatorIdeaStatsProvider"_s,
      u"creatorIdeaSearchProvider"_s}},
    {"invalidateCreatorTimeHistory",
     [](const ProviderRef &ref) { ProviderCreatorCommandInvalidator(ref).invalidateCreatorTimeHistory(); },
     {u"creatorIdeaTimeEntriesProvider"_s}},
    {"invalidateCreatorIdeaMetadata",
     [](const ProviderRef &ref) { ProviderCreatorProductionStageCommandInvalidator(ref).invalidateCreatorIdeaMetadata(3); },
     {u"creatorIdeaMetadataProvider(3)"_s, u"creatorWorkspaceSummaryProvider"_s, u"creatorWorkspacePageProvider"_s,
      u"creatorIdeaStatsProvider"_s, u"creatorIdeaSearchProvider"_s, u"creatorArchivedIdeaPageProvider"_s,
      u"calendarEventsProvider"_s}},
    {"invalidateCreatorCollaborations",
     [](const ProviderRef &ref) { ProviderCreatorCollaborationCommandInvalidator(ref).invalidateCreatorCollaborations(); },
     {u"creatorCollaborationWorkspaceProvider"_s}},
};

TEST(ViewInvalidators, EachOperationInvalidatesExactlyItsProvidersInOrder)
{
    // No database is bound here. An invalidation is recorded by name even if nobody has read the
    // provider, so the rows need no loaded values.
    ProviderContainer container;
    // The rows can share the container because the recorder is set for one call and cleared after
    // it, so a row sees only its own invalidations.
    for (const InvalidatorCase &c : kInvalidatorCases) {
        // Every row fails on the same line below; the trace tells which operation it was.
        SCOPED_TRACE(c.operation);
        // The helper also checks each recorded name against the registry, so an invalidator that
        // names an unknown provider fails here even if the table repeats the same wrong name.
        EXPECT_EQ(invalidationsOf(container, [&] { c.run(container.ref()); }), c.invalidated);
    }
}

// The table shows only that a raise was asked for, as "+focusTimeSnapshotRevisionProvider". This
// test reads the counter itself, which goes from 0 to 1 to 2 over two calls.
TEST(ViewInvalidators, TimerHistoryRaisesTheSnapshotRevisionByOne)
{
    ProviderContainer container;
    ProviderTimerHistoryCommandInvalidator invalidator(container.ref());
    // Called before anything reads the counter. The raise must still count from the initial 0, and
    // not be lost because no value existed yet.
    invalidator.invalidateTimerHistoryData();
    EXPECT_EQ(container.read(focusTimeSnapshotRevisionProvider), 1) << "a counter nobody read yet starts at 0";
    // The same invalidator is used again, after a read in between: each call raises the counter by
    // one, whether or not its value was already built.
    invalidator.invalidateTimerHistoryData();
    EXPECT_EQ(container.read(focusTimeSnapshotRevisionProvider), 2);
}

// The names above reach the values: one member goes, the others stay.
TEST(ViewInvalidators, AMemberInvalidationLeavesTheOtherMembersCached)
{
    testing::ProviderDatabase db;
    ProviderContainer &container = db.container;
    // Both members stay watched to the end of the test, so a later change of their state comes
    // from the invalidations and not from a lack of listeners. The database is fresh and no task
    // is inserted; the test asks only whether a member is loading, not what it found.
    const ProviderSubscription first = container.listen(taskByIdProvider(1), [](const auto &) {});
    const ProviderSubscription second = container.listen(taskByIdProvider(2), [](const auto &) {});
    // Both first loads have to finish before anything is invalidated. A member still in its first
    // load would fail the checks that expect it to stay, and would satisfy the last check without
    // any invalidation.
    ASSERT_TRUE(testing::waitUntil([&] {
        return !container.read(taskByIdProvider(1)).isLoading() && !container.read(taskByIdProvider(2)).isLoading();
    }));

    // This call still invalidates the task lists and the focus views, but it names no member of
    // the task family. With an id of 7 it would add "taskByIdProvider(7)", as the two table rows
    // for this operation show.
    ProviderTaskRecurrenceCommandInvalidator(container.ref()).invalidateRecurrenceData(std::nullopt);
    // Read without running the event loop in between. Had the member been invalidated, it would be
    // loading at this point, as member 2 is at the end of the test.
    EXPECT_FALSE(container.read(taskByIdProvider(1)).isLoading()) << "without a task id every member stays";

    // The id is the key of the member, so of the two watched members only the second may lose its
    // value.
    ProviderTaskCommandInvalidator(container.ref()).invalidateTaskById(2);
    EXPECT_FALSE(container.read(taskByIdProvider(1)).isLoading());
    // The loop has not run since the invalidation, and values are delivered through it. The new
    // load therefore cannot have finished yet, and the loading state is certain to be seen.
    EXPECT_TRUE(container.read(taskByIdProvider(2)).isLoading()) << "the member of task 2 loads again";
}

} // namespace
} // namespace orvel
