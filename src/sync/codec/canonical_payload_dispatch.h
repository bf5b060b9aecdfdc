#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_inbound_payload.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {

class LocalSyncIdResolver;

// One synchronised entity type: its encoder and its decoder.
struct CanonicalPayloadEntity {
    std::function<Json(const SqlRow &row, LocalSyncIdResolver &resolver)> encode;
    std::function<std::unique_ptr<const CanonicalInboundPayload>(const Json &payload)> decode;
    // The encoder hands back what the entity's own decoder read from its output already.
    bool encodesThroughDecoder = false;
};

// The entity type's codec pair, or null for a type the codec does not know.
const CanonicalPayloadEntity *canonicalPayloadEntity(const QString &entityType);

} // namespace orvel
