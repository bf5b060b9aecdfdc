#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/routine.h"

#include <QString>
#include <map>
#include <vector>

namespace orvel {

// The user's routines with their platforms, and the completions of each day. Days are
// given as instants and count by their own calendar day.
class RoutineRepository {
public:
    virtual ~RoutineRepository() = default;

    // The live routines, oldest first, each with its platform ids.
    virtual std::vector<Routine> list() = 0;
    // Stores a new routine; without a target history it gets one snapshot of its creation day.
    virtual Routine create(const Routine &routine) = 0;
    // A change of mode or target takes effect from today; refused for a routine that is gone.
    // Writes what `edited` changed from `opened` (the routine as the screen read it) over the
    // routine as stored now; a field changed elsewhere to another value refuses the write.
    virtual void update(const Routine &edited, const Routine &opened) = 0;
    // Deletes the routine with its tasks, completions and time entries.
    virtual void deleteRoutine(qint64 routineId) = 0;
    virtual void incrementCompletion(qint64 routineId, const Instant &date) = 0;
    // Takes back the newest completion of the day, if there is one.
    virtual void decrementCompletion(qint64 routineId, const Instant &date) = 0;

    // Routine id to the number of completions on the date's day.
    virtual std::map<qint64, qint64> listTodayCompletionCounts(const Instant &date) = 0;
    // Day key to the routine's completions, for the days first..last (both included).
    virtual std::map<QString, qint64> listCompletionCountsBetween(qint64 routineId, const Instant &firstDate,
                                                                  const Instant &lastDate) = 0;
    // Routine id to the local midnight of its last day with a completion.
    virtual std::map<qint64, Instant> listLastCompletionDates() = 0;
    // Routine id to the tracked seconds that fall on the date's local day.
    virtual std::map<qint64, qint64> listTodayDurationSeconds(const Instant &date) = 0;
    // The platforms a routine timer attributes its time to, by id, with 0 seconds.
    virtual std::vector<CreatorPlatformAttribution> listPlatformAttributions(const std::vector<qint64> &platformIds) = 0;
};

} // namespace orvel
