#pragma once

#include "core/utils/instant.h"
#include "domain/models/category.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// How the page stands at a width: the new-routine form in one row from 760 px, the list in two
// lanes of dense cards from 900 px.
struct RoutinesPageLayout {
    bool formInOneRow = false;
    bool twoLanes = false;
    bool operator==(const RoutinesPageLayout &) const = default;
};
RoutinesPageLayout routinesPageLayoutFor(int width);

// The routines the list shows, in the routines' order: all of them for a query that is blank
// once trimmed, else those whose title or category name holds it, without regard to case. The
// highlighted routine, when shown further down, moves to the front.
std::vector<Routine> visibleRoutines(const std::vector<Routine> &routines, const std::vector<Category> &categories,
                                     const QString &query, std::optional<qint64> highlightedId);

// The routines scheduled today whose progress today is still below their current target,
// in the routines' order.
std::vector<Routine> routinesDueToday(const std::vector<Routine> &routines, const Instant &today,
                                      const std::map<qint64, qint64> &completionsToday,
                                      const std::map<qint64, qint64> &secondsToday);

// The new-routine schedule button: "Her gün" or "3 gün", " · " and the target text.
QString newRoutineScheduleLabel(const std::set<int> &weekdays, RoutineCompletionMode mode, qint64 target);

// How heavy a card is when the lanes are balanced: its tasks of today plus 4.
double routineLaneWeight(const std::vector<Task> &tasks, const Instant &today);

} // namespace orvel
