#include "sync/engine/sync_engine.h"

#include "sync/failures/sync_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Interim until the apply store stages snapshots.
std::shared_ptr<const SyncSnapshotCheckpoint> SyncEngine::_pendingSnapshot() { return nullptr; }

SyncEngine::SnapshotRunResult SyncEngine::_recoverSnapshot(const QString &, const ProgressCallback &,
                                                           const SnapshotCall &)
{
    throw SyncEngineException(u"Snapshot kurtarma henüz yok."_s);
}

} // namespace orvel
