#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_enums.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// Which completion target was in force from which day on.
struct CanonicalRoutineTargetEntry {
    QString effectiveDate;
    CanonicalRoutineCompletionMode mode = CanonicalRoutineCompletionMode::repetitions;
    qint64 target = 1;

    bool operator==(const CanonicalRoutineTargetEntry &) const = default;
};

// A routine with its week, its completion mode and target and their history, its category
// and its creator platforms (the routine's platform links travel inside it).
struct CanonicalRoutineFields {
    QString syncId;
    QString title;
    Instant createdAt;
    bool isArchived = false;
    std::vector<int> scheduledWeekdays; // ascending ISO weekdays
    CanonicalRoutineCompletionMode completionMode = CanonicalRoutineCompletionMode::repetitions;
    qint64 completionTarget = 1;
    std::vector<CanonicalRoutineTargetEntry> completionTargetHistory; // ascending by day
    std::optional<QString> categorySyncId;
    std::vector<QString> platformSyncIds; // ascending

    bool operator==(const CanonicalRoutineFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalRoutineFields &fields);
using CanonicalRoutinePayload = CanonicalPayloadOf<CanonicalRoutineFields>;

// A `routines` row with the derived key "platform_ids", the JSON list of its platforms'
// local ids.
Json encodeRoutinePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalRoutinePayload decodeRoutinePayload(const Json &payload);

} // namespace orvel
