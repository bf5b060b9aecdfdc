/*
 * Clamps a target to the range of its mode, so 0 becomes 1 repetition or 60 seconds.
 */
#include "domain/models/routine_completion_mode.h"

#include <algorithm>

namespace orvel {

qint64 normalizeRoutineCompletionTarget(RoutineCompletionMode mode, qint64 target)
{
    return mode == RoutineCompletionMode::duration ? std::clamp<qint64>(target, 60, 31536000)
                                                   : std::clamp<qint64>(target, 1, 10000);
}

} // namespace orvel
