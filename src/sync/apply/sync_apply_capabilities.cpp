/*
 * Keeps sync bookkeeping for one account and device in app_settings: the capability list last
 * acknowledged, and the deletes that had to wait. The retry pass turns stored records back into
 * SyncChange values, applies the ones no longer blocked and moves those it cannot rely on under
 * quarantine keys. Such a move also leaves a repair marker, reported as snapshotRepairRequired on
 * each pass until acknowledgeDeferredDeleteSnapshotRepair deletes it. Retries run with the outbox
 * triggers suspended, so the account id has to be written back before the commit.
 */
#include "sync/apply/sqlite_sync_apply_repository.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "core/database/schema/creator_definition_deletion_memory.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"
#include "data/settings/app_settings.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/remote_deletes.h"
#include "sync/apply/sync_apply_context.h"
#include "sync/apply/sync_setting_keys.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/sync_entity_registry.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Non-text values, malformed JSON and valid JSON that is not an object, such as [1], all come back
// as nothing, so callers treat a damaged record like an absent one.
std::optional<Json> jsonObject(const SqlValue &value)
{
    if (!value.isText())
        return std::nullopt;
    try {
        Json decoded = parseJson(value.toText());
        return decoded.is_object() ? std::optional(std::move(decoded)) : std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

// A missing member and one of another type give the same empty result.
std::optional<QString> textMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return jsonText(it->get<std::string>());
}

// Order, spacing and repeats do not matter: "b, a,a" gives the set of a and b.
QSet<QString> capabilitySet(const QString &list)
{
    QSet<QString> pieces;
    for (const QString &piece : list.split(u','))
        pieces.insert(piece.trimmed());
    return pieces;
}

QString repairKey(const QString &account, const QString &device)
{
    return syncSettingKey(kDeferredDeleteRepairPrefix, {account, device});
}

// Moves a setting rather than discarding it. The complete old key becomes part of the new one, so
// records from different keys stay apart.
void quarantine(SqlConnection &transaction, const QString &key, const QString &value)
{
    writeAppSetting(transaction, syncSettingKey(kDeferredDeleteQuarantinePrefix, {key}), value);
    transaction.execute(u"DELETE FROM app_settings WHERE key = ?"_s, {key});
}

// There is one marker per account and device, and its content depends only on those two, so asking
// for the repair again changes nothing in it.
void requireRepair(SqlConnection &transaction, const QString &account, const QString &device)
{
    Json marker = Json::object();
    marker["account_id"] = jsonString(account);
    marker["device_id"] = jsonString(device);
    writeAppSetting(transaction, repairKey(account, device), writeJson(marker));
}

// Rejects missing, blank and padded text; " a" fails because it differs from its trimmed form.
bool isCleanText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() && *text == text->trimmed();
}

// The delete a current record describes, or nothing when the record cannot be relied on.
std::optional<SyncChange> deferredChange(const QString &value, const QString &account, const QString &device)
{
    const std::optional<Json> record = jsonObject(value);
    // An empty optional never equals a string, so a record without an account or device is refused
    // just like one that belongs to another.
    if (!record || textMember(*record, "account_id") != account || textMember(*record, "device_id") != device)
        return std::nullopt;
    const auto type = textMember(*record, "entity_type");
    const auto syncId = textMember(*record, "sync_id");
    const auto key = textMember(*record, "entity_key");
    // The key must equal the sync id, and the type must be one the registry knows, before a stored
    // record may lead to a delete.
    if (!isCleanText(type) || !isCleanText(syncId) || !isCleanText(key) || *key != *syncId
        || !SyncPersistentTableRegistry::isCanonicalEntityType(*type))
        return std::nullopt;
    SyncChange change;
    change.entityType = *type;
    change.syncId = *syncId;
    change.entityKey = *key;
    change.operation = u"delete"_s;
    const auto changedAt = textMember(*record, "client_changed_at");
    const auto parsed = changedAt ? Instant::tryParseStored(*changedAt) : std::nullopt;
    // An absent or unreadable time becomes the epoch, the record being still usable without it.
    change.clientChangedAt = parsed ? parsed->toUtc() : Instant::fromMicrosecondsSinceEpoch(0, true);
    const auto event = record->find("server_event_id");
    // Falls back to 0 when the event id is absent or not an integer.
    change.serverEventId = event != record->end() && event->is_number_integer() ? event->get<qint64>() : 0;
    // Gives the source fields a fixed text when the record has none or an empty one, so they are
    // never blank.
    const auto source = [&](const char *name) {
        const auto text = textMember(*record, name);
        return text && !text->isEmpty() ? *text : u"deferred-delete"_s;
    };
    change.sourceDeviceId = source("source_device_id");
    change.sourceRequestId = source("source_request_id");
    return change;
}

} // namespace

void SqliteSyncApplyRepository::acknowledgeCapabilities(const QString &capabilities)
{
    _exclusive([&](SqlConnection &db) {
        const SyncMetadataRow metadata = readSyncMetadata(db);
        // Without an account the record could not be tied to anyone, and needsCapabilitySnapshot
        // would have nothing to compare.
        if (metadata.accountId.isNull())
            throw SyncApplyException(u"Sync hesabı etkin değil."_s);
        Json record = Json::object();
        record["account_id"] = jsonString(metadata.accountId.toText());
        record["device_id"] = jsonString(metadata.deviceId);
        record["capabilities"] = jsonString(capabilities);
        writeAppSetting(db, kCapabilitiesKey, writeJson(record));
    });
}

bool SqliteSyncApplyRepository::needsCapabilitySnapshot(const QString &requiredCapabilities)
{
    return _exclusive([&](SqlConnection &db) {
        const SyncMetadataRow metadata = readSyncMetadata(db);
        const std::vector<SqlRow> rows =
            db.query(u"SELECT value FROM app_settings WHERE key = ? LIMIT 1"_s, {kCapabilitiesKey});
        const std::optional<Json> record = rows.empty() ? std::nullopt : jsonObject(rows.front().value(u"value"_s));
        // A record that is absent, damaged or written for another account or device counts as no
        // acknowledgement, so a snapshot is needed.
        if (!record || !metadata.accountId.isText() || textMember(*record, "account_id") != metadata.accountId.toText()
            || textMember(*record, "device_id") != metadata.deviceId)
            return true;
        const QSet<QString> acknowledged = capabilitySet(textMember(*record, "capabilities").value_or(QString()));
        // Tests for a superset: with a and b acknowledged, requiring a needs no snapshot, while
        // requiring a and c does.
        return !acknowledged.contains(capabilitySet(requiredCapabilities));
    });
}

SyncDeferredDeleteResult SqliteSyncApplyRepository::applyDeferredDeletes()
{
    return _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        const SyncMetadataRow metadata = readSyncMetadata(db);
        const QString account = metadata.accountId.isText() ? metadata.accountId.toText().trimmed() : QString();
        const QString device = metadata.deviceId.trimmed();
        // Leaves without a commit; nothing has been written by this point.
        if (account.isEmpty() || device.isEmpty())
            return SyncDeferredDeleteResult{};
        SyncDeferredDeleteResult result;
        // For records of the current pass: quarantining one means a delete may have been missed,
        // so a snapshot repair is requested with it.
        const auto setAside = [&](const QString &key, const QString &value) {
            quarantine(db, key, value);
            requireRepair(db, account, device);
            result.snapshotRepairRequired = true;
        };
        // The query returns its rows as a complete list, so the loop can change app_settings while
        // walking through them.
        for (const SqlRow &marker :
             db.query(u"SELECT key, value FROM app_settings WHERE key LIKE ? ORDER BY key ASC"_s,
                      {kDeferredDeleteRepairPrefix + u'%'})) {
            if (!marker.value(u"key"_s).isText() || !marker.value(u"value"_s).isText())
                continue;
            if (marker.text(u"key"_s) == repairKey(account, device)) {
                requireRepair(db, account, device);
                result.snapshotRepairRequired = true;
            } else {
                // A marker of another account or device is moved away without raising the repair
                // flag for this one.
                quarantine(db, marker.text(u"key"_s), marker.text(u"value"_s));
            }
        }
        const std::vector<SqlRow> records =
            db.query(u"SELECT key, value FROM app_settings WHERE key LIKE ? OR key LIKE ? ORDER BY key ASC"_s,
                     {kDeferredDeleteV1Prefix + u'%', kDeferredDeleteV2Prefix + u'%'});
        // The commit is still needed, since the marker loop above may have written. Recovery and
        // trigger suspension are skipped because there is nothing to apply.
        if (records.empty()) {
            transaction.commit();
            return result;
        }
        const std::unique_ptr<SqliteCreatorSyncRecovery> recovery =
            SqliteCreatorSyncRecovery::begin(_database, db, _clock);
        SyncApplyContext context{db, _nowUtc(), device, account};
        suspendOutboxTriggers(db, context.now);
        for (const SqlRow &row : records) {
            // Unlike an unreadable record, a row whose key or value is not text aborts the pass,
            // and the marker and quarantine changes made so far go with it.
            if (!row.value(u"key"_s).isText() || !row.value(u"value"_s).isText())
                throw SyncApplyException(u"Ertelenmiş Sync silme kaydı geçersiz."_s);
            const QString key = row.text(u"key"_s);
            const QString value = row.text(u"value"_s);
            // Records under the V1 prefix are not interpreted at all; they always go to
            // quarantine.
            const std::optional<SyncChange> change =
                key.startsWith(kDeferredDeleteV1Prefix) ? std::nullopt : deferredChange(value, account, device);
            if (!change) {
                setAside(key, value);
                continue;
            }
            validateChangeEnvelope(*change);
            if (_retryDeferredDelete(context, *recovery, *change)) {
                result.touchedEntityTypes.insert(change->entityType);
                ++result.appliedCount;
            }
            // Asks the database instead of the retry's result, so the record goes both when the
            // delete was just applied and when its target was already gone. A blocked delete keeps
            // its record for the next pass.
            if (!deleteTargetWouldChange(db, *change))
                db.execute(u"DELETE FROM app_settings WHERE key = ?"_s, {key});
        }
        // Undoes the suspension from above; committing without it would leave the device with no
        // account in its metadata.
        db.execute(u"UPDATE sync_metadata SET account_id = ?, updated_at = ? WHERE id = 1"_s,
                   {account, context.now.toIsoString()});
        recovery->finish();
        transaction.commit();
        return result;
    });
}

bool SqliteSyncApplyRepository::_retryDeferredDelete(SyncApplyContext &context, SqliteCreatorSyncRecovery &recovery,
                                                     const SyncChange &change)
{
    // A delete still blocked leaves the local changes the decision would have dropped.
    ApplySavepoint savepoint(context.transaction);
    // The returned decision is not used here; the call matters for what it does to the queued
    // local changes.
    prepareLocalConflict(context, change);
    // Comes before the target check, so the deletion is remembered even when there is no row left
    // to delete. If the delete proves blocked, the rollback takes this entry back too.
    CreatorDefinitionDeletionMemory::recordRemote(context.transaction, context.accountId, change.entityType,
                                                  change.syncId);
    if (!deleteTargetWouldChange(context.transaction, change)) {
        savepoint.release();
        return false;
    }
    // The trial reports a block as an exception pointer, so a non-null result means the delete
    // must go on waiting.
    if (remote_deletes::trialDeleteBlock(context, change)) {
        savepoint.rollback();
        return false;
    }
    savepoint.release();
    recovery.before(change);
    remote_deletes::applyDelete(context, change);
    return true;
}

void SqliteSyncApplyRepository::acknowledgeDeferredDeleteSnapshotRepair()
{
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        const SyncMetadataRow metadata = readSyncMetadata(db);
        const QString account = metadata.accountId.isText() ? metadata.accountId.toText().trimmed() : QString();
        const QString device = metadata.deviceId.trimmed();
        // Deletes only the marker of the current account and device; with either one blank there
        // is no key to build and nothing happens.
        if (!account.isEmpty() && !device.isEmpty())
            db.execute(u"DELETE FROM app_settings WHERE key = ?"_s, {repairKey(account, device)});
        transaction.commit();
    });
}

} // namespace orvel
