#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A tag on a task. Its sync id is derived from both ends; the applier, not the codec,
// holds it to that.
struct CanonicalTaskTagLinkFields {
    QString syncId;
    QString taskSyncId;
    QString tagSyncId;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalTaskTagLinkFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalTaskTagLinkFields &fields);
using CanonicalTaskTagLinkPayload = CanonicalPayloadOf<CanonicalTaskTagLinkFields>;

Json encodeTaskTagLinkPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalTaskTagLinkPayload decodeTaskTagLinkPayload(const Json &payload);

} // namespace orvel
