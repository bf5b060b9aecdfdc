#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "providers/shell/creator_feature_controller.h"
#include "providers/shell/task_planning_feature_controller.h"

namespace orvel {

// Whether the creator workspace is on; the creator sections and every creator read model follow it.
extern const ControllerProvider<CreatorFeatureController> creatorFeatureProvider;
// Collaborations are offered exactly when the creator workspace is.
extern const Provider<bool> creatorCollaborationFeatureProvider;
// Always on; the calendar projects recurring tasks while it is.
extern const ControllerProvider<TaskPlanningFeatureController> taskPlanningFeatureProvider;

} // namespace orvel
