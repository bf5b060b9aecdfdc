/*
 * Drops the metadata of the one idea given, then the workspace, search, archive and calendar
 * views, which are not narrowed to that idea. The idea's detail is not named here.
 */
#include "providers/invalidators/provider_creator_production_stage_command_invalidator.h"

#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"

namespace orvel {

void ProviderCreatorProductionStageCommandInvalidator::invalidateCreatorIdeaMetadata(qint64 ideaId)
{
    _ref.invalidate(creatorIdeaMetadataProvider(ideaId));
    _ref.invalidate(creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider, creatorIdeaStatsProvider,
                    creatorIdeaSearchProvider, creatorArchivedIdeaPageProvider, calendarEventsProvider);
}

} // namespace orvel
