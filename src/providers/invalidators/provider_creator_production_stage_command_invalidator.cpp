#include "providers/invalidators/provider_creator_production_stage_command_invalidator.h"

namespace orvel {

void ProviderCreatorProductionStageCommandInvalidator::invalidateCreatorIdeaMetadata(qint64 ideaId)
{
    _ref.invalidateMember("creatorIdeaMetadataProvider", ideaId);
    _ref.invalidate({"creatorWorkspaceSummaryProvider", "creatorWorkspacePageProvider", "creatorIdeaStatsProvider",
                     "creatorIdeaSearchProvider", "creatorArchivedIdeaPageProvider", "calendarEventsProvider"});
}

} // namespace orvel
