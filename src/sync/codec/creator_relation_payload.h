#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// A link between two creator records in one of the five link tables. Its sync id is the
// canonical relation id of the link kind and both parents, which both sides recompute.
struct CanonicalCreatorRelationFields {
    QString entityType;
    QString syncId;
    QString firstParentSyncId;
    QString secondParentSyncId;

    bool operator==(const CanonicalCreatorRelationFields &) const = default;
};

// Throws StateError for an entity type that is no link table, which a decoded payload
// never holds.
Json canonicalPayloadMap(const CanonicalCreatorRelationFields &fields);
using CanonicalCreatorRelationPayload = CanonicalPayloadOf<CanonicalCreatorRelationFields>;

// For the five link tables only. A link row: exactly its two parent ids and its sync id.
Json encodeCreatorRelationPayload(const QString &entityType, const SqlRow &row, LocalSyncIdResolver &resolver);
CanonicalCreatorRelationPayload decodeCreatorRelationPayload(const QString &entityType, const Json &payload);

} // namespace orvel
