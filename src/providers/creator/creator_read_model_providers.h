#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "providers/creator/creator_idea_search_result.h"
#include "providers/creator/creator_provider_keys.h"
#include "domain/models/creator/collaborations/creator_collaboration_workspace.h"
#include "domain/models/creator/creator_archived_idea_page.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_idea_detail.h"
#include "domain/models/creator/creator_inventory.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_platform_goal.h"
#include "domain/models/creator/creator_platform_goal_progress.h"
#include "domain/models/creator/creator_production_stage.h"
#include "domain/models/creator/creator_stats.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/creator/workflow/creator_workflow_package.h"

#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

// Every live idea with today's entries, without blocks.
extern const FutureProvider<CreatorWorkspace> creatorWorkspaceSummaryProvider;
// The newest active ideas with their blocks.
extern const ProviderFamily<FutureProvider<CreatorWorkspace>, CreatorWorkspacePageQuery> creatorWorkspacePageProvider;
// Idea id to the statistics of the same page.
extern const ProviderFamily<FutureProvider<std::map<qint64, CreatorIdeaStats>>, CreatorWorkspacePageQuery>
    creatorIdeaStatsProvider;
// By the search text as typed.
extern const ProviderFamily<FutureProvider<CreatorIdeaSearchResult>, QString> creatorIdeaSearchProvider;
// Block id to recorded seconds for the blocks of one idea.
extern const ProviderFamily<FutureProvider<std::map<qint64, qint64>>, qint64> creatorIdeaTaskSecondsProvider;
extern const ProviderFamily<FutureProvider<CreatorIdeaDetail>, qint64> creatorIdeaDetailProvider;
// Nothing while the creator workspace is off.
extern const ProviderFamily<FutureProvider<std::optional<CreatorContentIdea>>, qint64> creatorIdeaMetadataProvider;
// One more entry than the screen shows, so it can tell whether more exist.
extern const ProviderFamily<FutureProvider<std::vector<CreatorTimeEntry>>, CreatorIdeaTimeHistoryQuery>
    creatorIdeaTimeEntriesProvider;
extern const ProviderFamily<FutureProvider<CreatorArchivedIdeaPage>, CreatorArchivedIdeaPageQuery>
    creatorArchivedIdeaPageProvider;
extern const FutureProvider<CreatorInventory> creatorInventoryProvider;
extern const FutureProvider<std::vector<CreatorPlatform>> creatorPlatformsProvider;
extern const FutureProvider<std::vector<CreatorPlatformGoal>> creatorPlatformGoalsProvider;
extern const FutureProvider<std::vector<CreatorPlatformGoalProgress>> creatorPlatformGoalProgressProvider;
// Empty while the creator workspace is off.
extern const FutureProvider<std::vector<CreatorProductionStage>> creatorProductionStagesProvider;
// The received workflow packages; none while the creator switch is off.
extern const FutureProvider<QList<CreatorWorkflowPackageSummary>> creatorWorkflowPackagesProvider;
// The collaborations page; an empty workspace while the creator switch is off.
extern const FutureProvider<CreatorCollaborationWorkspace> creatorCollaborationWorkspaceProvider;

} // namespace orvel
