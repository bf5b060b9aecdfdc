#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A task tag; the normalized name travels as stored and is compared by the applier.
struct CanonicalTagFields {
    QString syncId;
    QString name;
    QString normalizedName;
    double sortOrder = 0;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalTagFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTagFields &fields);
using CanonicalTagPayload = CanonicalPayloadOf<CanonicalTagFields>;

Json encodeTagPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTagPayload decodeTagPayload(const Json &payload);

} // namespace orvel
