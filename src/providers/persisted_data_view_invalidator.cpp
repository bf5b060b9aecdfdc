/*
 * Holds the lists of providers to drop when stored data was replaced underneath the running views.
 * The full refresh raises the notes revision, then drops the timer, task, category, budget,
 * creator, focus and routine values; the creator part is a function of its own that can also be
 * called alone. Values tied to the sync installation are kept apart in a third function, which the
 * full refresh does not call. A provider that caches stored data is refreshed by these functions
 * only if it is named in one of their lists or rebuilds through one that is.
 */
#include "providers/persisted_data_view_invalidator.h"

#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/notes/notes_providers.h"
#include "providers/store_providers.h"
#include "providers/sync/sync_account_providers.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"
#include "core/platform/network_switch.h"

namespace orvel {

void invalidatePersistedDataViews(const ProviderRef &ref)
{
    // First, so the notes views that rebuild below already see the new revision.
    ref.bump(notesDataRevisionProvider);
    // Families such as taskByIdProvider and budgetEntriesProvider are named without a key, so the
    // caller needs no list of the tasks or months that happen to be cached.
    ref.invalidate(timerHistoryProvider,
                   timerTrashProvider,
                   timerRecordTargetsProvider,
                   timerHistoryOverlapsProvider,
                   workspaceTasksProvider,
                   routineTasksProvider,
                   taskWorkspaceViewProvider,
                   workspaceTaskIndexProvider,
                   taskTreeProvider,
                   archivedTaskPageProvider,
                   archivedTaskCountProvider,
                   taskByIdProvider,
                   taskRecurrenceSeriesProvider,
                   taskRecurrenceSeriesByIdProvider,
                   taskTagsProvider,
                   taskTagsForTaskProvider,
                   categoriesProvider,
                   allCategoriesProvider,
                   categoryUsageCountsProvider,
                   categoryTimeEntryHistoryProvider,
                   taskTimeTotalsProvider,
                   taskDetailTimeEntriesProvider,
                   taskDetailTotalSecondsProvider,
                   budgetEntriesProvider,
                   budgetAllTimeTotalsProvider,
                   budgetCategoriesProvider,
                   budgetCategorySpendingProvider,
                   budgetCategoryIncomeProvider,
                   budgetSubscriptionsProvider);
    // Goes through the shared list, so a creator provider added there is covered by the full
    // refresh as well.
    invalidateCreatorDataViews(ref);
    // The focus snapshot is dropped by name here, so its revision counter needs no bump as it gets
    // after a timer history change.
    ref.invalidate(focusTimeSnapshotProvider,
                   focusDerivedDataProvider,
                   focusWeeklyPlanProvider,
                   calendarEventsProvider,
                   routinesProvider,
                   routineHeatmapTimeEntriesProvider,
                   routineLastCompletionDatesProvider,
                   routineTodayCompletionCountsProvider,
                   routineTodayDurationSecondsProvider,
                   routineCompletionCountsProvider,
                   // A view of one day's completions must not keep a replaced day either.
                   routineCompletionCountsOnDateProvider,
                   focusTaskProvider,
                   chainStatsProvider);
}

// Touches creator providers only; focus values that draw on creator data are not named here.
void invalidateCreatorDataViews(const ProviderRef &ref)
{
    ref.invalidate(creatorWorkspaceLayoutProvider,
                   creatorWorkspaceTemplatesProvider,
                   creatorWorkflowPackagesProvider,
                   creatorCustomFieldDefinitionsProvider,
                   creatorWorkspaceSummaryProvider,
                   creatorWorkspacePageProvider,
                   creatorInventoryProvider,
                   creatorIdeaDetailProvider,
                   creatorIdeaTaskSecondsProvider,
                   creatorIdeaMetadataProvider,
                   creatorProductionStagesProvider,
                   creatorPlatformsProvider,
                   creatorPlatformGoalsProvider,
                   creatorPlatformGoalProgressProvider,
                   creatorIdeaStatsProvider,
                   creatorIdeaSearchProvider,
                   creatorArchivedIdeaPageProvider,
                   creatorIdeaTimeEntriesProvider,
                   creatorCollaborationWorkspaceProvider);
}

// Needed in addition to the full refresh after a restore that replaced the installation, because
// neither function above names the notes binding or the sync repository.
void invalidateRestoredSyncInstallation(const ProviderRef &ref)
{
    // The binding rebuilds by calling bind() again on the store it watches; notesStoreProvider
    // itself is not named here.
    ref.invalidate(notesBindingProvider, syncRepositoryProvider);
    // The account controller exists only in a run with sync enabled.
    if (!isNetworkDisabled())
        ref.invalidate(syncAccountControllerProvider);
}

} // namespace orvel
