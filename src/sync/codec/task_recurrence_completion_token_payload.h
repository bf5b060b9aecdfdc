/*
 * Declares the value type for one finished occurrence of a recurring series, with the functions
 * that turn a row into JSON, JSON into a checked payload and typed fields back into JSON.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// One completed occurrence of a series.
struct CanonicalTaskRecurrenceCompletionTokenFields {
    QString syncId;
    // Filled from the generic parentSyncId of the shared token codec.
    QString seriesSyncId;
    QString occurrenceDate;
    Instant completedAt;

    bool operator==(const CanonicalTaskRecurrenceCompletionTokenFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskRecurrenceCompletionTokenFields &fields);
using CanonicalTaskRecurrenceCompletionTokenPayload = CanonicalPayloadOf<CanonicalTaskRecurrenceCompletionTokenFields>;

Json encodeTaskRecurrenceCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskRecurrenceCompletionTokenPayload decodeTaskRecurrenceCompletionTokenPayload(const Json &payload);

} // namespace orvel
