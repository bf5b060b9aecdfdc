#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/creator/collaborations/creator_collaboration_details.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <optional>

namespace orvel {

class LocalSyncIdResolver;

struct CanonicalCreatorCollaborationFields {
    QString syncId;
    QString title; // trimmed
    std::optional<QString> statusSyncId;
    Instant createdAt;
    Instant updatedAt;
    std::optional<CreatorCollaborationDetails> details; // none when the payload had no key

    bool operator==(const CanonicalCreatorCollaborationFields &) const = default;
};

Json canonicalPayloadMap(const CanonicalCreatorCollaborationFields &fields);
using CanonicalCreatorCollaborationPayload = CanonicalPayloadOf<CanonicalCreatorCollaborationFields>;

// A `creator_collaborations` row to its payload, the details always with all seven keys.
// Throws CanonicalPayloadCodecException.
Json encodeCreatorCollaborationPayload(const SqlRow &row, LocalSyncIdResolver &resolver);
// Throws CanonicalPayloadDecoderException.
CanonicalCreatorCollaborationPayload decodeCreatorCollaborationPayload(const Json &payload);

} // namespace orvel
