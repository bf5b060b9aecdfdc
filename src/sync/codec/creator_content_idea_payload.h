#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

struct CanonicalCreatorContentIdeaFields {
    QString syncId;
    QString title; // trimmed
    QString markdownBody;
    QString status; // "idea", "planned", "production" or "published"
    std::optional<QString> plannedDate;
    bool isCompleted = false;
    bool isCritical = false;
    bool isDeleted = false;
    Instant createdAt;
    // An older device sends no stage key at all; the map gives back what arrived.
    bool hasProductionStageSyncId = false;
    std::optional<QString> productionStageSyncId;

    bool operator==(const CanonicalCreatorContentIdeaFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorContentIdeaFields &fields);
using CanonicalCreatorContentIdeaPayload = CanonicalPayloadOf<CanonicalCreatorContentIdeaFields>;

// A `creator_content_ideas` row to its payload; completion travels as its own flag, never
// as a status. Throws CanonicalPayloadCodecException.
Json encodeCreatorContentIdeaPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalCreatorContentIdeaPayload decodeCreatorContentIdeaPayload(const Json &payload);

} // namespace orvel
