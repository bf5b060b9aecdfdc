#pragma once

#include "sync/codec/canonical_inbound_payload.h"

#include <vector>

namespace orvel {

class SqlConnection;

// The upserts of a page: whether a payload's references resolve yet, and the writer of its
// class. A class without a writer is an error, never an applied change.
namespace inbound_upserts {

// One row a payload refers to by its sync id.
struct SyncReference {
    QString table;
    QString syncId;
    bool operator==(const SyncReference &) const = default;
};

// The rows the payload's map refers to, in the order of its keys, each once. A category or
// platform inside an override's snapshot that is no sync id is a SyncApplyException.
std::vector<SyncReference> payloadReferences(const QString &entityType, const Json &map);
// Whether the row is there locally; a note folder must also be out of the trash.
bool referencePresent(SqlConnection &transaction, const SyncReference &reference);
// Whether every entity the payload refers to is present locally, by the payload's map.
bool dependenciesResolved(SqlConnection &transaction, const QString &entityType, const Json &map);
// Writes the payload through the writer of its class; throws SyncApplyException for a class
// this store cannot write.
void applyUpsert(SqlConnection &transaction, const QString &entityType, const CanonicalInboundPayload &payload);

} // namespace inbound_upserts

} // namespace orvel
