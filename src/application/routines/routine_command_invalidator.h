#pragma once

#include <QtGlobal>

namespace orvel {

// How the routine commands tell the views that routine data changed.
class RoutineCommandInvalidator {
public:
    virtual ~RoutineCommandInvalidator() = default;

    // Any routine, its completions, its tasks or its time records may have changed.
    virtual void invalidateRoutineData() = 0;
    // Only the completions of `routineId` changed: a repetition was added or taken back.
    virtual void invalidateRoutineCompletions(qint64 routineId) = 0;
};

} // namespace orvel
