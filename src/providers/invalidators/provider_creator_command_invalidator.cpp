#include "providers/invalidators/provider_creator_command_invalidator.h"

namespace orvel {

void ProviderCreatorCommandInvalidator::invalidateCreatorData(std::optional<qint64> ideaId)
{
    _ref.invalidate({"creatorWorkspaceSummaryProvider", "creatorWorkspacePageProvider", "creatorIdeaStatsProvider",
                     "creatorArchivedIdeaPageProvider", "creatorIdeaSearchProvider", "creatorInventoryProvider",
                     "creatorPlatformsProvider", "creatorPlatformGoalsProvider", "creatorPlatformGoalProgressProvider"});
    if (ideaId)
        _ref.invalidateMember("creatorIdeaDetailProvider", *ideaId);
    _ref.invalidate({"focusTimeSnapshotProvider", "focusDerivedDataProvider", "focusWeeklyPlanProvider",
                     "calendarEventsProvider"});
}

void ProviderCreatorCommandInvalidator::invalidateCreatorDocument(qint64 ideaId)
{
    _ref.invalidateMember("creatorIdeaDetailProvider", ideaId);
    _ref.invalidate({"creatorWorkspacePageProvider", "creatorIdeaStatsProvider", "creatorIdeaSearchProvider"});
}

void ProviderCreatorCommandInvalidator::invalidateCreatorTimeHistory()
{
    _ref.invalidate({"creatorIdeaTimeEntriesProvider"});
}

} // namespace orvel
