#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_enums.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

struct CanonicalTaskFields {
    QString syncId;
    QString title;
    QString description;
    CanonicalTaskStatus status = CanonicalTaskStatus::active;
    qint64 priority = 0;
    std::optional<qint64> estimatedMinutes;
    Instant createdAt;
    Instant updatedAt;
    std::optional<Instant> completedAt;
    std::optional<QString> plannedDate;
    bool isMeaningful = false;
    bool isCurrentFocus = false;
    bool isPrioritized = false;
    double sortOrder = 0;
    std::optional<QString> parentSyncId;
    std::optional<QString> categorySyncId;
    std::optional<QString> platformSyncId;
    std::optional<QString> routineSyncId;
    std::optional<QString> routineDate;
    std::optional<CanonicalTaskStatus> statusBeforeArchive;
    std::optional<QString> dueDate;
    std::optional<QString> recurrenceSeriesSyncId;
    std::optional<QString> recurrenceOccurrenceDate;
    // Whether the payload held due_date, recurrence_series_sync_id or
    // recurrence_occurrence_date; the map carries all three then, and none otherwise.
    bool hasOptionalKeys = false;

    bool operator==(const CanonicalTaskFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskFields &fields);
using CanonicalTaskPayload = CanonicalPayloadOf<CanonicalTaskFields>;

// A `tasks` row to its payload; local ids of the parent, category, platform, routine and
// series become sync ids. Throws CanonicalPayloadCodecException.
Json encodeTaskPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalTaskPayload decodeTaskPayload(const Json &payload);

} // namespace orvel
