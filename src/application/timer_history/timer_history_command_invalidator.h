#pragma once

namespace orvel {

// How the timer history commands tell the views that time records changed.
class TimerHistoryCommandInvalidator {
public:
    virtual ~TimerHistoryCommandInvalidator() = default;

    virtual void invalidateTimerHistoryData() = 0;
};

} // namespace orvel
