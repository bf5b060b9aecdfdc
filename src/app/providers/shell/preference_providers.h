#pragma once

#include "app/providers/container/controller_provider.h"
#include "app/providers/shell/routine_advanced_mode_controller.h"
#include "app/providers/shell/task_sort_mode_controller.h"
#include "app/providers/shell/theme_mode_controller.h"

namespace orvel {

// The window's light or dark theme; the window view and the settings page watch it.
extern const ControllerProvider<ThemeModeController> themeModeProvider;
// The routines page's simple or advanced view.
extern const ControllerProvider<RoutineAdvancedModeController> routineAdvancedModeProvider;
// The order of the tasks page.
extern const ControllerProvider<TaskSortModeController> taskSortModeProvider;

} // namespace orvel
