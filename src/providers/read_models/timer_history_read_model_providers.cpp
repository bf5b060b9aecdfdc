/*
 * Exposes the timer history store as separate read models for record targets, history, trash and
 * overlaps. Each is a single repository call made through the storeCall helpers, and none is built
 * from another. The families keep one result per filter or span.
 */
#include "providers/read_models/timer_history_read_model_providers.h"

#include "providers/read_models/store_call.h"
#include "providers/store_providers.h"

namespace orvel {

// With autoDispose the list is let go once nothing watches it, so a later watch queries the
// targets again.
const FutureProvider<std::vector<TimerRecordTarget>> timerRecordTargetsProvider(
    "timerRecordTargetsProvider",
    storeCall(timerHistoryRepositoryProvider, [](TimerHistoryRepository &history) { return history.listTargets(); }),
    ProviderLifetime::autoDispose);

const ProviderFamily<FutureProvider<std::vector<TimerHistoryEntry>>, TimerHistoryFilter> timerHistoryProvider(
    "timerHistoryProvider",
    storeCallByKey<TimerHistoryFilter>(timerHistoryRepositoryProvider,
                                       [](TimerHistoryRepository &history, const TimerHistoryFilter &filter) {
                                           return history.list(filter);
                                       }));

// Uses the same key type as timerHistoryProvider but a different query and entry type, so one
// filter can address both without mixing their results.
const ProviderFamily<FutureProvider<std::vector<TimerTrashEntry>>, TimerHistoryFilter> timerTrashProvider(
    "timerTrashProvider",
    storeCallByKey<TimerHistoryFilter>(timerHistoryRepositoryProvider,
                                       [](TimerHistoryRepository &history, const TimerHistoryFilter &filter) {
                                           return history.listTrash(filter);
                                       }));

const ProviderFamily<FutureProvider<std::vector<TimerHistoryEntry>>, TimerHistoryOverlapQuery> timerHistoryOverlapsProvider(
    "timerHistoryOverlapsProvider",
    storeCallByKey<TimerHistoryOverlapQuery>(timerHistoryRepositoryProvider,
                                             [](TimerHistoryRepository &history, const TimerHistoryOverlapQuery &span) {
                                                 // When a record from 10:00 to 11:00 is edited, its
                                                 // identity keeps it out of its own result. The
                                                 // identity is part of the key, so the same span
                                                 // without one is a separate query.
                                                 return history.findOverlaps(span.startedAt, span.endedAt,
                                                                             span.excludingIdentity);
                                             }));

} // namespace orvel
