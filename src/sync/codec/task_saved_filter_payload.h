#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A saved filter; its criteria object is only bounded here and parsed by the applier.
struct CanonicalTaskSavedFilterFields {
    QString syncId;
    QString name;
    Json criteria;
    double sortOrder = 0;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalTaskSavedFilterFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskSavedFilterFields &fields);
using CanonicalTaskSavedFilterPayload = CanonicalPayloadOf<CanonicalTaskSavedFilterFields>;

Json encodeTaskSavedFilterPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskSavedFilterPayload decodeTaskSavedFilterPayload(const Json &payload);

} // namespace orvel
