#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "domain/sync/sync_change.h"
#include "sync/codec/canonical_inbound_payload.h"
#include "sync/transport/sync_wire_records.h"

#include <memory>
#include <optional>

namespace orvel {

class SqlConnection;

// The sync_metadata row the apply store works against.
struct SyncMetadataRow {
    QString deviceId;
    SqlValue accountId;
    SqlValue serverCursor;

    // The bound account, or nothing when it is NULL or blank.
    std::optional<QString> boundAccount() const;
};

// Throws SyncApplyException unless exactly one row with a text device id exists.
SyncMetadataRow readSyncMetadata(SqlConnection &db);
// NULL is 0; anything but a non-negative decimal text is refused.
qint64 parseSyncCursor(const SqlValue &value);

// The page's schema, its cursor and the strict order of its event ids.
void validatePullPage(const SyncPullResult &page, qint64 cursor);
// One change: a registry entity type, the key equal to the sync id, the operation and its payload.
void validateChangeEnvelope(const SyncChange &change);
// The typed payload of an upsert. A payload the decoder refuses, or one of another entity, is
// refused for good (SyncChangeRefusedException, naming the entity): it is set aside.
std::unique_ptr<const CanonicalInboundPayload> decodeInboundChange(const SyncChange &change);

// "type/sync id", the way the apply store names an entity in its lists and messages.
QString entityLabel(const SyncChange &change);

} // namespace orvel
