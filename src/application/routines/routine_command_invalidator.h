#pragma once

namespace orvel {

// How the routine commands tell the views that routine data changed.
class RoutineCommandInvalidator {
public:
    virtual ~RoutineCommandInvalidator() = default;

    virtual void invalidateRoutineData() = 0;
};

} // namespace orvel
