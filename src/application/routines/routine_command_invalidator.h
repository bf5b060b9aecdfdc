#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

// How the routine commands tell the views that routine data changed.
class RoutineCommandInvalidator {
public:
    virtual ~RoutineCommandInvalidator() = default;

    // `completionsOf` is the one routine whose completions changed; with none, any routine's may have.
    virtual void invalidateRoutineData(std::optional<qint64> completionsOf) = 0;
};

} // namespace orvel
