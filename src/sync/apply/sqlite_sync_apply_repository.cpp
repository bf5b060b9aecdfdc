/*
 * Applies pulled remote changes to the local database: the first transaction stages a page, the
 * second writes its changes, moves the server cursor and empties the inbox. The second one sorts
 * the changes into upserts, deletes and trashed folders, and nearly all the state it shares
 * travels in one SyncApplyContext, while a SyncApplyResult gathers the counts. Local conflicts are
 * decided before each write, inside a savepoint for upserts and deletes. The metadata has to be
 * read before the outbox triggers are suspended, because the suspension blanks the account id that
 * the closing update puts back.
 */
#include "sync/apply/sqlite_sync_apply_repository.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "data/settings/app_settings.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/apply/inbound_upserts.h"
#include "sync/apply/inbox_staging.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/page_receipts.h"
#include "sync/apply/remote_deletes.h"
#include "sync/apply/sync_apply_context.h"
#include "sync/apply/sync_setting_keys.h"
#include "sync/codec/note_payloads.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The error as the staged page keeps it.
QString errorText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other error types, which then fall through
    // to describeError.
    if (const auto *apply = dynamic_cast<const SyncApplyException *>(&error))
        return apply->text();
    return describeError(error);
}

// Only the newest change of these entities in a page takes effect.
bool keepsNewestOnly(const QString &entityType)
{
    // Folders depend on this because trashed ones are applied after the upsert loop, outside its
    // newestTaken check; without it an older trashed state could overwrite a newer live one from
    // the same page.
    return isReversibleLink(entityType) || entityType == u"note_folders"_s;
}

// Deletes that clear the way for the others: links and notes first.
bool deletesFirst(const QString &entityType)
{
    return entityType == u"note_links"_s || entityType == u"note_documents"_s
        || entityType == u"platform_time_entries"_s || entityType == u"creator_collaboration_ideas"_s
        || entityType == u"creator_collaboration_devices"_s;
}

// For these types a delete that is blocked by its guards is stored for a later retry instead of
// being set aside for good.
bool defersDependants(const QString &entityType)
{
    return entityType == u"creator_production_stages"_s || entityType == u"note_folders"_s;
}

// One decoded upsert waiting for its turn. `change` and `label` point into the page and the label
// vector, so both must outlive it and stay unresized.
struct StagedUpsert {
    const SyncChange *change;
    const QString *label;
    std::unique_ptr<const CanonicalInboundPayload> payload;
    // The payload's map form, built once so that every pass can test the dependencies without
    // converting again.
    Json map;
};

} // namespace

// The database is held by reference and must outlive the repository. The generation is the one the
// caller started with, compared again at every exclusive entry.
SqliteSyncApplyRepository::SqliteSyncApplyRepository(AppDatabase &database, qint64 restoreGeneration, Clock clock,
                                                     int snapshotPageRows)
    : _restoreGeneration(restoreGeneration), _database(database), _clock(std::move(clock)),
      _snapshotPageRows(snapshotPageRows)
{
}

// Called by _exclusive before each action, so a repository created before a restore cannot write
// into the restored installation.
void SqliteSyncApplyRepository::_checkInstallation() const
{
    if (_database.restoreGeneration() != _restoreGeneration)
        throw SyncApplyException(u"Yerel kurulum geri yüklendi; eski eşitleme turu uygulanamaz."_s);
}

qint64 SqliteSyncApplyRepository::currentCursor()
{
    return _exclusive([&](SqlConnection &db) { return parseSyncCursor(readSyncMetadata(db).serverCursor); });
}

std::optional<SyncApplyResult> SqliteSyncApplyRepository::resumePendingPage()
{
    return _exclusive([&](SqlConnection &db) -> std::optional<SyncApplyResult> {
        const std::optional<SyncPullResult> page = inbox_staging::pendingPage(db);
        if (!page)
            return std::nullopt;
        // No staging result is passed here, so _applyInTransaction finds no decoded payloads and
        // decodes each change it needs again.
        return _applyPendingPage(db, *page);
    });
}

SyncApplyResult SqliteSyncApplyRepository::applyPage(const SyncPullResult &page)
{
    return _exclusive([&](SqlConnection &db) {
        inbox_staging::StagedPage staged;
        {
            // The inner scope commits the staging before the apply begins. If the apply then
            // fails, only its own transaction is undone and resumePendingPage can pick the page up
            // later.
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            staged = inbox_staging::stagePage(db, page, _nowUtc());
            transaction.commit();
        }
        return _applyPendingPage(db, page, std::move(staged));
    });
}

SyncApplyResult SqliteSyncApplyRepository::_applyPendingPage(SqlConnection &db, const SyncPullResult &page,
                                                             inbox_staging::StagedPage staged)
{
    // The transaction lives inside the try block, so it is already rolled back when a handler
    // runs. That is why the failure recorded there survives.
    try {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        SyncApplyResult result = _applyInTransaction(db, page, std::move(staged));
        transaction.commit();
        // Kept ahead of the general handler so that the missing dependencies are recorded under
        // their own status; both handlers rethrow the original error.
        return result;
    } catch (const detail::UnresolvedSyncDependenciesException &error) {
        inbox_staging::recordFailure(db, u"waiting_dependency"_s, error.dependencies(), error.text(), _nowUtc());
        throw;
    } catch (const std::exception &error) {
        inbox_staging::recordFailure(db, u"failed"_s, {}, errorText(error), _nowUtc());
        throw;
    }
}

SyncApplyResult SqliteSyncApplyRepository::_applyInTransaction(SqlConnection &transaction, const SyncPullResult &page,
                                                               inbox_staging::StagedPage staged)
{
    // This copy keeps the account id while the row itself holds NULL, and the final UPDATE writes
    // it back from here.
    const SyncMetadataRow metadata = readSyncMetadata(transaction);
    const std::optional<QString> account = metadata.boundAccount();
    if (!account)
        throw SyncApplyException(u"Pull uygulanmadan önce Sync hesabı etkinleştirilmeli."_s);
    validatePullPage(page, parseSyncCursor(metadata.serverCursor));
    const std::unique_ptr<SqliteCreatorSyncRecovery> recovery =
        SqliteCreatorSyncRecovery::begin(_database, transaction, _clock);
    SyncApplyContext context{transaction, _nowUtc(), metadata.deviceId, *account};
    // Part of the same transaction, so a rollback also brings the account id back.
    suspendOutboxTriggers(transaction, context.now);
    PageReceipts receipts = PageReceipts::read(context, page.changes, std::move(staged.ownDigests));
    // The context keeps the address of `receipts`, so that object must stay in place until the
    // apply ends.
    context.pageReceipts = &receipts;

    // Each change's entity label, built once for the maps below.
    std::vector<QString> labels;
    labels.reserve(page.changes.size());
    bool hasDeletes = false;
    for (const SyncChange &change : page.changes) {
        labels.push_back(entityLabel(change));
        hasDeletes = hasDeletes || change.isDelete();
    }
    QHash<QString, qint64> newest;
    // Deletes run after every upsert of the page, so a delete that a later upsert of its entity
    // overrules (a newer edit of a device that had not seen the delete when it pushed) would
    // take the row the server keeps; such a delete is superseded and skipped.
    QHash<QString, qint64> lastUpsert;
    // A later entry overwrites an earlier one, so both maps rely on the page listing its changes
    // in ascending event order. lastUpsert is only filled when the page has a delete that could
    // need it.
    for (std::size_t i = 0; i < page.changes.size(); ++i) {
        const SyncChange &change = page.changes[i];
        if (keepsNewestOnly(change.entityType))
            newest[labels[i]] = change.serverEventId;
        else if (hasDeletes && !change.isDelete())
            lastUpsert[labels[i]] = change.serverEventId;
    }

    SyncApplyResult result;
    std::vector<StagedUpsert> upserts;
    std::vector<const SyncChange *> deletes;
    std::vector<StagedUpsert> trashedFolders;
    for (std::size_t i = 0; i < page.changes.size(); ++i) {
        const SyncChange &change = page.changes[i];
        // Runs before the superseded check, so even a change that is about to be skipped has its
        // envelope validated.
        validateChangeEnvelope(change);
        if (keepsNewestOnly(change.entityType) && newest.value(labels[i]) != change.serverEventId)
            continue;
        if (change.isDelete()) {
            // With a delete at event 5 and an upsert of the same entity at event 8, 8 < 5 is false
            // and the delete is dropped; a delete at event 9 stays. An entity without an upsert
            // reads as 0, which lets its delete through.
            if (lastUpsert.value(labels[i]) < change.serverEventId)
                deletes.push_back(&change);
            continue;
        }
        // The staging that just ran decoded this very change already.
        std::unique_ptr<const CanonicalInboundPayload> payload =
            i < staged.payloads.size() ? std::move(staged.payloads[i]) : nullptr;
        // Only a refusal is confined to this one change. Any other exception leaves the loop and
        // fails the page.
        try {
            if (!payload)
                payload = decodeInboundChange(change);
        } catch (const detail::SyncChangeRefusedException &refusal) {
            _setAside(context, change, refusal.text(), result);
            continue;
        }
        // Moving the unique_ptr below does not move the object it owns, so this raw pointer stays
        // valid for the check.
        const auto *folder = dynamic_cast<const CanonicalNoteFolderPayload *>(payload.get());
        // Must be built before the payload is moved into the list.
        Json map = payload->toMap();
        (folder && folder->wire().trashedAt() ? trashedFolders : upserts)
            .push_back({&change, &labels[i], std::move(payload), std::move(map)});
    }

    // An upsert that waited for a parent comes after a newer upsert of its entity that did not
    // wait; applied then, it would put the older state back, so it is superseded and skipped.
    QHash<QString, qint64> newestTaken;
    // Repeats until nothing waits. If a child at event 3 needs a parent at event 6, the first pass
    // applies the parent and keeps the child, and the second applies the child. Each pass either
    // shortens the list or throws, so the loop ends.
    while (!upserts.empty()) {
        std::vector<StagedUpsert> waiting;
        for (StagedUpsert &item : upserts) {
            // Checked against the open transaction, so a parent written earlier in the same pass
            // already counts.
            if (!inbound_upserts::dependenciesResolved(transaction, item.change->entityType, item.map)) {
                waiting.push_back(std::move(item));
                continue;
            }
            qint64 &newestOfEntity = newestTaken[*item.label];
            if (newestOfEntity > item.change->serverEventId)
                continue;
            // Set before the attempt, so an older waiting change of this entity is skipped even if
            // this one ends as a kept local version or is set aside.
            newestOfEntity = item.change->serverEventId;
            _applyUpsert(context, *recovery, *item.change, *item.payload, result);
        }
        // Nothing moved in a whole pass, so another would not help. The throw undoes the whole
        // page, including upserts already applied, and names at most five waiting entities.
        if (waiting.size() == upserts.size()) {
            QStringList unresolved;
            for (std::size_t i = 0; i < waiting.size() && i < 5; ++i)
                unresolved << *waiting[i].label;
            throw detail::UnresolvedSyncDependenciesException(unresolved);
        }
        upserts = std::move(waiting);
    }

    // The partition is stable: within each of the two groups the deletes keep their page order.
    std::stable_partition(deletes.begin(), deletes.end(),
                          [](const SyncChange *change) { return deletesFirst(change->entityType); });
    for (const SyncChange *change : deletes)
        _applyRemoteDelete(context, *recovery, *change, result, defersDependants(change->entityType));
    for (const StagedUpsert &folder : trashedFolders)
        _applyTrashedFolder(context, *folder.change, *folder.payload, result);

    receipts.deleteConsumed(transaction);
    // Runs while account_id is still NULL, so its writes fall under the trigger suspension too.
    recovery->finish();
    // The new cursor commits together with the page's writes, so it cannot get ahead of data that
    // was rolled back.
    transaction.execute(u"UPDATE sync_metadata SET account_id = ?, server_cursor = ?, updated_at = ? WHERE id = 1"_s,
                        {metadata.accountId, QString::number(page.nextCursor), _nowUtc().toIsoString()});
    inbox_staging::clear(transaction);
    result.cursor = page.nextCursor;
    return result;
}

void SqliteSyncApplyRepository::_applyUpsert(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery,
                                             const SyncChange &change, const CanonicalInboundPayload &payload,
                                             SyncApplyResult &result, std::optional<LocalConflictDecision> decided)
{
    // The decision drops outdated local changes; a refusal must take that back with the write.
    ApplySavepoint savepoint(context.transaction);
    try {
        if (!decided)
            decided = prepareLocalConflict(context, change, {.ownDeviceId = context.deviceId});
        switch (*decided) {
        case LocalConflictDecision::applyRemote:
            recovery.before(change);
            inbound_upserts::applyUpsert(context.transaction, change.entityType, payload);
            // Counted only after the write returned, so a refusal thrown by it leaves no count to
            // take back.
            result.touchedEntityTypes.insert(change.entityType);
            ++result.appliedCount;
            break;
        case LocalConflictDecision::keepLocal:
            // A note document that loses to the local version is handed to the notes adapter to be
            // retained, in addition to the recovery record.
            if (const auto *note = dynamic_cast<const CanonicalNoteDocumentPayload *>(&payload))
                SqliteNotesSyncAdapter::retainUnappliedDocument(context.transaction, note->wire());
            recovery.retainUnapplied(change);
            ++result.conflictCount;
            break;
        case LocalConflictDecision::keepLocalOwn:
            ++result.ownEchoCount;
            break;
        }
        savepoint.release();
    } catch (const detail::SyncChangeRefusedException &refusal) {
        // The rollback comes before _setAside; the other way round it would erase the record of
        // the refusal as well.
        savepoint.rollback();
        _setAside(context, change, refusal.text(), result);
    }
}

void SqliteSyncApplyRepository::_applyRemoteDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery,
                                                   const SyncChange &change, SyncApplyResult &result,
                                                   bool deferDependants, std::optional<LocalConflictDecision> decided)
{
    ApplySavepoint savepoint(context.transaction);
    const LocalConflictDecision decision =
        decided ? *decided : prepareLocalConflict(context, change, {.ownDeviceId = context.deviceId});
    if (decision == LocalConflictDecision::keepLocal) {
        recovery.retainUnapplied(change);
        ++result.conflictCount;
        savepoint.release();
        return;
    }
    if (decision == LocalConflictDecision::keepLocalOwn) {
        ++result.ownEchoCount;
        savepoint.release();
        return;
    }
    // The guards run as a trial first: a delete that must wait leaves the local changes the
    // decision would have dropped, and a delete refused for good is set aside.
    if (deleteTargetWouldChange(context.transaction, change))
        if (const std::exception_ptr block = remote_deletes::trialDeleteBlock(context, change)) {
            // Undone first, so that the deferred or set-aside record written below is not lost
            // with the savepoint.
            savepoint.rollback();
            if (remote_deletes::isTimerBlock(block) || deferDependants) {
                remote_deletes::deferDelete(context, change);
                return;
            }
            // Rethrown only to sort it by type: a SyncApplyException becomes a set-aside record,
            // while anything else leaves the function and fails the page.
            try {
                std::rethrow_exception(block);
            } catch (const SyncApplyException &refusal) {
                _setAside(context, change, refusal.text(), result);
            }
            return;
        }
    // From here the dropped local changes are no longer covered by the savepoint; a later error is
    // undone only by the page's transaction.
    savepoint.release();
    recovery.before(change);
    // The delete can still end up deferred at this point, and then it is not counted as applied.
    if (remote_deletes::applyDeleteOrDefer(context, change, deferDependants) == DeleteDisposition::applied) {
        result.touchedEntityTypes.insert(change.entityType);
        ++result.appliedCount;
    }
}

void SqliteSyncApplyRepository::_applyTrashedFolder(SyncApplyContext &context, const SyncChange &change,
                                                    const CanonicalInboundPayload &payload, SyncApplyResult &result)
{
    switch (prepareLocalConflict(context, change, {.ownDeviceId = context.deviceId})) {
    case LocalConflictDecision::applyRemote:
        // The reference cast throws on a wrong type, but only payloads already recognised as note
        // folders are put in the trashed list.
        SqliteNotesSyncAdapter::applyFolder(context.transaction,
                                            dynamic_cast<const CanonicalNoteFolderPayload &>(payload).wire());
        result.touchedEntityTypes.insert(change.entityType);
        ++result.appliedCount;
        break;
    case LocalConflictDecision::keepLocal:
        ++result.conflictCount;
        break;
    case LocalConflictDecision::keepLocalOwn:
        ++result.ownEchoCount;
        break;
    }
}

// Stores the refused change with its reason as an app setting. The event id is part of the key, so
// two refused events of one entity get separate records. Call it after any savepoint around the
// change has been closed.
void SqliteSyncApplyRepository::_setAside(SyncApplyContext &context, const SyncChange &change, const QString &reason,
                                          SyncApplyResult &result)
{
    Json record = Json::object();
    record["change"] = change.toJson();
    record["reason"] = jsonString(reason);
    record["set_aside_at"] = jsonString(context.now.toIsoString());
    writeAppSetting(context.transaction,
                    syncSettingKey(kSetAsideChangePrefix,
                                   {change.entityType, change.syncId, QString::number(change.serverEventId)}),
                    writeJson(record));
    ++result.setAsideCount;
}

} // namespace orvel
