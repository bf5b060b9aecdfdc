#pragma once

namespace orvel {

// How the time record commands tell the views that task or category time changed.
class TimeEntryCommandInvalidator {
public:
    virtual ~TimeEntryCommandInvalidator() = default;

    virtual void invalidateTaskTimeData() = 0;
    virtual void invalidateCategoryTimeData() = 0;
};

} // namespace orvel
