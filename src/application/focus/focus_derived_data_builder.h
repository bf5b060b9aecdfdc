#pragma once

#include "application/focus/focus_derived_data.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "domain/services/focus_prioritizer.h"

#include <map>
#include <optional>
#include <vector>

namespace orvel {

// Builds the focus page's derived data from values alone, with the prioritizer's default
// weights.
class FocusDerivedDataBuilder {
public:
    // `categories` are those in use, `allCategories` include the deleted ones; `workspace`
    // is null while the creator feature is off. `now` defaults to the current local time.
    FocusDerivedData build(const std::vector<Category> &categories, const CreatorWorkspace *workspace,
                           const std::vector<Category> &allCategories,
                           const std::map<qint64, Instant> &routineLastCompletion,
                           const std::vector<Routine> &routines, const std::vector<Task> &workspaceTasks,
                           const FocusTimeSnapshot &snapshot, std::optional<Instant> now = std::nullopt) const;

private:
    FocusPrioritizer _prioritizer;
};

} // namespace orvel
