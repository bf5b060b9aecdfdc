/*
 * Creates one controller for each stored preference on the database that appDatabaseProvider
 * supplies. Watching that provider ties the controllers to it: when it supplies another database,
 * they are built anew and read their settings from there.
 */
#include "providers/shell/preference_providers.h"

#include "providers/core_providers.h"

namespace orvel {

// The controller takes a reference, so the database must exist when this builds.
const ControllerProvider<ThemeModeController> themeModeProvider(
    "themeModeProvider",
    [](ProviderRef &ref) { return std::make_shared<ThemeModeController>(*ref.watch(appDatabaseProvider)); });

const ControllerProvider<RoutineAdvancedModeController> routineAdvancedModeProvider(
    "routineAdvancedModeProvider",
    [](ProviderRef &ref) { return std::make_shared<RoutineAdvancedModeController>(*ref.watch(appDatabaseProvider)); });

const ControllerProvider<TaskSortModeController> taskSortModeProvider(
    "taskSortModeProvider",
    [](ProviderRef &ref) { return std::make_shared<TaskSortModeController>(*ref.watch(appDatabaseProvider)); });

const ControllerProvider<AppTourController> appTourControllerProvider(
    "appTourControllerProvider",
    [](ProviderRef &ref) { return std::make_shared<AppTourController>(*ref.watch(appDatabaseProvider)); });

// Passes the pointer itself, unlike the other providers here, because this controller accepts a
// null database and then skips reading and writing.
const ControllerProvider<ReleaseHighlightsController> releaseHighlightsControllerProvider(
    "releaseHighlightsControllerProvider",
    [](ProviderRef &ref) { return std::make_shared<ReleaseHighlightsController>(ref.watch(appDatabaseProvider)); });

const ControllerProvider<SyncIntervalController> syncIntervalPreferenceProvider(
    "syncIntervalPreferenceProvider",
    [](ProviderRef &ref) { return std::make_shared<SyncIntervalController>(*ref.watch(appDatabaseProvider)); });

} // namespace orvel
