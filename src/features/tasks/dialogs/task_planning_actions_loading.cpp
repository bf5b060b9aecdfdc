/*
 * Loads the categories and, when the creator feature is on, the platforms side by side, and calls
 * back once both have settled. The callback receives a reader rather than the values, so a failed
 * load throws where the caller reads it and can catch it.
 */
#include "features/tasks/dialogs/task_planning_actions_loading.h"

#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/shell/shell_providers.h"

namespace orvel {

void loadTaskAssignmentTargets(const ProviderContainer &container,
                               std::function<void(std::function<TaskAssignmentTargets()> targets)> loaded)
{
    using Categories = AsyncValue<std::vector<Category>>;
    using Platforms = AsyncValue<std::vector<CreatorPlatform>>;
    const auto categories = std::make_shared<Categories>();
    // Starts as loaded and empty, so with the feature off the reader returns no platforms instead
    // of touching a value that was never loaded.
    const auto platforms = std::make_shared<Platforms>(Platforms::data(std::vector<CreatorPlatform>{}));
    const auto join = TaskPlanningJoin::create([categories, platforms, loaded = std::move(loaded)] {
        loaded([categories, platforms] {
            return TaskAssignmentTargets{categories->value(), platforms->value()};
        });
    });
    whenProviderSettled(container, categoriesProvider,
                        [categories, done = join->part()](const Categories &value) {
                            *categories = value;
                            done();
                        });
    if (container.read(creatorFeatureProvider)) {
        whenProviderSettled(container, creatorPlatformsProvider,
                            [platforms, done = join->part()](const Platforms &value) {
                                *platforms = value;
                                done();
                            });
    }
    // Needed even with a single load, because the join stays closed until it is sealed.
    join->seal();
}

} // namespace orvel
