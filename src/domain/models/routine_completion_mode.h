#pragma once

#include <QString>
#include <optional>

namespace orvel {

// How a routine's completion is measured: repetitions per day or seconds per day.
enum class RoutineCompletionMode { repetitions, duration };

class RoutineCompletionModeCodec {
public:
    // Exactly "duration" is duration; anything else, and no code, is repetitions.
    static RoutineCompletionMode fromValue(const std::optional<QString> &code);
    static QString toValue(RoutineCompletionMode mode);
};

// Limits a target to its mode's bounds: 1..10000 repetitions, 60..31536000 seconds.
qint64 normalizeRoutineCompletionTarget(RoutineCompletionMode mode, qint64 target);

} // namespace orvel
