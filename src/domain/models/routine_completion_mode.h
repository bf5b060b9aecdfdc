#pragma once

#include "core/utils/enum_table.h"

#include <QtGlobal>

namespace orvel {

// How a routine's completion is measured: repetitions per day or seconds per day.
enum class RoutineCompletionMode { repetitions, duration };

template <>
struct EnumTable<RoutineCompletionMode> {
    static constexpr EnumEntry<RoutineCompletionMode> entries[] = {
        {RoutineCompletionMode::repetitions, u"repetitions"},
        {RoutineCompletionMode::duration, u"duration"},
    };
};

// Limits a target to its mode's bounds: 1..10000 repetitions, 60..31536000 seconds.
qint64 normalizeRoutineCompletionTarget(RoutineCompletionMode mode, qint64 target);

} // namespace orvel
