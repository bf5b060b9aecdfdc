/*
 * Stages a remote snapshot in local tables page by page, so that a download can stop and resume
 * later. `begin` opens a session as one state row plus a checkpoint setting, `stagePage` checks
 * each page against that row, stores its records and advances the resume key, and `pending`
 * rebuilds the resume point if checkpoint and state still agree. The writing functions issue
 * several statements that belong together, so each call needs a surrounding transaction. Records
 * are only stored here, not applied to the entity tables.
 */
#include "sync/apply/snapshot_staging.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "data/settings/app_settings.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/apply/sync_setting_keys.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/sync_entity_registry.h"

using namespace Qt::StringLiterals;

namespace orvel::snapshot_staging {
namespace {

// A setting that is not valid JSON, or is not an object, counts as no checkpoint, so `pending`
// reports nothing to resume instead of failing.
std::optional<Json> checkpoint(SqlConnection &db)
{
    const std::optional<QString> stored = readAppSetting(db, kSnapshotCheckpointKey);
    if (!stored)
        return std::nullopt;
    try {
        Json decoded = parseJson(*stored);
        return decoded.is_object() ? std::optional(std::move(decoded)) : std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

// A missing or non-string member gives an empty optional, which is unequal to any present text. A
// damaged checkpoint therefore fails the comparisons in `pending` without a separate check.
std::optional<QString> member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || !it->is_string() ? std::nullopt : std::optional(jsonText(it->get<std::string>()));
}

// The account must be stored as text before it is compared, so an installation with no bound
// account matches no checkpoint.
bool sameInstallation(const Json &saved, const SyncMetadataRow &metadata)
{
    return metadata.accountId.isText() && member(saved, "account_id") == metadata.accountId.toText()
        && member(saved, "device_id") == metadata.deviceId;
}

void validatePage(const SyncSnapshotPage &page, const SnapshotState &state)
{
    // The state row keeps the cursor as text, so the page's number is formatted the same way
    // before comparing.
    if (page.snapshotId != state.snapshotId || QString::number(page.snapshotCursor) != state.cursor)
        throw SyncApplyException(u"Snapshot sayfası oturumla eşleşmiyor."_s);
    if (page.hasMore && page.records.empty())
        throw SyncApplyException(u"Devam eden snapshot sayfası boş olamaz."_s);
    // The order check starts from the last key of the previous page, so pages cannot overlap.
    // After "b", a page starting with "a" or "b" is refused and "c" passes. Because the order
    // covers the sync id alone, two records sharing one are refused even when their entity types
    // differ.
    std::optional<QString> previous = state.nextAfterSyncId;
    for (const SyncSnapshotRecord &record : page.records) {
        if (previous && !(*previous < record.syncId))
            throw SyncApplyException(u"Snapshot kayıtları kesin artan sırada olmalı: "_s + record.syncId + u'.');
        previous = record.syncId;
    }
    // The key is stored as the resume point, so it has to name the last record: a later one would
    // skip records, an earlier one would fetch some again.
    if (!page.records.empty() && page.nextAfterSyncId != page.records.back().syncId)
        throw SyncApplyException(u"Snapshot devam anahtarı son kayıtla eşleşmiyor."_s);
    if (page.hasMore && !page.nextAfterSyncId)
        throw SyncApplyException(u"Devam eden snapshot sayfası devam anahtarı taşımalı."_s);
}

void validateRecord(const SyncSnapshotRecord &record)
{
    if (record.syncId != record.entityKey
        || !SyncPersistentTableRegistry::isCanonicalEntityType(record.entityType))
        throw SyncApplyException(u"Snapshot kayıt zarfı geçersiz: "_s + record.entityType + u'/' + record.syncId + u'.');
}

} // namespace

SnapshotState snapshotState(SqlConnection &db)
{
    const std::vector<SqlRow> rows = db.query(
        u"SELECT snapshot_id, snapshot_cursor, next_after_sync_id, is_complete FROM sync_snapshot_state LIMIT 2"_s);
    // Reading at most two rows is enough to tell exactly one session from none or several; both of
    // the latter are errors.
    if (rows.size() != 1)
        throw SyncApplyException(u"Etkin snapshot oturumu bulunamadı."_s);
    const SqlRow &row = rows.front();
    return {row.text(u"snapshot_id"_s), row.text(u"snapshot_cursor"_s), row.optionalText(u"next_after_sync_id"_s),
            row.value(u"is_complete"_s) == SqlValue(1)};
}

// Both checks run before anything is deleted, so a refused start leaves the earlier session and
// the inbox as they were.
void begin(SqlConnection &transaction, const SyncSnapshotStart &start, const SyncMetadataRow &metadata,
           const QString &capabilities, const Instant &now)
{
    const std::optional<QString> account = metadata.boundAccount();
    if (!account)
        throw SyncApplyException(u"Snapshot başlamadan önce Sync hesabı etkinleştirilmeli."_s);
    if (start.snapshotId.trimmed().isEmpty() || start.snapshotCursor < 0)
        throw SyncApplyException(u"Snapshot başlangıç zarfı geçersiz."_s);
    clear(transaction);
    transaction.execute(u"DELETE FROM sync_inbox_items"_s);
    transaction.execute(u"DELETE FROM sync_inbox_page"_s);
    // The fixed id 1 is the row `stagePage` updates. A null next_after_sync_id means no page has
    // been staged yet, so the first page has no lower bound on its sync ids.
    transaction.insert(u"sync_snapshot_state"_s, {{u"id"_s, 1},
                                                  {u"snapshot_id"_s, start.snapshotId},
                                                  {u"snapshot_cursor"_s, QString::number(start.snapshotCursor)},
                                                  {u"next_after_sync_id"_s, SqlValue()},
                                                  {u"is_complete"_s, 0},
                                                  {u"created_at"_s, now.toUtc().toIsoString()}});
    // Records for whom and with which capabilities the session was opened; `pending` offers it
    // again only when these still match.
    Json saved = Json::object();
    saved["snapshot_id"] = jsonString(start.snapshotId);
    saved["expires_at"] = jsonString(start.expiresAt.toUtc().toIsoString());
    saved["account_id"] = jsonString(*account);
    saved["device_id"] = jsonString(metadata.deviceId);
    saved["capabilities"] = jsonString(capabilities);
    writeAppSetting(transaction, kSnapshotCheckpointKey, writeJson(saved));
}

void stagePage(SqlConnection &transaction, const SyncSnapshotPage &page)
{
    const SnapshotState state = snapshotState(transaction);
    validatePage(page, state);
    if (state.isComplete)
        throw SyncApplyException(u"Tamamlanmış snapshot oturumuna yeni sayfa eklenemez."_s);
    for (const SyncSnapshotRecord &record : page.records) {
        validateRecord(record);
        // A storage error of any kind, a duplicate included, is rethrown as a SyncApplyException
        // that names the record and keeps the original description.
        try {
            transaction.insert(
                u"sync_snapshot_items"_s,
                {{u"sync_id"_s, record.syncId},
                 {u"snapshot_id"_s, page.snapshotId},
                 {u"entity_type"_s, record.entityType},
                 {u"entity_key"_s, record.entityKey},
                 {u"operation"_s, record.operation},
                 {u"payload_json"_s, record.payload ? SqlValue(writeJson(*record.payload)) : SqlValue()},
                 {u"client_changed_at"_s, record.clientChangedAt.toUtc().toIsoString()},
                 {u"source_device_id"_s, record.sourceDeviceId},
                 {u"source_request_id"_s, record.sourceRequestId}});
        } catch (const OrvelError &error) {
            throw SyncApplyException(u"Snapshot kaydı yinelendi veya saklanamadı: "_s + record.entityType + u'/'
                                     + record.syncId + u": "_s + describeError(error));
        }
    }
    // Runs after all records are stored, so the resume key does not move past a record that
    // failed. A page without `hasMore` completes the session, and later pages are refused.
    transaction.execute(u"UPDATE sync_snapshot_state SET next_after_sync_id = ?, is_complete = ? WHERE id = 1"_s,
                        {page.nextAfterSyncId, page.hasMore ? 0 : 1});
}

std::optional<SyncSnapshotCheckpoint> pending(SqlConnection &db, const SyncMetadataRow &metadata,
                                              const QString &capabilities)
{
    const std::optional<Json> saved = checkpoint(db);
    if (!saved || !sameInstallation(*saved, metadata) || member(*saved, "capabilities") != capabilities)
        return std::nullopt;
    const std::vector<SqlRow> rows = db.query(
        u"SELECT snapshot_id, snapshot_cursor, next_after_sync_id, is_complete FROM sync_snapshot_state LIMIT 1"_s);
    // The setting and the state row are stored separately and must name the same snapshot. `clear`
    // leaves the setting in place, so after it the absence of a state row is what ends the resume.
    if (rows.empty() || member(*saved, "snapshot_id") != rows.front().text(u"snapshot_id"_s))
        return std::nullopt;
    // The expiry is only parsed here, not compared with the current time; the caller receives it
    // in the checkpoint.
    const std::optional<Instant> expiresAt = Instant::tryParse(member(*saved, "expires_at").value_or(QString()));
    if (!expiresAt)
        return std::nullopt;
    const SqlRow &state = rows.front();
    const QString snapshotId = state.text(u"snapshot_id"_s);
    // The count covers the staged items of this snapshot: two pages of 100 records give 200.
    return SyncSnapshotCheckpoint{
        {parseSyncCursor(state.value(u"snapshot_cursor"_s)), snapshotId, expiresAt->toUtc()},
        state.optionalText(u"next_after_sync_id"_s),
        db.query(u"SELECT COUNT(*) AS count FROM sync_snapshot_items WHERE snapshot_id = ?"_s, {snapshotId})
            .front()
            .integer(u"count"_s),
        state.value(u"is_complete"_s) == SqlValue(1)};
}

// Empties the staged items and the session row together, so no items remain without the session
// they belong to.
void clear(SqlConnection &transaction)
{
    transaction.execute(u"DELETE FROM sync_snapshot_items"_s);
    transaction.execute(u"DELETE FROM sync_snapshot_state"_s);
}

} // namespace orvel::snapshot_staging
