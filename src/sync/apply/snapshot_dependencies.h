#pragma once

#include "sync/apply/inbound_upserts.h"

#include <QString>
#include <vector>

namespace orvel {

// One staged snapshot upsert as the finalize holds it while it waits for a row it refers to: its
// identity and those rows, never its payload, which is read again when the upsert is applied.
struct SnapshotUpsert {
    QString entityType;
    QString syncId;
    QString key;
    std::vector<inbound_upserts::SyncReference> dependencies;
};

// Entity type, NUL, sync id: one row's name across every entity type of a snapshot.
inline QString snapshotDependencyKey(const QString &entityType, const QString &syncId)
{
    return entityType + QChar(u'\0') + syncId;
}

inline SnapshotUpsert snapshotUpsert(const QString &entityType, const CanonicalInboundPayload &payload)
{
    return {entityType, payload.syncId(), snapshotDependencyKey(entityType, payload.syncId()),
            inbound_upserts::payloadReferences(entityType, payload.toMap())};
}

} // namespace orvel
