/*
 * Checks what a pull delivers before it is applied, from the outside in: the local metadata row
 * and its cursor, the page as a whole, the envelope of a change, and at last its payload. Faults
 * in the first three raise SyncApplyException, whereas a bad payload raises
 * SyncChangeRefusedException, which concerns that one change. Decoding expects an upsert whose
 * envelope has passed, since a delete carries a null payload.
 */
#include "sync/apply/inbound_page_checks.h"

#include "core/database/sqlite/sql_connection.h"
#include "sync/codec/canonical_payload_decoder.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/sync_entity_registry.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Trimming serves only the blank test; the account is returned exactly as stored.
std::optional<QString> SyncMetadataRow::boundAccount() const
{
    if (!accountId.isText() || accountId.toText().trimmed().isEmpty())
        return std::nullopt;
    return accountId.toText();
}

SyncMetadataRow readSyncMetadata(SqlConnection &db)
{
    const std::vector<SqlRow> rows =
        db.query(u"SELECT device_id, account_id, server_cursor FROM sync_metadata WHERE id = 1 LIMIT 1"_s);
    if (rows.size() != 1 || !rows.front().value(u"device_id"_s).isText())
        throw SyncApplyException(u"Sync metadata kaydı geçersiz."_s);
    const SqlRow &row = rows.front();
    return {row.text(u"device_id"_s), row.value(u"account_id"_s), row.value(u"server_cursor"_s)};
}

qint64 parseSyncCursor(const SqlValue &value)
{
    if (value.isNull())
        return 0;
    if (!value.isText())
        throw SyncApplyException(u"Yerel Sync cursor türü geçersiz."_s);
    // The conversion also reports failure for a number too large for 64 bits, so an overflowing
    // cursor is refused and not wrapped.
    bool ok = false;
    const qint64 cursor = value.toText().toLongLong(&ok);
    if (!ok || cursor < 0)
        throw SyncApplyException(u"Yerel Sync cursor geçersiz: "_s + value.toText() + u'.');
    return cursor;
}

void validatePullPage(const SyncPullResult &page, qint64 cursor)
{
    if (page.schemaVersion != 1)
        throw SyncApplyException(u"Desteklenmeyen pull şeması: "_s + QString::number(page.schemaVersion) + u'.');
    if (page.nextCursor < cursor)
        throw SyncApplyException(u"Pull cursor geriye gidemez: "_s + QString::number(cursor) + u" -> "_s
                                 + QString::number(page.nextCursor) + u'.');
    // Starting from the local cursor makes the first event obey the same rule as the rest. With
    // cursor 10, events 11 and 14 and a next cursor of 14 pass, gaps included; a repeated 11 or an
    // event 10 fails.
    qint64 previous = cursor;
    for (const SyncChange &change : page.changes) {
        if (change.serverEventId <= previous)
            throw SyncApplyException(u"Pull olayları kesin artan sırada olmalı: "_s
                                     + QString::number(change.serverEventId) + u'.');
        if (change.serverEventId > page.nextCursor)
            throw SyncApplyException(u"Olay cursor sınırını aşıyor: "_s + QString::number(change.serverEventId)
                                     + u" > "_s + QString::number(page.nextCursor) + u'.');
        previous = change.serverEventId;
    }
    // The next cursor must be the last event's id, or events between the two would be skipped
    // unseen. An empty page may still move the cursor ahead, say from 10 to 20.
    if (!page.changes.empty() && previous != page.nextCursor)
        throw SyncApplyException(u"next_cursor son olay kimliğiyle eşleşmiyor: "_s + QString::number(previous)
                                 + u" != "_s + QString::number(page.nextCursor) + u'.');
}

void validateChangeEnvelope(const SyncChange &change)
{
    const QString &type = change.entityType;
    if (!SyncPersistentTableRegistry::isCanonicalEntityType(type))
        throw SyncApplyException(u"Desteklenmeyen Sync varlığı: "_s + type + u'.');
    if (change.syncId != change.entityKey)
        throw SyncApplyException(type + u" entity_key ve sync_id eşleşmiyor."_s);
    if (change.operation != u"upsert"_s && change.operation != u"delete"_s)
        throw SyncApplyException(entityLabel(change) + u" operation geçersiz: "_s + change.operation + u'.');
    if (change.isDelete() && !change.payload.is_null())
        throw SyncApplyException(u"Delete payload null olmalı."_s);
    if (!change.isDelete() && !change.payload.is_object())
        throw SyncApplyException(u"Upsert payload nesne olmalı."_s);
}

std::unique_ptr<const CanonicalInboundPayload> decodeInboundChange(const SyncChange &change)
{
    std::unique_ptr<const CanonicalInboundPayload> payload;
    // Only the decoder's own exception is turned into a refusal; any other one passes through
    // unchanged.
    try {
        payload = CanonicalPayloadDecoder().decode(change.entityType, change.payload);
    } catch (const CanonicalPayloadDecoderException &error) {
        throw detail::SyncChangeRefusedException(entityLabel(change) + u" snapshot payload geçersiz: "_s
                                                 + error.message());
    }
    if (payload->syncId() != change.syncId)
        throw detail::SyncChangeRefusedException(entityLabel(change) + u" payload sync_id ile eşleşmiyor."_s);
    return payload;
}

QString entityLabel(const SyncChange &change)
{
    return change.entityType + u'/' + change.syncId;
}

} // namespace orvel
