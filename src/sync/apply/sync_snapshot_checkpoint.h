#pragma once

#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <optional>

namespace orvel {

// Where a snapshot download stands, so the next run resumes it: the snapshot (its expiry from
// the checkpoint setting), the last staged sync id, how many records are staged and whether
// the last page arrived.
struct SyncSnapshotCheckpoint {
    SyncSnapshotStart start;
    std::optional<QString> nextAfterSyncId;
    qint64 stagedCount = 0;
    bool isComplete = false;

    bool operator==(const SyncSnapshotCheckpoint &) const = default;
};

} // namespace orvel
