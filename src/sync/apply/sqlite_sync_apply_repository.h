#pragma once

#include "core/database/handle/app_database.h"
#include "core/utils/clock.h"
#include "domain/models/sync_apply_result.h"
#include "sync/transport/sync_wire_records.h"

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
// back. A change this device refuses for good is set aside with its reason and the page goes
// on; any other failure rolls the page back and leaves it staged with its error.
class SqliteSyncApplyRepository {
public:
    SqliteSyncApplyRepository(AppDatabase &database, qint64 restoreGeneration, Clock clock = systemClock);

    qint64 currentCursor();
    std::optional<SyncApplyResult> resumePendingPage();
    SyncApplyResult applyPage(const SyncPullResult &page);

    void acknowledgeCapabilities(const QString &capabilities);
    bool needsCapabilitySnapshot(const QString &requiredCapabilities);
    SyncDeferredDeleteResult applyDeferredDeletes();
    void acknowledgeDeferredDeleteSnapshotRepair();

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

    SyncApplyResult _applyPendingPage(SqlConnection &db, const SyncPullResult &page);
    SyncApplyResult _applyInTransaction(SqlConnection &transaction, const SyncPullResult &page);
    // The decision and the write of one change, undone as a whole when the change is set aside.
    void _applyUpsert(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change,
                      const CanonicalInboundPayload &payload, SyncApplyResult &result);
    void _applyRemoteDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change,
                            SyncApplyResult &result);
    void _applyTrashedFolder(SyncApplyContext &context, const SyncChange &change,
                             const CanonicalInboundPayload &payload, SyncApplyResult &result);
    void _setAside(SyncApplyContext &context, const SyncChange &change, const QString &reason,
                   SyncApplyResult &result);
    // One deferred delete record retried; true when it was applied.
    bool _retryDeferredDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery, const SyncChange &change);

    qint64 _restoreGeneration;
    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
