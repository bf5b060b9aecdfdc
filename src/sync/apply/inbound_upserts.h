#pragma once

#include "sync/codec/canonical_inbound_payload.h"

namespace orvel {

class SqlConnection;

// The upserts of a page: whether a payload's references resolve yet, and the writer of its
// class. A class without a writer is an error, never an applied change.
namespace inbound_upserts {

// Whether every entity the payload refers to is present locally, by the payload's map.
bool dependenciesResolved(SqlConnection &transaction, const QString &entityType, const Json &map);
// Writes the payload through the writer of its class; throws SyncApplyException for a class
// this store cannot write.
void applyUpsert(SqlConnection &transaction, const QString &entityType, const CanonicalInboundPayload &payload);

} // namespace inbound_upserts

} // namespace orvel
