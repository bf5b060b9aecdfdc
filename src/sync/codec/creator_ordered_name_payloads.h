/*
 * Declares the records and conversions that take three kinds of named, ordered entries to and from
 * sync. An encoder turns a database row into JSON, a decoder turns JSON into a CanonicalPayloadOf
 * around the matching record, and canonicalPayloadMap turns a record back into JSON. That last
 * overload is picked by the record's type, so the three structs have to stay distinct types.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/creator_content_status.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>

namespace orvel {

// A forward declaration is enough, as the resolver is only passed by reference.
class LocalSyncIdResolver;

// The user's own named and ordered lists of the creator workspace: production stages,
// collaboration statuses and device categories. A stage or category that a workflow
// package created carries the package seed mark.
struct CanonicalCreatorProductionStageFields {
    QString syncId;
    QString name; // trimmed
    // Decoding always replaces this default, since a payload with an unknown base status is
    // refused.
    CreatorContentStatus baseStatus = CreatorContentStatus::idea;
    // A double leaves room between neighbours: 1.5 sorts between 1 and 2.
    double sortOrder = 0;
    bool isArchived = false;
    Instant createdAt;
    Instant updatedAt;
    // Stays false when the payload has no such key.
    bool packageSeed = false;

    // Compares member by member, so a new field joins the comparison by itself.
    bool operator==(const CanonicalCreatorProductionStageFields &) const = default;
};

struct CanonicalCreatorCollaborationStatusFields {
    QString syncId;
    QString name; // trimmed
    double sortOrder = 0;
    Instant createdAt;
    Instant updatedAt;

    bool operator==(const CanonicalCreatorCollaborationStatusFields &) const = default;
};

// Has no updatedAt, unlike the other two records.
struct CanonicalCreatorDeviceCategoryFields {
    QString syncId;
    QString name; // trimmed
    double sortOrder = 0;
    Instant createdAt;
    bool packageSeed = false;

    bool operator==(const CanonicalCreatorDeviceCategoryFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorProductionStageFields &fields);
Json canonicalPayloadMap(const CanonicalCreatorCollaborationStatusFields &fields);
Json canonicalPayloadMap(const CanonicalCreatorDeviceCategoryFields &fields);
using CanonicalCreatorProductionStagePayload = CanonicalPayloadOf<CanonicalCreatorProductionStageFields>;
using CanonicalCreatorCollaborationStatusPayload = CanonicalPayloadOf<CanonicalCreatorCollaborationStatusFields>;
using CanonicalCreatorDeviceCategoryPayload = CanonicalPayloadOf<CanonicalCreatorDeviceCategoryFields>;

// Throw CanonicalPayloadCodecException.
Json encodeCreatorProductionStagePayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorCollaborationStatusPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
Json encodeCreatorDeviceCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throw CanonicalPayloadDecoderException.
CanonicalCreatorProductionStagePayload decodeCreatorProductionStagePayload(const Json &payload);
CanonicalCreatorCollaborationStatusPayload decodeCreatorCollaborationStatusPayload(const Json &payload);
CanonicalCreatorDeviceCategoryPayload decodeCreatorDeviceCategoryPayload(const Json &payload);

} // namespace orvel
