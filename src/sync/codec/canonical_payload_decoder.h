#pragma once

#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <memory>

namespace orvel {

// The strict decoder: an inbound payload of an entity type becomes its typed payload, or is
// refused before it can reach the database. It has no state.
class CanonicalPayloadDecoder {
public:
    // Throws CanonicalPayloadDecoderException at the first failing check.
    std::unique_ptr<const CanonicalInboundPayload> decode(const QString &entityType, const Json &payload) const;
};

} // namespace orvel
