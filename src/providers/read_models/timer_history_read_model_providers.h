#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "providers/read_models/timer_history_overlap_query.h"
#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_history_filter.h"
#include "domain/models/timer_record_target.h"
#include "domain/models/timer_trash_entry.h"

#include <vector>

namespace orvel {

// Every target a manually entered record may be filed under.
extern const FutureProvider<std::vector<TimerRecordTarget>> timerRecordTargetsProvider;
// One page of the history, or of its trash, per filter.
extern const ProviderFamily<FutureProvider<std::vector<TimerHistoryEntry>>, TimerHistoryFilter> timerHistoryProvider;
extern const ProviderFamily<FutureProvider<std::vector<TimerTrashEntry>>, TimerHistoryFilter> timerTrashProvider;
// The records a new or edited span would overlap.
extern const ProviderFamily<FutureProvider<std::vector<TimerHistoryEntry>>, TimerHistoryOverlapQuery>
    timerHistoryOverlapsProvider;

} // namespace orvel
