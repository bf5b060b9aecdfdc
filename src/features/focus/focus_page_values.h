#pragma once

#include "providers/container/async_value.h"
#include "application/focus/focus_derived_data.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <optional>
#include <vector>

namespace orvel {

// The values the content of the focus page is drawn from; each holds a value (the page shows
// its content only then), shared with the page rather than copied.
struct FocusPageInputs {
    AsyncValue<std::vector<Category>> allCategories; // deleted ones included
    AsyncValue<std::vector<Task>> tasks;             // the workspace tasks
    AsyncValue<std::vector<Routine>> routines;
    AsyncValue<FocusDerivedData> derived;
    AsyncValue<FocusTimeSnapshot> snapshot;
    bool creatorEnabled = false;
    std::optional<AsyncValue<CreatorWorkspace>> creator; // only while the creator workspace is on

    // The creator workspace while it counts, else null.
    const CreatorWorkspace *creatorWorkspace() const
    {
        return creatorEnabled && creator && creator->hasValue() ? &creator->value() : nullptr;
    }
};

} // namespace orvel
