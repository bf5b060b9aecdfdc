#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_enums.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// An edit, skip or stop of one occurrence or of the rest of a series. The snapshot is only
// checked to be a JSON object within the size bound; its keys are the applier's concern.
struct CanonicalTaskRecurrenceOverrideFields {
    QString syncId;
    QString seriesSyncId;
    QString occurrenceDate;
    CanonicalRecurrenceScope scope = CanonicalRecurrenceScope::single;
    CanonicalRecurrenceOperation operation = CanonicalRecurrenceOperation::update;
    Json snapshot;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalTaskRecurrenceOverrideFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskRecurrenceOverrideFields &fields);
using CanonicalTaskRecurrenceOverridePayload = CanonicalPayloadOf<CanonicalTaskRecurrenceOverrideFields>;

Json encodeTaskRecurrenceOverridePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskRecurrenceOverridePayload decodeTaskRecurrenceOverridePayload(const Json &payload);

} // namespace orvel
