#pragma once

#include "core/utils/clock.h"
#include "domain/models/sync_apply_result.h"
#include "domain/models/sync_outbox_entry.h"
#include "sync/apply/sync_snapshot_checkpoint.h"
#include "sync/engine/sync_run_progress.h"
#include "sync/engine/sync_run_result.h"
#include "sync/transport/sync_wire_records.h"

#include <chrono>
#include <exception>
#include <functional>
#include <QHash>
#include <optional>
#include <vector>

namespace orvel {

class OrvelSyncTransport;
class SqliteSyncApplyRepository;
class SyncRepository;

// The bounds of one run.
struct SyncEngineLimits {
    int pullPageSize = 100;
    int snapshotPageSize = 500;
    int maxPushItemsPerRun = 1000;
    int claimLimit = 100;
    qint64 maxRequestBytes = 393216;
    int maxPullPagesPerRun = 100;
    int maxPullChangesPerRun = 10000;
    int maxSnapshotPagesPerRun = 5000;
    int maxSnapshotRecords = 250000;
};

// One synchronisation run of a signed-in device: it honours the server's cooldown, takes back
// expired outbox claims, pulls and applies remote changes, pushes the outbox and restores a
// snapshot when the local copy cannot be continued. It keeps no state between runs and takes
// no lock: the coordinator runs one at a time. Blocks; called off the UI thread, and the
// progress callback is called on the same thread.
class SyncEngine {
public:
    using Delay = std::function<void(std::chrono::microseconds)>;
    using ProgressCallback = std::function<void(const SyncRunProgress &)>;

    SyncEngine(SyncRepository &outbox, SqliteSyncApplyRepository &apply, OrvelSyncTransport &transport,
               SyncEngineLimits limits = {}, Clock clock = systemClock, Delay delay = {});

    SyncRunResult syncOnce(const QString &accessToken, const QString &deviceId, const ProgressCallback &progress = {});

    const SyncEngineLimits &limits() const { return _limits; }

private:
    struct PullRunResult {
        int pages = 0;
        int changes = 0;
        int applied = 0;
        int ownEchoes = 0;
        int keptLocal = 0;
        qint64 cursor = 0;
        bool stoppedEarly = false;
        bool capabilitiesAcknowledged = false;
        QSet<QString> touched;
    };
    struct DeferredClaimAcknowledgement {
        QString claimToken;
        std::vector<qint64> entryIds;
    };
    struct PushRunResult {
        int pushed = 0;
        int accepted = 0;
        int ignored = 0;
        std::vector<DeferredClaimAcknowledgement> deferred;
    };
    struct SnapshotRunResult {
        int pages = 0;
        int staged = 0;
        std::optional<SyncApplyResult> applied;
        bool complete = false;
    };
    struct SnapshotCall {
        int appliedSoFar = 0;
        int receivedSoFar = 0;
        const SyncSnapshotCheckpoint *checkpoint = nullptr;
        QHash<qint64, QString> ignoredClaims = {};
        int pushedItems = 0;
    };

    void _report(const ProgressCallback &progress, SyncRunPhase phase, int pushed, int pulled, int applied) const;
    SyncRunResult _run(const QString &accessToken, const QString &deviceId, const ProgressCallback &progress);
    void _failureStep(const std::exception_ptr &failure);
    void _persistTransportCooldown(const std::exception_ptr &failure);
    Instant _nowUtc() const { return _clock().toUtc(); }

    PullRunResult _pullChanges(const QString &accessToken, bool repairRequired, bool snapshotDemanded,
                               const ProgressCallback &progress);
    void _acknowledgeAppliedCursor(const QString &accessToken, qint64 cursor);

    PushRunResult _pushOutbox(const QString &accessToken, const QString &deviceId, const ProgressCallback &progress,
                              int received, int applied);
    // The batch just sent, its accepted rows not acknowledged yet.
    struct SentBatch {
        QString claimToken;
        std::vector<qint64> builtIds;
        std::vector<qint64> acceptedIds;
        QString batchId;
        QHash<qint64, QString> payloadDigests;
    };
    void _acknowledge(const SentBatch &sent);
    SyncOutboxClaim _acknowledgeThenClaim(const SentBatch &sent, int limit);
    void _markEntryFailed(const QString &claimToken, qint64 entryId, const std::exception_ptr &failure);

    SnapshotRunResult _recoverSnapshot(const QString &accessToken, const ProgressCallback &progress,
                                       const SnapshotCall &call);
    SyncSnapshotStart _startFreshSnapshot(const QString &accessToken);
    SnapshotRunResult _finalizeSnapshot(const SyncSnapshotStart &start, const SnapshotCall &call, int pages,
                                        int staged);
    void _requireCursorNotBehind(const SyncSnapshotStart &start);

    SyncRepository &_outbox;
    SqliteSyncApplyRepository &_apply;
    OrvelSyncTransport &_transport;
    SyncEngineLimits _limits;
    Clock _clock;
    Delay _delay;
};

} // namespace orvel
