#include "providers/persisted_data_view_invalidator.h"

#include "core/platform/network_switch.h"

namespace orvel {

void invalidatePersistedDataViews(const ProviderRef &ref)
{
    // First, so the notes views that rebuild below already see the new revision.
    ref.bump("notesDataRevisionProvider");
    ref.invalidate({"timerHistoryProvider",
                    "timerTrashProvider",
                    "timerRecordTargetsProvider",
                    "timerHistoryOverlapsProvider",
                    "workspaceTasksProvider",
                    "routineTasksProvider",
                    "taskWorkspaceViewProvider",
                    "taskTreeProvider",
                    "archivedTaskPageProvider",
                    "archivedTaskCountProvider",
                    "taskByIdProvider",
                    "taskRecurrenceSeriesProvider",
                    "taskRecurrenceSeriesByIdProvider",
                    "taskTagsProvider",
                    "taskTagsForTaskProvider",
                    "categoriesProvider",
                    "allCategoriesProvider",
                    "categoryUsageCountsProvider",
                    "categoryTimeEntryHistoryProvider",
                    "taskTimeTotalsProvider",
                    "taskDetailTimeEntriesProvider",
                    "taskDetailTotalSecondsProvider",
                    "budgetEntriesProvider",
                    "budgetAllTimeTotalsProvider",
                    "budgetCategoriesProvider",
                    "budgetCategorySpendingProvider",
                    "budgetCategoryIncomeProvider",
                    "budgetSubscriptionsProvider"});
    invalidateCreatorDataViews(ref);
    ref.invalidate({"focusTimeSnapshotProvider",
                    "focusDerivedDataProvider",
                    "focusWeeklyPlanProvider",
                    "calendarEventsProvider",
                    "routinesProvider",
                    "routineHeatmapTimeEntriesProvider",
                    "routineLastCompletionDatesProvider",
                    "routineTodayCompletionCountsProvider",
                    "routineTodayDurationSecondsProvider",
                    "routineCompletionCountsProvider",
                    // A view of one day's completions must not keep a replaced day either.
                    "routineCompletionCountsOnDateProvider",
                    "focusTaskProvider",
                    "chainStatsProvider"});
}

void invalidateCreatorDataViews(const ProviderRef &ref)
{
    ref.invalidate({"creatorWorkspaceLayoutProvider",
                    "creatorWorkspaceTemplatesProvider",
                    "creatorWorkflowPackagesProvider",
                    "creatorCustomFieldDefinitionsProvider",
                    "creatorWorkspaceSummaryProvider",
                    "creatorWorkspacePageProvider",
                    "creatorInventoryProvider",
                    "creatorIdeaDetailProvider",
                    "creatorIdeaTaskSecondsProvider",
                    "creatorIdeaMetadataProvider",
                    "creatorProductionStagesProvider",
                    "creatorPlatformsProvider",
                    "creatorPlatformGoalsProvider",
                    "creatorPlatformGoalProgressProvider",
                    "creatorIdeaStatsProvider",
                    "creatorIdeaSearchProvider",
                    "creatorArchivedIdeaPageProvider",
                    "creatorIdeaTimeEntriesProvider",
                    "creatorCollaborationWorkspaceProvider"});
}

void invalidateRestoredSyncInstallation(const ProviderRef &ref)
{
    ref.invalidate({"notesBindingProvider", "syncRepositoryProvider"});
    // The account controller exists only in a run with sync enabled.
    if (!isNetworkDisabled())
        ref.invalidate({"syncAccountControllerProvider"});
}

} // namespace orvel
