#pragma once

#include "core/database/handle/app_database.h"
#include "core/utils/clock.h"
#include "domain/models/sync_apply_result.h"
#include "sync/apply/inbox_staging.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/sync_snapshot_checkpoint.h"
#include "sync/transport/sync_wire_records.h"

#include <QHash>
#include <optional>

namespace orvel {

class CanonicalInboundPayload;
class SqliteCreatorSyncRecovery;
struct SyncApplyContext;

// The inbound apply store. A pulled page is staged durably (sync_inbox_page and
// sync_inbox_items) and applied in a second transaction under the same exclusive hold: the
// upserts in passes that wait for their parents, the deletes, then trashed note folders, each
// change decided against the entity's queued local changes first. The outbox triggers are
// suspended for the length of the apply (account_id NULL), so nothing applied is pushed
// back. A change this device refuses for good, or whose payload it cannot decode, is set aside
// with its reason and the page goes on; any other failure rolls the page back and leaves it
// staged with its error.
// A whole-account snapshot is staged page by page (resumable from its checkpoint) and
// finalised in one transaction: the upserts each after the rows they refer to, the deletes
// children first; rows it does not name stay as they are. The finalize reads the staging a
// page at a time and holds only the upserts that wait for a later row.
class SqliteSyncApplyRepository {
public:
    // `snapshotPageRows`: the staged rows a snapshot finalize reads and decodes at a time.
    SqliteSyncApplyRepository(AppDatabase &database, qint64 restoreGeneration, Clock clock = systemClock,
                              int snapshotPageRows = 500);

    qint64 currentCursor();
    std::optional<SyncApplyResult> resumePendingPage();
    SyncApplyResult applyPage(const SyncPullResult &page);

    void acknowledgeCapabilities(const QString &capabilities);
    bool needsCapabilitySnapshot(const QString &requiredCapabilities);
    SyncDeferredDeleteResult applyDeferredDeletes();
    void acknowledgeDeferredDeleteSnapshotRepair();

    void beginSnapshot(const SyncSnapshotStart &start);
    void stageSnapshotPage(const SyncSnapshotPage &page);
    std::optional<SyncSnapshotCheckpoint> pendingSnapshot();
    SyncApplyResult finalizeSnapshot(const SyncSnapshotStart &start);
    // After a push whose ids the server ignored: those claims' in-flight rows (outbox id to
    // claim token) no longer hold their entities.
    SyncApplyResult finalizeIgnoredPushSnapshot(const SyncSnapshotStart &start,
                                                const QHash<qint64, QString> &ignoredClaims);

private:
    template <class Action>
    auto _exclusive(Action &&action)
    {
        return _database.exclusive([&](SqlConnection &db) {
            _checkInstallation();
            return action(db);
        });
    }
    void _checkInstallation() const;
    Instant _nowUtc() const { return _clock().toUtc(); }

    // `staged` is what the staging of `page` found out, if it just ran.
    SyncApplyResult _applyPendingPage(SqlConnection &db, const SyncPullResult &page,
                                      inbox_staging::StagedPage staged = {});
    SyncApplyResult _applyInTransaction(SqlConnection &transaction, const SyncPullResult &page,
                                        inbox_staging::StagedPage staged);
    // The decision and the write of one change, undone as a whole when the change is set aside.
    // `decided` is a decision the caller took already for this change.
    void _applyUpsert(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change,
                      const CanonicalInboundPayload &payload, SyncApplyResult &result,
                      std::optional<LocalConflictDecision> decided = std::nullopt);
    void _applyRemoteDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change,
                            SyncApplyResult &result, bool deferDependants,
                            std::optional<LocalConflictDecision> decided = std::nullopt);
    void _applyTrashedFolder(SyncApplyContext &context, const SyncChange &change,
                             const CanonicalInboundPayload &payload, SyncApplyResult &result);
    void _setAside(SyncApplyContext &context, const SyncChange &change, const QString &reason,
                   SyncApplyResult &result);
    SyncApplyResult _finalizeSnapshot(const SyncSnapshotStart &start, const QHash<qint64, QString> &ignoredClaims);
    SyncApplyResult _finalizeStagedSnapshot(SqlConnection &db, const SyncSnapshotStart &start,
                                            const QHash<qint64, QString> &ignoredClaims);
    // One deferred delete record retried; true when it was applied.
    bool _retryDeferredDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change);

    qint64 _restoreGeneration;
    AppDatabase &_database;
    Clock _clock;
    int _snapshotPageRows;
};

} // namespace orvel
