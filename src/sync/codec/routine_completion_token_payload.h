#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// One completion of a routine on one day. The encoder sends the stored day unchanged; the
// decoder accepts only a real "YYYY-MM-DD".
struct CanonicalRoutineCompletionTokenFields {
    QString syncId;
    QString routineSyncId;
    QString date;
    Instant completedAt;

    bool operator==(const CanonicalRoutineCompletionTokenFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalRoutineCompletionTokenFields &fields);
using CanonicalRoutineCompletionTokenPayload = CanonicalPayloadOf<CanonicalRoutineCompletionTokenFields>;

Json encodeRoutineCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalRoutineCompletionTokenPayload decodeRoutineCompletionTokenPayload(const Json &payload);

} // namespace orvel
