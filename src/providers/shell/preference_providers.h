#pragma once

#include "providers/container/controller_provider.h"
#include "providers/shell/app_tour_controller.h"
#include "providers/shell/release_highlights_controller.h"
#include "providers/shell/routine_advanced_mode_controller.h"
#include "providers/shell/sync_interval_controller.h"
#include "providers/shell/task_sort_mode_controller.h"
#include "providers/shell/theme_mode_controller.h"

namespace orvel {

// The window's light or dark theme; the window view and the settings page watch it.
extern const ControllerProvider<ThemeModeController> themeModeProvider;
// The routines page's simple or advanced view.
extern const ControllerProvider<RoutineAdvancedModeController> routineAdvancedModeProvider;
// The order of the tasks page.
extern const ControllerProvider<TaskSortModeController> taskSortModeProvider;
// Whether the first-run tour is done; the tour host and the release highlights host watch it.
extern const ControllerProvider<AppTourController> appTourControllerProvider;
// Whether this version's highlights were seen; their host, settings row and the update banner use it.
extern const ControllerProvider<ReleaseHighlightsController> releaseHighlightsControllerProvider;
// How often automatic sync polls; the scheduling host and the account settings card use it.
extern const ControllerProvider<SyncIntervalController> syncIntervalPreferenceProvider;

} // namespace orvel
