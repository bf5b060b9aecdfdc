#pragma once

namespace orvel {

// How the weekly goal commands tell the views that the week's plan changed.
class FocusWeeklyGoalCommandInvalidator {
public:
    virtual ~FocusWeeklyGoalCommandInvalidator() = default;

    virtual void invalidateWeeklyGoalData() = 0;
};

} // namespace orvel
