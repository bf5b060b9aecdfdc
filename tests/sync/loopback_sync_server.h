#pragma once

#include "data/planner_test_database.h"
#include "outbox/outbox_store_fixture.h"
#include "sync/apply/sqlite_sync_apply_repository.h"
#include "sync/outbox/outbox_payload_materializer.h"
#include "sync/outbox/sqlite_sync_repository.h"

#include <algorithm>
#include <map>
#include <memory>

namespace orvel::testing {

// One device of the loopback: its own schema-91 file, bound to the shared account under its own
// device id, with its outbox and apply stores.
struct LoopbackDevice {
    PlannerTestDatabase db;
    QString deviceId;
    Instant now = Instant::utc(2024, 6, 1, 12);
    quint64 tokens = 0;
    SqliteSyncRepository outbox{db.database(), db.database().restoreGeneration(), [this] { return now; },
                                [this](quint64) { return tokens++; }};
    SqliteSyncApplyRepository apply{db.database(), db.database().restoreGeneration(), [this] { return now; }};

    explicit LoopbackDevice(QString id) : deviceId(std::move(id))
    {
        db.execute(QStringLiteral("UPDATE sync_metadata SET device_id = ?"), {deviceId});
        db.bindAccount(QStringLiteral("account-loopback"));
    }

    // The payload this device would push for the entity now, as canonical text.
    QString payloadOf(const QString &entityType, const QString &syncId)
    {
        return db.database().exclusive([&](SqlConnection &c) {
            return OutboxPayloadMaterializer(ReleasedSyncEntities())
                .captureConflictPayload(c, {{QStringLiteral("entity_type"), entityType},
                                            {QStringLiteral("entity_key"), syncId},
                                            {QStringLiteral("operation"), QStringLiteral("upsert")},
                                            {QStringLiteral("payload_json"), QStringLiteral("{}")}});
        });
    }
};

// The sync server in one process, without a network: it takes a device's claimed changes in
// claim order under increasing event ids, acknowledges them under the push's request id,
// serves the log in pages after a cursor (a device's own changes come back to it as echoes),
// and serves the latest state of every entity as a snapshot sorted by sync id.
class LoopbackSyncServer {
public:
    // Claims and pushes everything the device has queued; the changes the log took.
    std::vector<SyncChange> push(LoopbackDevice &device)
    {
        std::vector<SyncChange> pushed;
        for (;;) {
            const SyncOutboxClaim claim = device.outbox.claim(SqliteSyncRepository::kMaxClaimLimit, std::chrono::seconds(300));
            if (claim.entries.empty())
                return pushed;
            const QString requestId = QStringLiteral("push-%1").arg(++_pushes);
            std::vector<qint64> ids;
            QHash<qint64, QString> digests;
            for (const SyncOutboxEntry &entry : claim.entries) {
                if (entry.payloadSha256())
                    digests.insert(entry.id(), *entry.payloadSha256());
                const bool upsert = entry.operation() == SyncOperation::upsert;
                SyncChange change{entry.entityKey(),
                                  entry.entityType(),
                                  entry.entityKey(),
                                  upsert ? QStringLiteral("upsert") : QStringLiteral("delete"),
                                  entry.changedAt(),
                                  upsert ? parseJson(entry.payloadJson()) : Json(nullptr),
                                  qint64(_log.size()) + 1,
                                  device.deviceId,
                                  requestId};
                _log.push_back(change);
                pushed.push_back(std::move(change));
                ids.push_back(entry.id());
            }
            device.outbox.acknowledgeClaim(claim.claimToken, ids, requestId, digests);
        }
    }

    SyncPullResult pull(qint64 cursor, std::size_t limit) const
    {
        SyncPullResult page{1, {}, false, cursor};
        for (std::size_t i = std::size_t(cursor); i < _log.size(); ++i) {
            if (page.changes.size() == limit) {
                page.hasMore = true;
                break;
            }
            page.changes.push_back(_log[i]);
        }
        if (!page.changes.empty())
            page.nextCursor = page.changes.back().serverEventId;
        return page;
    }

    // Applies every page after the device's cursor; the results summed.
    SyncApplyResult pullAll(LoopbackDevice &device, std::size_t limit = 7) const
    {
        SyncApplyResult total;
        for (;;) {
            const SyncPullResult page = pull(device.apply.currentCursor(), limit);
            const SyncApplyResult result = device.apply.applyPage(page);
            total.cursor = result.cursor;
            total.appliedCount += result.appliedCount;
            total.ownEchoCount += result.ownEchoCount;
            total.conflictCount += result.conflictCount;
            total.setAsideCount += result.setAsideCount;
            total.touchedEntityTypes.unite(result.touchedEntityTypes);
            if (!page.hasMore)
                return total;
        }
    }

    // Restores the device from the latest state of every entity, in pages of `limit` records.
    SyncApplyResult restore(LoopbackDevice &device, std::size_t limit = 5) const
    {
        std::map<QString, SyncChange> latest;
        for (const SyncChange &change : _log)
            latest.insert_or_assign(change.syncId, change);
        const SyncSnapshotStart start{qint64(_log.size()), QStringLiteral("snapshot-%1").arg(_log.size()),
                                      device.now.addSeconds(3600)};
        device.apply.beginSnapshot(start);
        SyncSnapshotPage page{1, false, {}, start.snapshotId, start.snapshotCursor, std::nullopt};
        for (auto it = latest.begin(); it != latest.end(); ++it) {
            const SyncChange &change = it->second;
            page.records.push_back({change.operation, change.isDelete() ? std::nullopt : std::optional(change.payload),
                                    change.syncId, change.entityType, change.entityKey, change.clientChangedAt,
                                    change.sourceDeviceId.value_or(QString()), change.sourceRequestId.value_or(QString())});
            if (page.records.size() == limit && std::next(it) != latest.end()) {
                page.hasMore = true;
                page.nextAfterSyncId = change.syncId;
                device.apply.stageSnapshotPage(page);
                page.records.clear();
            }
        }
        page.hasMore = false;
        page.nextAfterSyncId = page.records.empty() ? page.nextAfterSyncId : std::optional(page.records.back().syncId);
        device.apply.stageSnapshotPage(page);
        return device.apply.finalizeSnapshot(start);
    }

    const std::vector<SyncChange> &log() const { return _log; }

private:
    std::vector<SyncChange> _log;
    int _pushes = 0;
};

} // namespace orvel::testing
