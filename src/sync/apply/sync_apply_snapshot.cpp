#include "sync/apply/sqlite_sync_apply_repository.h"

#include "core/database/schema/focus_daily_rollup_batch.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "core/utils/fault_point.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/snapshot_dependencies.h"
#include "sync/apply/snapshot_ready_queue.h"
#include "sync/apply/snapshot_staging.h"
#include "sync/apply/sync_apply_context.h"
#include "sync/codec/creator_ordered_name_payloads.h"
#include "sync/codec/note_payloads.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/sync_entity_registry.h"
#include "sync/transport/orvel_sync_transport.h"

#include <QSet>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kDeviceCategories = u"creator_device_categories"_s;

// At most `limit` staged rows of one operation after (entity type, sync id), in that order.
std::vector<SqlRow> snapshotItemPage(SqlConnection &transaction, const QString &snapshotId,
                                     const std::optional<std::pair<QString, QString>> &after,
                                     const QString &operation, int limit)
{
    static const QString columns =
        u"SELECT sync_id, entity_type, entity_key, operation, payload_json, client_changed_at, source_device_id, "
        u"source_request_id FROM sync_snapshot_items WHERE snapshot_id = ? AND operation = ?"_s;
    if (!after)
        return transaction.query(columns + u" ORDER BY entity_type, sync_id LIMIT ?"_s, {snapshotId, operation, limit});
    // A row value, so SQLite seeks the index to the key after the last page instead of
    // walking every earlier row of the same entity type again.
    return transaction.query(columns + u" AND (entity_type, sync_id) > (?, ?) ORDER BY entity_type, sync_id LIMIT ?"_s,
                             {snapshotId, operation, after->first, after->second, limit});
}

// Every staged row of one operation, read page by page by keyset; `betweenPages` runs after
// each page is visited.
template <class Visit, class BetweenPages>
void forEachSnapshotItem(SqlConnection &transaction, const QString &snapshotId, const QString &operation,
                         int pageRows, Visit &&visit, BetweenPages &&betweenPages)
{
    std::optional<std::pair<QString, QString>> after;
    for (;;) {
        const std::vector<SqlRow> rows = snapshotItemPage(transaction, snapshotId, after, operation, pageRows);
        if (rows.empty())
            return;
        for (const SqlRow &row : rows)
            visit(row);
        after = std::pair(rows.back().text(u"entity_type"_s), rows.back().text(u"sync_id"_s));
        betweenPages();
    }
}

// What the staging holds under a reference, seen from the staged upsert that makes it.
enum class StagedReference {
    none,
    deleted,
    upsertTaken, // an upsert before the referring one in staging order: taken, unless it waits
    upsertLater, // the referring row itself or one after it
};

StagedReference stagedReference(SqlConnection &transaction, const QString &snapshotId,
                                const inbound_upserts::SyncReference &reference, const QString &entityType,
                                const QString &syncId)
{
    // The comparison is SQLite's own, so it agrees with the staging order the pages are read in.
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT operation, (entity_type, sync_id) < (?, ?) AS earlier FROM sync_snapshot_items "
        u"WHERE sync_id = ? AND snapshot_id = ? AND entity_type = ?"_s,
        {entityType, syncId, reference.syncId, snapshotId, reference.table});
    if (rows.empty())
        return StagedReference::none;
    if (rows.front().value(u"operation"_s) != SqlValue(u"upsert"_s))
        return StagedReference::deleted;
    return rows.front().integer(u"earlier"_s) == 1 ? StagedReference::upsertTaken : StagedReference::upsertLater;
}

SqlRow snapshotItemByIdentity(SqlConnection &transaction, const QString &snapshotId, const QString &entityType,
                              const QString &syncId)
{
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT sync_id, entity_type, entity_key, operation, payload_json, client_changed_at, source_device_id, "
        u"source_request_id FROM sync_snapshot_items WHERE snapshot_id = ? AND operation = 'upsert' "
        u"AND entity_type = ? AND sync_id = ? LIMIT 1"_s,
        {snapshotId, entityType, syncId});
    if (rows.empty())
        throw SyncApplyException(u"Snapshot kaydı uygulama sırasında bulunamadı: "_s + entityType + u'/' + syncId
                                 + u'.');
    return rows.front();
}

// A staged row as the change it stands for; every snapshot change carries the snapshot cursor.
SyncChange snapshotChange(const SqlRow &row, qint64 cursor)
{
    Json payload;
    if (const SqlValue &text = row.value(u"payload_json"_s); !text.isNull()) {
        try {
            payload = parseJson(text.toText());
        } catch (const FormatError &) {
            payload = nullptr;
        }
        if (!payload.is_object())
            throw SyncApplyException(u"Snapshot payload nesne olmalı."_s);
    }
    const std::optional<Instant> changedAt =
        row.value(u"client_changed_at"_s).isText() ? Instant::tryParse(row.text(u"client_changed_at"_s)) : std::nullopt;
    if (!changedAt)
        throw SyncApplyException(u"Snapshot mutation tarihi geçersiz."_s);
    return {row.text(u"sync_id"_s),         row.text(u"entity_type"_s),     row.text(u"entity_key"_s),
            row.text(u"operation"_s),       changedAt->toUtc(),             payload,
            cursor,                         row.text(u"source_device_id"_s), row.text(u"source_request_id"_s)};
}

SyncChange checkedSnapshotChange(const SqlRow &row, qint64 cursor)
{
    SyncChange change = snapshotChange(row, cursor);
    validateChangeEnvelope(change);
    return change;
}

// Whether a row the upsert refers to is missing here because this device deleted it and the
// delete still waits in the outbox.
bool refersToRowDeletedHere(SqlConnection &transaction, const SnapshotUpsert &upsert)
{
    for (const inbound_upserts::SyncReference &reference : upsert.dependencies)
        if (!inbound_upserts::referencePresent(transaction, reference)
            && !transaction
                    .query(u"SELECT 1 FROM sync_outbox WHERE entity_type = ? AND entity_key = ? "
                           u"AND operation = 'delete' LIMIT 1"_s,
                           {reference.table, reference.syncId})
                    .empty())
            return true;
    return false;
}

// Queues the delete of a record that arrived after this device deleted its parent, as the
// parent's delete queued one for every child it met. Only that delete tells the devices that
// hold the record to drop it: the snapshot's cursor passes the record for good here, so if the
// parent comes back through a later change of another device, the record would be missing
// here alone. The delete is stamped no earlier than the record, or the server would ignore it.
void queueDeleteWithDeletedParent(SqlConnection &transaction, const SyncChange &change, const Instant &now)
{
    const Instant changedAt = change.clientChangedAt.isAfter(now) ? change.clientChangedAt : now;
    transaction.execute(u"DELETE FROM sync_outbox WHERE entity_type = ? AND entity_key = ? "
                        u"AND state IN ('pending', 'failed', 'dead_letter', 'blocked_local_only')"_s,
                        {change.entityType, change.entityKey});
    transaction.execute(u"INSERT INTO sync_outbox (entity_type, entity_key, operation, payload_json, changed_at, "
                        u"created_at) VALUES (?, ?, 'delete', '{}', ?, ?)"_s,
                        {change.entityType, change.entityKey, changedAt.toUtc().toIsoString(),
                         now.toUtc().toIsoString()});
}

// Only A to Z fold, as SQLite's NOCASE of the category name index does.
QString foldAsciiCase(QString name)
{
    for (QChar &c : name)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return name;
}

// Decides the snapshot's inventory categories first and frees, under temporary names, every
// name that moves, so swaps and reuses of names never meet the unique index half way.
QHash<QString, LocalConflictDecision> prepareSnapshotCategoryNames(SyncApplyContext &context,
                                                                   const QString &snapshotId, qint64 cursor)
{
    QHash<QString, LocalConflictDecision> decisions;
    const std::vector<SqlRow> staged = context.transaction.query(
        u"SELECT sync_id, entity_type, entity_key, operation, payload_json, client_changed_at, source_device_id, "
        u"source_request_id FROM sync_snapshot_items WHERE snapshot_id = ? AND entity_type = ? ORDER BY sync_id"_s,
        {snapshotId, kDeviceCategories});
    if (staged.empty())
        return decisions;
    std::map<QString, QString> local;
    for (const SqlRow &row : context.transaction.query(
             u"SELECT sync_id, name FROM creator_device_categories WHERE sync_id IS NOT NULL"_s))
        local[row.text(u"sync_id"_s)] = row.text(u"name"_s);
    std::map<QString, QString> projected = local;
    QStringList marked;
    for (const SqlRow &row : staged) {
        const SyncChange change = checkedSnapshotChange(row, cursor);
        std::unique_ptr<const CanonicalInboundPayload> payload;
        try {
            if (!change.isDelete())
                payload = decodeInboundChange(change);
        } catch (const detail::SyncChangeRefusedException &) {
            continue; // set aside at its turn; the local category keeps its name
        }
        const LocalConflictDecision decision =
            prepareLocalConflict(context, change, {.ownDeviceId = context.deviceId});
        decisions.insert(change.syncId, decision);
        if (decision != LocalConflictDecision::applyRemote)
            continue;
        const auto stored = local.find(change.syncId);
        if (change.isDelete()) {
            projected.erase(change.syncId);
            if (stored != local.end())
                marked << change.syncId;
            continue;
        }
        const QString name = dynamic_cast<const CanonicalCreatorDeviceCategoryPayload &>(*payload).fields().name;
        projected[change.syncId] = name;
        if (stored != local.end() && stored->second != name)
            marked << change.syncId;
    }
    QSet<QString> inUse;
    for (const auto &[syncId, name] : local)
        inUse.insert(foldAsciiCase(name));
    QSet<QString> projectedFolds;
    for (const auto &[syncId, name] : projected) {
        const QString folded = foldAsciiCase(name);
        if (projectedFolds.contains(folded))
            throw CreatorCategoryNameConflictException(name);
        projectedFolds.insert(folded);
    }
    // Local categories without a sync id keep their names and take part in the index too.
    for (const SqlRow &row :
         context.transaction.query(u"SELECT name FROM creator_device_categories WHERE sync_id IS NULL"_s)) {
        const QString folded = foldAsciiCase(row.text(u"name"_s));
        if (projectedFolds.contains(folded))
            throw CreatorCategoryNameConflictException(row.text(u"name"_s));
        inUse.insert(folded);
    }
    inUse.unite(projectedFolds);
    int n = 0;
    for (const QString &syncId : marked) {
        QString temporary;
        do
            temporary = u"__orvel_snapshot_category_"_s + QString::number(n++) + u"__"_s;
        while (inUse.contains(foldAsciiCase(temporary)));
        inUse.insert(foldAsciiCase(temporary));
        context.transaction.execute(u"UPDATE creator_device_categories SET name = ? WHERE sync_id = ?"_s,
                                    {temporary, syncId});
    }
    return decisions;
}

QString rowKey(const SqlValue &value)
{
    return value.isText() ? value.toText() : QString::number(value.toInteger());
}

struct TreeRow {
    QString id;
    SqlValue parentId;
    QString syncId;
};

std::optional<TreeRow> treeRow(SqlConnection &transaction, const QString &table, const QString &column,
                               const SqlValue &value)
{
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT id, parent_id, sync_id FROM "_s + table + u" WHERE "_s + column + u" = ? LIMIT 1"_s, {value});
    if (rows.empty())
        return std::nullopt;
    const SqlRow &row = rows.front();
    return TreeRow{rowKey(row.value(u"id"_s)), row.value(u"parent_id"_s),
                   row.value(u"sync_id"_s).isText() ? row.text(u"sync_id"_s) : QString()};
}

// The depth of every staged delete within its local tree, under its dependency key: each
// walks up its own chain of parents by the table's keys, so only those chains are read.
QHash<QString, int> snapshotDeleteDepths(SqlConnection &transaction, const std::vector<SyncChange> &deletes)
{
    QHash<QString, int> depths;
    for (const QString &table : {u"tasks"_s, u"creator_idea_tasks"_s, u"categories"_s, u"note_folders"_s}) {
        QHash<QString, int> known; // by local id
        for (const SyncChange &change : deletes) {
            if (change.entityType != table)
                continue;
            std::optional<TreeRow> current = treeRow(transaction, table, u"sync_id"_s, change.syncId);
            if (!current || known.contains(current->id))
                continue;
            std::vector<TreeRow> path;
            QSet<QString> seen;
            int top = 0;
            for (;;) {
                if (seen.contains(current->id))
                    throw SyncApplyException(u"Snapshot silme ağacında döngü var."_s);
                seen.insert(current->id);
                const SqlValue parentId = current->parentId;
                path.push_back(*std::move(current));
                if (parentId.isNull() || rowKey(parentId).isEmpty())
                    break;
                current = treeRow(transaction, table, u"id"_s, parentId);
                if (!current)
                    break;
                if (const auto depth = known.constFind(current->id); depth != known.constEnd()) {
                    top = *depth + 1;
                    break;
                }
            }
            for (auto row = path.rbegin(); row != path.rend(); ++row, ++top) {
                known.insert(row->id, top);
                depths.insert(snapshotDependencyKey(table, row->syncId), top);
            }
        }
    }
    return depths;
}

int dependencyRank(const QString &entityType)
{
    static const QHash<QString, int> ranks = [] {
        QHash<QString, int> byType;
        const std::vector<QString> &order = SyncPersistentTableRegistry::canonicalEntityTypesInDependencyOrder();
        for (std::size_t i = 0; i < order.size(); ++i)
            byType.insert(order[i], int(i));
        return byType;
    }();
    return ranks.value(entityType, -1);
}

} // namespace

void SqliteSyncApplyRepository::beginSnapshot(const SyncSnapshotStart &start)
{
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        snapshot_staging::begin(db, start, readSyncMetadata(db), OrvelSyncTransport::syncCapabilities(), _nowUtc());
        transaction.commit();
    });
}

void SqliteSyncApplyRepository::stageSnapshotPage(const SyncSnapshotPage &page)
{
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        snapshot_staging::stagePage(db, page);
        transaction.commit();
    });
}

std::optional<SyncSnapshotCheckpoint> SqliteSyncApplyRepository::pendingSnapshot()
{
    return _exclusive([&](SqlConnection &db) {
        return snapshot_staging::pending(db, readSyncMetadata(db), OrvelSyncTransport::syncCapabilities());
    });
}

SyncApplyResult SqliteSyncApplyRepository::finalizeSnapshot(const SyncSnapshotStart &start)
{
    return _finalizeSnapshot(start, {});
}

SyncApplyResult SqliteSyncApplyRepository::finalizeIgnoredPushSnapshot(const SyncSnapshotStart &start,
                                                                       const QHash<qint64, QString> &ignoredClaims)
{
    return _finalizeSnapshot(start, ignoredClaims);
}

SyncApplyResult SqliteSyncApplyRepository::_finalizeSnapshot(const SyncSnapshotStart &start,
                                                             const QHash<qint64, QString> &ignoredClaims)
{
    return _exclusive([&](SqlConnection &db) {
        try {
            return withLargerPageCache(db, [&] { return _finalizeStagedSnapshot(db, start, ignoredClaims); });
        } catch (const detail::SnapshotOrphansException &) {
            // Dropped, so the next run pulls on or fetches a newer snapshot, which holds the
            // parents once their device has pushed them, instead of failing on this one.
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            snapshot_staging::clear(db);
            transaction.commit();
            throw;
        }
    });
}

SyncApplyResult SqliteSyncApplyRepository::_finalizeStagedSnapshot(SqlConnection &db, const SyncSnapshotStart &start,
                                                                   const QHash<qint64, QString> &ignoredClaims)
{
    SqlTransaction transaction(db, SqlTransactionMode::immediate);
    const SyncMetadataRow metadata = readSyncMetadata(db);
    const std::optional<QString> account = metadata.boundAccount();
    if (!account)
        throw SyncApplyException(u"Snapshot uygulanmadan önce Sync hesabı etkinleştirilmeli."_s);
    const snapshot_staging::SnapshotState state = snapshot_staging::snapshotState(db);
    if (state.snapshotId != start.snapshotId || state.cursor != QString::number(start.snapshotCursor)
        || !state.isComplete)
        throw SyncApplyException(u"Snapshot tamamlanmadı veya başlangıç zarfıyla eşleşmiyor."_s);
    const qint64 cursor = start.snapshotCursor;
    const std::unique_ptr<SqliteCreatorSyncRecovery> recovery = SqliteCreatorSyncRecovery::begin(_database, db, _clock);
    SyncApplyContext context{db, _nowUtc(), metadata.deviceId, *account};
    context.ignoredClaims = ignoredClaims;
    suspendOutboxTriggers(db, context.now);
    // A restore writes thousands of time records; their daily shares are worked out once at the end.
    FocusDailyRollupBatch dailyRollup(db);
    const QHash<QString, LocalConflictDecision> categoryDecisions =
        prepareSnapshotCategoryNames(context, start.snapshotId, cursor);

    SyncApplyResult result;
    std::vector<std::pair<SyncChange, std::unique_ptr<const CanonicalInboundPayload>>> trashedFolders;
    SnapshotReadyQueue queue;
    QHash<QString, bool> outsideChecks;
    const auto take = [&](const SyncChange &change, std::unique_ptr<const CanonicalInboundPayload> payload,
                          const SnapshotReadyQueue::Waiting &taken) {
        std::optional<LocalConflictDecision> decided;
        if (const auto prepared = categoryDecisions.constFind(change.syncId);
            change.entityType == kDeviceCategories && prepared != categoryDecisions.constEnd())
            decided = *prepared;
        const auto *folder = dynamic_cast<const CanonicalNoteFolderPayload *>(payload.get());
        if (taken.deletedParent) {
            _setAside(context, change, u"Üst kaydı snapshot içinde silinmiş: "_s + *taken.deletedParent, result);
        } else if (folder && folder->wire().trashedAt()) {
            if (!decided)
                decided = prepareLocalConflict(context, change, {.ownDeviceId = context.deviceId});
            if (*decided == LocalConflictDecision::applyRemote) {
                recovery->before(change);
                trashedFolders.emplace_back(change, std::move(payload));
            } else {
                ++(*decided == LocalConflictDecision::keepLocal ? result.conflictCount : result.ownEchoCount);
            }
        } else if (std::ranges::all_of(taken.upsert.dependencies, [&](const inbound_upserts::SyncReference &reference) {
                       return inbound_upserts::referencePresent(db, reference);
                   })) {
            _applyUpsert(context, *recovery, change, *payload, result, decided);
        } else {
            // A row it refers to was kept out for a local change: the child stays out with it
            // instead of failing the whole snapshot, and leaves with a parent deleted here.
            if (refersToRowDeletedHere(db, taken.upsert))
                queueDeleteWithDeletedParent(db, change, context.now);
            recovery->retainUnapplied(change);
            ++result.conflictCount;
        }
        queue.taken(taken.upsert.key);
    };
    // The rows a taken one released go before the next staged row; their payloads were let go
    // while they waited, so they are read and decoded again.
    const auto takeReleased = [&] {
        while (const std::optional<SnapshotReadyQueue::Waiting> released = queue.popReady()) {
            const SyncChange change = checkedSnapshotChange(
                snapshotItemByIdentity(db, start.snapshotId, released->upsert.entityType, released->upsert.syncId),
                cursor);
            take(change, decodeInboundChange(change), *released);
        }
    };

    std::size_t position = 0;
    forEachSnapshotItem(
        db, start.snapshotId, u"upsert"_s, _snapshotPageRows,
        [&](const SqlRow &row) {
            const SyncChange change = checkedSnapshotChange(row, cursor);
            std::unique_ptr<const CanonicalInboundPayload> payload;
            try {
                payload = decodeInboundChange(change);
            } catch (const detail::SyncChangeRefusedException &refusal) {
                // Set aside, so the restore goes on: the rows that wait for it go on without
                // it, as for a row kept out.
                _setAside(context, change, refusal.text(), result);
                queue.taken(snapshotDependencyKey(change.entityType, change.syncId));
                takeReleased();
                ++position;
                return;
            }
            SnapshotReadyQueue::Waiting waiting{snapshotUpsert(change.entityType, *payload), std::nullopt};
            std::vector<QString> pending;
            int neverMet = 0;
            for (const inbound_upserts::SyncReference &reference : waiting.upsert.dependencies) {
                const QString key = snapshotDependencyKey(reference.table, reference.syncId);
                const StagedReference staged =
                    stagedReference(db, start.snapshotId, reference, change.entityType, change.syncId);
                if (staged == StagedReference::upsertTaken && !queue.isWaiting(key))
                    continue;
                if (staged == StagedReference::upsertTaken || staged == StagedReference::upsertLater) {
                    pending.push_back(key);
                    continue;
                }
                auto check = outsideChecks.find(key);
                if (check == outsideChecks.end())
                    check = outsideChecks.insert(key, inbound_upserts::referencePresent(db, reference));
                if (*check)
                    continue;
                // A child whose parent the snapshot itself deletes (another device deleted the
                // parent while this child was written) follows its parent out instead of
                // failing the snapshot.
                if (staged == StagedReference::deleted)
                    waiting.deletedParent = key;
                else
                    ++neverMet;
            }
            if (pending.empty() && neverMet == 0) {
                take(change, std::move(payload), waiting);
                takeReleased();
            } else {
                queue.wait(position, std::move(waiting), pending, neverMet);
            }
            ++position;
        },
        [] { faultPoint("snapshot-finalize.upsert-page"); });
    if (queue.hasWaiting())
        throw detail::SnapshotOrphansException(u"Snapshot ilişkileri çözülemedi; orphan veya döngü var: "_s
                                               + queue.firstWaiting(5).join(u", "_s));

    std::vector<SyncChange> deletes;
    forEachSnapshotItem(
        db, start.snapshotId, u"delete"_s, _snapshotPageRows,
        [&](const SqlRow &row) { deletes.push_back(checkedSnapshotChange(row, cursor)); }, [] {});
    const QHash<QString, int> depths = snapshotDeleteDepths(db, deletes);
    std::sort(deletes.begin(), deletes.end(), [&](const SyncChange &a, const SyncChange &b) {
        const int rankA = dependencyRank(a.entityType), rankB = dependencyRank(b.entityType);
        if (rankA != rankB)
            return rankA > rankB;
        const int depthA = depths.value(snapshotDependencyKey(a.entityType, a.syncId));
        const int depthB = depths.value(snapshotDependencyKey(b.entityType, b.syncId));
        if (depthA != depthB)
            return depthA > depthB;
        return a.syncId < b.syncId;
    });
    for (const SyncChange &change : deletes) {
        std::optional<LocalConflictDecision> decided;
        if (const auto prepared = categoryDecisions.constFind(change.syncId);
            change.entityType == kDeviceCategories && prepared != categoryDecisions.constEnd())
            decided = *prepared;
        _applyRemoteDelete(context, *recovery, change, result, true, decided);
    }
    for (const auto &[change, payload] : trashedFolders) {
        SqliteNotesSyncAdapter::applyFolder(db, dynamic_cast<const CanonicalNoteFolderPayload &>(*payload).wire());
        result.touchedEntityTypes.insert(change.entityType);
        ++result.appliedCount;
    }

    recovery->finish();
    dailyRollup.finish();
    db.execute(u"UPDATE sync_metadata SET account_id = ?, server_cursor = ?, updated_at = ? WHERE id = 1"_s,
               {metadata.accountId, QString::number(cursor), _nowUtc().toIsoString()});
    snapshot_staging::clear(db);
    transaction.commit();
    result.cursor = cursor;
    return result;
}

} // namespace orvel
