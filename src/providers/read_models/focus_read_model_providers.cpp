/*
 * Builds the data of the focus views in layers. The snapshot is loaded from its store, the derived
 * data combines that snapshot with the category, task and routine lists, and the weekly plan is
 * read from the goal repository for the listed categories and platforms. Each provider first
 * gathers its inputs through the ref, which also registers what makes it rebuild, and returns a
 * function that computes from the captured copies. Creator data is watched only while the creator
 * feature is on.
 */
#include "providers/read_models/focus_read_model_providers.h"

#include "providers/core_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "application/focus/focus_derived_data_builder.h"

#include <optional>

namespace orvel {
namespace {

// The ids of the records that have one, in list order.
template <class Record>
std::vector<qint64> idsOf(const std::vector<Record> &records)
{
    std::vector<qint64> ids;
    for (const Record &record : records) {
        // A record without an id is skipped, so the result can be shorter than the list: records
        // with the ids 4, none and 9 give 4 and 9.
        if (record.id())
            ids.push_back(*record.id());
    }
    return ids;
}

} // namespace

const FutureProvider<FocusTimeSnapshot> focusTimeSnapshotProvider(
    "focusTimeSnapshotProvider", [](ProviderRef &ref) -> FutureWork<FocusTimeSnapshot> {
        // The number itself is unused; watching it is what reloads the snapshot when a timer
        // history change raises it.
        ref.watch(focusTimeSnapshotRevisionProvider);
        // Only as triggers: a reload of any of these lists reloads the snapshot, which
        // reads none of their values.
        ref.watchFuture(workspaceTasksProvider);
        ref.watchFuture(categoriesProvider);
        ref.watchFuture(routinesProvider);
        const bool creatorEnabled = ref.watch(creatorFeatureProvider);
        const auto store = ref.watch(focusTimeSnapshotRepositoryProvider);
        return [store, creatorEnabled] { return store->load(creatorEnabled); };
    });

const FutureProvider<FocusDerivedData> focusDerivedDataProvider(
    "focusDerivedDataProvider", [](ProviderRef &ref) -> FutureWork<FocusDerivedData> {
        const auto categories = ref.watchFuture(categoriesProvider);
        const auto allCategories = ref.watchFuture(allCategoriesProvider);
        const auto workspaceTasks = ref.watchFuture(workspaceTasksProvider);
        const auto routines = ref.watchFuture(routinesProvider);
        const auto lastCompletions = ref.watchFuture(routineLastCompletionDatesProvider);
        // Through this the derived data also follows everything that reloads the snapshot,
        // including the revision counter, which it does not watch itself.
        const auto snapshot = ref.watchFuture(focusTimeSnapshotProvider);
        // Stays empty with the creator feature off, and the builder then receives a null workspace
        // pointer.
        std::optional<ProviderFuture<CreatorWorkspace>> workspace;
        if (ref.watch(creatorFeatureProvider))
            workspace.emplace(ref.watchFuture(creatorWorkspaceSummaryProvider));
        // Captures by copy because the locals of the build step are gone by the time this function
        // runs.
        return [=] {
            return FocusDerivedDataBuilder().build(categories.get(), workspace ? &workspace->get() : nullptr,
                                                   allCategories.get(), lastCompletions.get(), routines.get(),
                                                   workspaceTasks.get(), snapshot.get());
        };
    });

const FutureProvider<FocusWeeklyPlan> focusWeeklyPlanProvider(
    "focusWeeklyPlanProvider", [](ProviderRef &ref) -> FutureWork<FocusWeeklyPlan> {
        const auto categories = ref.watchFuture(categoriesProvider);
        const bool creatorEnabled = ref.watch(creatorFeatureProvider);
        std::optional<ProviderFuture<std::vector<CreatorPlatform>>> platforms;
        // With the feature off the platforms are not watched, so a reload of theirs does not
        // rebuild the plan.
        if (creatorEnabled)
            platforms.emplace(ref.watchFuture(creatorPlatformsProvider));
        const auto goals = ref.watch(focusWeeklyGoalRepositoryProvider);
        // The store picks the current week itself.
        return [=] {
            // The ids keep the order of their lists. With the creator feature off the platform ids
            // are empty, and the flag passed along lets the store tell that from a feature that is
            // on with no platforms.
            return goals->loadCurrent(idsOf(categories.get()), platforms ? idsOf(platforms->get()) : std::vector<qint64>{},
                                      creatorEnabled);
        };
    });

} // namespace orvel
