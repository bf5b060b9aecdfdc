/*
 * Creates the controllers behind the shell's feature switches and derives the collaboration switch
 * from the creator one.
 */
#include "providers/shell/shell_providers.h"

#include "providers/core_providers.h"

namespace orvel {

const ControllerProvider<CreatorFeatureController> creatorFeatureProvider(
    "creatorFeatureProvider",
    [](ProviderRef &ref) { return std::make_shared<CreatorFeatureController>(*ref.watch(appDatabaseProvider)); });

// Watching the controller provider yields its bool state, so this value changes with the creator
// switch and is false until that has been read.
const Provider<bool> creatorCollaborationFeatureProvider(
    "creatorCollaborationFeatureProvider", [](ProviderRef &ref) { return ref.watch(creatorFeatureProvider); });

const ControllerProvider<TaskPlanningFeatureController> taskPlanningFeatureProvider(
    "taskPlanningFeatureProvider", [](ProviderRef &ref) {
        ref.watch(appDatabaseProvider); // rebuilt with the database, though it does not use it
        return std::make_shared<TaskPlanningFeatureController>();
    });

} // namespace orvel
