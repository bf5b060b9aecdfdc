/*
 * Gives creator writes three reaches of invalidation. The broad one covers the idea lists,
 * platforms and goals plus the focus and calendar views, the document one stays with the views of
 * idea content, and the last covers the time history, which the other two do not name.
 */
#include "providers/invalidators/provider_creator_command_invalidator.h"

#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"

namespace orvel {

void ProviderCreatorCommandInvalidator::invalidateCreatorData(std::optional<qint64> ideaId)
{
    _ref.invalidate(creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider, creatorIdeaStatsProvider,
                    creatorArchivedIdeaPageProvider, creatorIdeaSearchProvider, creatorInventoryProvider,
                    creatorPlatformsProvider, creatorPlatformGoalsProvider, creatorPlatformGoalProgressProvider);
    // Without an id no idea's detail is named, while the lists are still dropped.
    if (ideaId)
        _ref.invalidate(creatorIdeaDetailProvider(*ideaId));
    _ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider, focusWeeklyPlanProvider,
                    calendarEventsProvider);
}

void ProviderCreatorCommandInvalidator::invalidateCreatorDocument(qint64 ideaId)
{
    _ref.invalidate(creatorIdeaDetailProvider(ideaId));
    // The workspace summary is left out: it holds ideas without their blocks.
    _ref.invalidate(creatorWorkspacePageProvider, creatorIdeaStatsProvider, creatorIdeaSearchProvider);
}

void ProviderCreatorCommandInvalidator::invalidateCreatorTimeHistory()
{
    _ref.invalidate(creatorIdeaTimeEntriesProvider);
}

} // namespace orvel
