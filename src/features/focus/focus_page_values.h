#pragma once

#include "providers/container/async_value.h"
#include "application/focus/focus_derived_data.h"
#include "domain/models/category.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "features/focus/focus_page_state.h"

#include <optional>
#include <vector>

namespace orvel {

// One value the focus page watches: the state the provider is in now, and the last value it
// gave, which stays on screen while a refresh runs or after a refresh failed.
template <class T>
class FocusPageValue {
public:
    void take(const AsyncValue<T> &next)
    {
        _current = next;
        if (next.hasValue()) {
            _kept = next;
            ++_generation;
        }
    }
    void clear() { *this = FocusPageValue(); }

    FocusValueState state() const
    {
        return {.hasValue = _kept.hasValue(), .hasError = _current.hasError(), .loading = _current.isLoading()};
    }
    // Holds a value, or nothing before the first one.
    const AsyncValue<T> &kept() const { return _kept; }
    // Rises with every value taken, so a view can tell a new value from a status change.
    quint64 generation() const { return _generation; }

private:
    AsyncValue<T> _current;
    AsyncValue<T> _kept;
    quint64 _generation = 0;
};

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
