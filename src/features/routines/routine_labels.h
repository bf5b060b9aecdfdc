#pragma once

#include "core/utils/instant.h"
#include "domain/models/routine.h"

#include <QString>

namespace orvel {

// "Her gün" for all seven days, "Gün seçilmedi" for none, else the days' short names joined
// by " · ".
QString routineScheduleLabel(const Routine &routine);
// Whole minutes and hours of a target: "45 dk", "2 sa", "1 sa 05 dk"; seconds beyond the
// minute are dropped.
QString formatRoutineSeconds(qint64 seconds);
// "3 tekrar", or the time of a duration target.
QString routineCompletionTargetText(RoutineCompletionMode mode, qint64 target);
// The routine's current target and " hedefi".
QString routineCompletionTargetLabel(const Routine &routine);
// The day's progress against the target in force that day: "2/3 tekrar" or "12 dk / 30 dk".
QString routineCompletionProgressLabel(const Routine &routine, const Instant &day, qint64 trackedSeconds,
                                       qint64 completions);

} // namespace orvel
