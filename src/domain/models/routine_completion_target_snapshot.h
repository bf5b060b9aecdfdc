#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/routine_completion_mode.h"

#include <optional>

namespace orvel {

// A routine's completion target from `effectiveDate` (a local midnight) on.
class RoutineCompletionTargetSnapshot {
public:
    // Holds the values as given; JSON reading and writing normalise the target.
    RoutineCompletionTargetSnapshot(Instant effectiveDate, RoutineCompletionMode mode, qint64 target)
        : _effectiveDate(effectiveDate), _mode(mode), _target(target)
    {
    }

    // Nothing for a value that is not a map, an "effective_date" that is not an instant,
    // or a "target" whose text is not a decimal integer (so 30.0 gives nothing).
    static std::optional<RoutineCompletionTargetSnapshot> fromJson(const Json &value);
    // {"effective_date": date key, "mode": code, "target": normalised target}
    Json toJson() const;

    const Instant &effectiveDate() const { return _effectiveDate; }
    RoutineCompletionMode mode() const { return _mode; }
    qint64 target() const { return _target; }

    bool operator==(const RoutineCompletionTargetSnapshot &other) const = default;

private:
    Instant _effectiveDate;
    RoutineCompletionMode _mode;
    qint64 _target;
};

} // namespace orvel
