#include "domain/models/routine_completion_mode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

RoutineCompletionMode RoutineCompletionModeCodec::fromValue(const std::optional<QString> &code)
{
    return code == u"duration"_s ? RoutineCompletionMode::duration : RoutineCompletionMode::repetitions;
}

QString RoutineCompletionModeCodec::toValue(RoutineCompletionMode mode)
{
    return mode == RoutineCompletionMode::duration ? u"duration"_s : u"repetitions"_s;
}

qint64 normalizeRoutineCompletionTarget(RoutineCompletionMode mode, qint64 target)
{
    return mode == RoutineCompletionMode::duration ? std::clamp<qint64>(target, 60, 31536000)
                                                   : std::clamp<qint64>(target, 1, 10000);
}

} // namespace orvel
