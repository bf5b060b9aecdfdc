#pragma once

#include "providers/container/future_provider.h"
#include "application/focus/focus_derived_data.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/focus_weekly_plan.h"

namespace orvel {

// The recorded-time statistics of the focus views; reloads whenever timer records change
// (the revision counter rises) or the task, category or routine list reloads.
extern const FutureProvider<FocusTimeSnapshot> focusTimeSnapshotProvider;
// The work-time summary and the ranked candidates of the focus page.
extern const FutureProvider<FocusDerivedData> focusDerivedDataProvider;
// The current week's goal with what was tracked against it and the carried debts.
extern const FutureProvider<FocusWeeklyPlan> focusWeeklyPlanProvider;

} // namespace orvel
