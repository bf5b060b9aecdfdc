/*
 * Declares the canonical form of time tracked on a routine and the functions that take it from row
 * to payload, from payload to fields and back to JSON.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/codec/time_entry_rules.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// Time tracked on a routine, with how its seconds split over creator platforms.
struct CanonicalRoutineTimeEntryFields {
    QString syncId;
    QString routineSyncId;
    // Keeps span, note and source in one value, so the timer helpers can fill and write them
    // together.
    CanonicalTimerRecord record;
    std::optional<QString> categorySyncId;
    std::vector<CanonicalPlatformAttributionPayload> platformAttributions;

    // Compares member by member, so the same attributions in another order count as different.
    bool operator==(const CanonicalRoutineTimeEntryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalRoutineTimeEntryFields &fields);
using CanonicalRoutineTimeEntryPayload = CanonicalPayloadOf<CanonicalRoutineTimeEntryFields>;

Json encodeRoutineTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalRoutineTimeEntryPayload decodeRoutineTimeEntryPayload(const Json &payload);

} // namespace orvel
