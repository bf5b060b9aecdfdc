#pragma once

#include "core/utils/instant.h"
#include "sync/apply/sync_snapshot_checkpoint.h"

#include <optional>

namespace orvel {

class SqlConnection;
struct SyncMetadataRow;

// The durable half of a snapshot restore: the session row of sync_snapshot_state, the staged
// records of sync_snapshot_items in sync id order, and the checkpoint setting that lets a
// later run resume the download. Nothing here touches the user's data.
namespace snapshot_staging {

// The one session row.
struct SnapshotState {
    QString snapshotId;
    QString cursor;
    std::optional<QString> nextAfterSyncId;
    bool isComplete = false;
};

// Throws "Etkin snapshot oturumu bulunamadı." unless exactly one session row exists.
SnapshotState snapshotState(SqlConnection &db);
// Drops any staged snapshot and pull page and starts the session of `start`.
void begin(SqlConnection &transaction, const SyncSnapshotStart &start, const SyncMetadataRow &metadata,
           const QString &capabilities, const Instant &now);
// Stages one page after checking it against the session; a refusal leaves the session as it was.
void stagePage(SqlConnection &transaction, const SyncSnapshotPage &page);
// The session to resume, or nothing when the checkpoint belongs to another account, device,
// capability list or snapshot.
std::optional<SyncSnapshotCheckpoint> pending(SqlConnection &db, const SyncMetadataRow &metadata,
                                              const QString &capabilities);
void clear(SqlConnection &transaction);

} // namespace snapshot_staging

} // namespace orvel
