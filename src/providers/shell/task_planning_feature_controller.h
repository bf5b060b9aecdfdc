#pragma once

#include "core/utils/state_controller.h"

namespace orvel {

// The task planning switch: on from the start, and nothing turns it off.
class TaskPlanningFeatureController : public StateController<bool> {
public:
    TaskPlanningFeatureController() : StateController(true) {}
};

} // namespace orvel
