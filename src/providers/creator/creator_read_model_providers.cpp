/*
 * Builds the read models of the content creation feature from its stores. A body runs first: it
 * watches what the result depends on, since watching is possible only while a provider builds, and
 * returns either a finished value or a callable that does the loading and holds by value what the
 * body fetched. creatorCall and storeCallByKey wrap providers that are one repository call. Each
 * family member is a separate value, so key equality decides which requests share a load. Some
 * providers check creatorFeatureProvider first and give an empty result when it is false.
 */
#include "providers/creator/creator_read_model_providers.h"

#include "providers/core_providers.h"
#include "providers/read_models/store_call.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "core/utils/text.h"
#include "domain/services/creator_workspace_stats.h"

#include <set>

namespace orvel {
namespace {

// Handed to searchIdeas as its limit, which in turn bounds the ids given to the workspace load
// that follows.
constexpr qint64 kSearchLimit = 100;

// A workspace load with the ideas' blocks, of the ideas in `ideaIds` only.
CreatorWorkspace loadIdeasWithBlocks(CreatorRepository &creator, std::set<qint64> ideaIds)
{
    return creator.loadWorkspace({.includeTasks = true, .ideaIds = std::move(ideaIds)});
}

// Fixes the repository for the providers without a key, so each gives just the call to run on it.
template <class Call>
auto creatorCall(Call call)
{
    return storeCall(creatorRepositoryProvider, std::move(call));
}

} // namespace

const FutureProvider<CreatorWorkspace> creatorWorkspaceSummaryProvider(
    "creatorWorkspaceSummaryProvider",
    creatorCall([](CreatorRepository &creator) { return creator.loadWorkspace({.includeTodayEntries = true}); }),
    ProviderLifetime::autoDispose);

// The limit is the whole key: limits 20 and 40 are two members, each with its own load, while two
// requests for 20 share one.
const ProviderFamily<FutureProvider<CreatorWorkspace>, CreatorWorkspacePageQuery> creatorWorkspacePageProvider(
    "creatorWorkspacePageProvider",
    storeCallByKey<CreatorWorkspacePageQuery>(creatorRepositoryProvider,
                                              [](CreatorRepository &creator, const CreatorWorkspacePageQuery &query) {
                                                  return creator.loadWorkspace(
                                                      {.includeTasks = true, .activeIdeaLimit = query.activeIdeaLimit});
                                              }));

const ProviderFamily<FutureProvider<std::map<qint64, CreatorIdeaStats>>, CreatorWorkspacePageQuery> creatorIdeaStatsProvider(
    "creatorIdeaStatsProvider",
    [](ProviderRef &ref, const CreatorWorkspacePageQuery &query) -> FutureWork<std::map<qint64, CreatorIdeaStats>> {
        // Depends on the page member of the same query, so both describe the same ideas. The work
        // starts once that page has settled, so get() never waits; when the page load failed,
        // get() throws its error and this provider fails with it.
        const auto page = ref.watchFuture(creatorWorkspacePageProvider(query));
        return [page] { return buildCreatorIdeaStats(page.get()); };
    });

const ProviderFamily<FutureProvider<CreatorIdeaSearchResult>, QString> creatorIdeaSearchProvider(
    "creatorIdeaSearchProvider", [](ProviderRef &ref, const QString &text) -> FutureWork<CreatorIdeaSearchResult> {
        // Trimmed here and not in the key, so "film" and " film" are two members that run the same
        // search.
        const QString query = trimEcma(text);
        // A blank search ends at once, before the repository is watched, so it neither queries the
        // store nor depends on it.
        if (query.isEmpty())
            return CreatorIdeaSearchResult::empty();
        const auto creator = ref.watch(creatorRepositoryProvider);
        return [creator, query] {
            std::vector<CreatorContentIdea> found = creator->searchIdeas(query, kSearchLimit);
            // Returns before the workspace load, so that load is never asked for an empty set of
            // ids.
            if (found.empty())
                return CreatorIdeaSearchResult::empty();
            std::set<qint64> ids;
            for (const CreatorContentIdea &idea : found)
                ids.insert(*idea.id());
            // Loads only the ideas found, so the statistics cover those and no others. Each found
            // idea must carry an id, as the loop above dereferences it.
            const CreatorWorkspace workspace = loadIdeasWithBlocks(*creator, std::move(ids));
            return CreatorIdeaSearchResult{std::move(found), buildCreatorIdeaStats(workspace)};
        };
    });

const ProviderFamily<FutureProvider<std::map<qint64, qint64>>, qint64> creatorIdeaTaskSecondsProvider(
    "creatorIdeaTaskSecondsProvider", [](ProviderRef &ref, qint64 ideaId) -> FutureWork<std::map<qint64, qint64>> {
        ref.watch(focusTimeSnapshotRevisionProvider); // reloads after timer records change
        const auto creator = ref.watch(creatorRepositoryProvider);
        // The braces make a set of one: for idea 7 the workspace is loaded for idea 7 alone, and
        // the seconds are taken from that.
        return [creator, ideaId] { return loadIdeasWithBlocks(*creator, {ideaId}).taskSeconds(); };
    });

const ProviderFamily<FutureProvider<CreatorIdeaDetail>, qint64> creatorIdeaDetailProvider(
    "creatorIdeaDetailProvider",
    storeCallByKey<qint64>(creatorRepositoryProvider,
                           [](CreatorRepository &creator, qint64 ideaId) { return creator.loadIdeaDetail(ideaId); }));

const ProviderFamily<FutureProvider<std::optional<CreatorContentIdea>>, qint64> creatorIdeaMetadataProvider(
    "creatorIdeaMetadataProvider", [](ProviderRef &ref, qint64 ideaId) -> FutureWork<std::optional<CreatorContentIdea>> {
        // With the feature off the result is an empty optional and the stage repository is not
        // watched. The flag itself is watched, so switching it on rebuilds this provider and
        // reaches the load below.
        if (!ref.watch(creatorFeatureProvider))
            return std::optional<CreatorContentIdea>();
        const auto stages = ref.watch(creatorProductionStageRepositoryProvider);
        return [stages, ideaId] { return stages->loadIdeaMetadata(ideaId); };
    });

const ProviderFamily<FutureProvider<std::vector<CreatorTimeEntry>>, CreatorIdeaTimeHistoryQuery>
    creatorIdeaTimeEntriesProvider(
        "creatorIdeaTimeEntriesProvider",
        storeCallByKey<CreatorIdeaTimeHistoryQuery>(creatorRepositoryProvider,
                                                    [](CreatorRepository &creator, const CreatorIdeaTimeHistoryQuery &query) {
                                                        // Asks for one entry more than the query's count, so
                                                        // a longer result shows that further records exist:
                                                        // for a count of 20 it asks for 21, and 21 entries
                                                        // back mean there are more than 20. Readers must
                                                        // expect that extra entry in the value.
                                                        return creator.listTimeEntriesForIdea(query.ideaId, query.count + 1);
                                                    }));

const ProviderFamily<FutureProvider<CreatorArchivedIdeaPage>, CreatorArchivedIdeaPageQuery> creatorArchivedIdeaPageProvider(
    "creatorArchivedIdeaPageProvider",
    storeCallByKey<CreatorArchivedIdeaPageQuery>(creatorRepositoryProvider,
                                                 [](CreatorRepository &creator, const CreatorArchivedIdeaPageQuery &query) {
                                                     // Passes on the page size alone, in step with the
                                                     // key, whose equality ignores the offset: offsets 0
                                                     // and 50 with size 50 are one member. Using the
                                                     // offset here would let the first request decide the
                                                     // result for both.
                                                     return creator.listArchivedIdeas(query.pageSize);
                                                 }));

const FutureProvider<CreatorInventory> creatorInventoryProvider(
    "creatorInventoryProvider", creatorCall([](CreatorRepository &creator) { return creator.loadInventory(); }),
    ProviderLifetime::autoDispose);

const FutureProvider<std::vector<CreatorPlatform>> creatorPlatformsProvider(
    "creatorPlatformsProvider", creatorCall([](CreatorRepository &creator) { return creator.listPlatforms(); }),
    ProviderLifetime::autoDispose);

const FutureProvider<std::vector<CreatorPlatformGoal>> creatorPlatformGoalsProvider(
    "creatorPlatformGoalsProvider", creatorCall([](CreatorRepository &creator) { return creator.listPlatformGoals(); }),
    ProviderLifetime::autoDispose);

const FutureProvider<std::vector<CreatorPlatformGoalProgress>> creatorPlatformGoalProgressProvider(
    "creatorPlatformGoalProgressProvider", [](ProviderRef &ref) -> FutureWork<std::vector<CreatorPlatformGoalProgress>> {
        const auto creator = ref.watch(creatorRepositoryProvider);
        // Read when the body runs, not when the work does, so the progress is measured at the
        // moment of the build and stays at that moment until the provider is rebuilt.
        const Instant now = Instant::now();
        return [creator, now] { return creator->listPlatformGoalProgress(now); };
    },
    ProviderLifetime::autoDispose);

const FutureProvider<std::vector<CreatorProductionStage>> creatorProductionStagesProvider(
    "creatorProductionStagesProvider", [](ProviderRef &ref) -> FutureWork<std::vector<CreatorProductionStage>> {
        // The flag is checked before the repository is watched, so with the feature off the list
        // is empty and no store is touched.
        if (!ref.watch(creatorFeatureProvider))
            return std::vector<CreatorProductionStage>();
        const auto stages = ref.watch(creatorProductionStageRepositoryProvider);
        return [stages] { return stages->loadStages(); };
    },
    ProviderLifetime::autoDispose);

const FutureProvider<QList<CreatorWorkflowPackageSummary>> creatorWorkflowPackagesProvider(
    "creatorWorkflowPackagesProvider", [](ProviderRef &ref) -> FutureWork<QList<CreatorWorkflowPackageSummary>> {
        if (!ref.watch(creatorFeatureProvider))
            return QList<CreatorWorkflowPackageSummary>();
        // Reached only with the feature on; the callable keeps its own copy of what watch
        // returned, because the ref can no longer watch once the body has ended.
        const auto packages = ref.watch(creatorWorkflowPackageStoreProvider);
        return [packages] { return packages->loadSummaries(); };
    },
    ProviderLifetime::autoDispose);

const FutureProvider<CreatorCollaborationWorkspace> creatorCollaborationWorkspaceProvider(
    "creatorCollaborationWorkspaceProvider", [](ProviderRef &ref) -> FutureWork<CreatorCollaborationWorkspace> {
        // A default workspace stands for the feature being off, so a view gets a settled value and
        // not an error or endless loading.
        if (!ref.watch(creatorFeatureProvider))
            return CreatorCollaborationWorkspace();
        const auto collaborations = ref.watch(creatorCollaborationRepositoryProvider);
        return [collaborations] { return collaborations->loadWorkspace(); };
    },
    ProviderLifetime::autoDispose);

} // namespace orvel
