/*
 * Keeps one pulled page in the database between its download and the end of its apply, as one
 * header row and a row for each change. stagePage validates a page against the local cursor,
 * decodes its payloads and writes it, unless a page is already pending; then it just confirms that
 * both are the same. pendingPage rebuilds the page from the rows and puts it through the same page
 * validation as fresh data. recordFailure notes a failed attempt on the header, and clear empties
 * both tables. The writing functions use the connection they are given and open no transaction of
 * their own.
 */
#include "sync/apply/inbox_staging.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "data/repositories/sql_id_chunks.h"
#include "sync/apply/inbound_page_checks.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel::inbox_staging {
namespace {

// Counted by QString::left in UTF-16 units, so a character outside the basic plane takes two of
// the 2000.
constexpr int kMaxErrorLength = 2000;

SqlValue optionalText(const std::optional<QString> &text)
{
    return text ? SqlValue(*text) : SqlValue();
}

SyncChange stagedChange(const SqlRow &row)
{
    SyncChange change;
    const std::optional<Instant> changedAt = row.value(u"client_changed_at"_s).isText()
        ? Instant::tryParseStored(row.text(u"client_changed_at"_s))
        : std::nullopt;
    if (!changedAt)
        throw SyncApplyException(u"Sync gelen kutusundaki mutation tarihi geçersiz."_s);
    change.clientChangedAt = changedAt->toUtc();
    const SqlValue &payload = row.value(u"payload_json"_s);
    if (!payload.isNull()) {
        Json decoded;
        // A parse failure leaves decoded at its default, which is no object, so the check below
        // refuses broken text and a valid but wrong value such as [1] with the same exception.
        try {
            decoded = parseJson(payload.toText(u"payload_json"_s));
        } catch (const FormatError &) {
        }
        if (!decoded.is_object())
            throw SyncApplyException(u"Sync gelen kutusundaki payload nesne olmalı."_s);
        change.payload = std::move(decoded);
    }
    change.syncId = row.value(u"sync_id"_s).toText(u"sync_id"_s);
    change.entityType = row.value(u"entity_type"_s).toText(u"entity_type"_s);
    change.entityKey = row.value(u"entity_key"_s).toText(u"entity_key"_s);
    change.operation = row.value(u"operation"_s).toText(u"operation"_s);
    change.sourceDeviceId = row.value(u"source_device_id"_s).toText(u"source_device_id"_s);
    change.sourceRequestId = row.value(u"source_request_id"_s).toText(u"source_request_id"_s);
    change.serverEventId = row.value(u"server_event_id"_s).toInteger(u"server_event_id"_s);
    return change;
}

} // namespace

StagedPage stagePage(SqlConnection &transaction, const SyncPullResult &page, const Instant &now)
{
    const SyncMetadataRow metadata = readSyncMetadata(transaction);
    if (!metadata.boundAccount())
        throw SyncApplyException(u"Pull saklanmadan önce Sync hesabı etkinleştirilmeli."_s);
    const qint64 cursor = parseSyncCursor(metadata.serverCursor);
    validatePullPage(page, cursor);
    StagedPage staged;
    staged.payloads.reserve(page.changes.size());
    for (const SyncChange &change : page.changes) {
        // A bad envelope throws and stops the whole staging, deletes included, whereas a refused
        // payload further down costs just its own entry.
        validateChangeEnvelope(change);
        std::unique_ptr<const CanonicalInboundPayload> payload;
        try {
            if (!change.isDelete())
                payload = decodeInboundChange(change);
        } catch (const detail::SyncChangeRefusedException &) {
            // Staged all the same: the apply sets it aside, and the page's other changes and
            // its cursor go on, where one unreadable change would otherwise stop every pull.
        }
        // Pushed for a delete and a refused payload too, as null: payloads[i] has to belong to
        // page.changes[i].
        staged.payloads.push_back(std::move(payload));
    }
    // A pending page is not overwritten here. When the same page is pulled again the result is
    // empty, so the caller gets neither the payloads decoded above nor digests, and the rows and
    // attempt count stay as they are.
    if (const std::optional<SyncPullResult> pending = pendingPage(transaction)) {
        if (!pagesEquivalent(*pending, page))
            throw SyncApplyException(u"Bekleyen Sync sayfası yeni sunucu sayfasıyla eşleşmiyor."_s);
        return {};
    }
    // Items without a header belong to no known page, and would be read back as part of the one
    // staged next, since pendingPage selects every item.
    if (!transaction.query(u"SELECT 1 FROM sync_inbox_items LIMIT 1"_s).empty())
        throw SyncApplyException(u"Sync gelen kutusu başlığı olmadan kayıt içeriyor."_s);
    const QString received = now.toUtc().toIsoString();
    // The fixed id 1 is what pendingPage and recordFailure look for, so there is one header at a
    // time.
    transaction.insert(u"sync_inbox_page"_s, {{u"id"_s, 1},
                                              {u"start_cursor"_s, QString::number(cursor)},
                                              {u"next_cursor"_s, QString::number(page.nextCursor)},
                                              {u"schema_version"_s, page.schemaVersion},
                                              {u"has_more"_s, page.hasMore},
                                              {u"state"_s, u"staged"_s},
                                              {u"attempt_count"_s, 0},
                                              {u"waiting_dependencies_json"_s, u"[]"_s},
                                              {u"last_error"_s, SqlValue()},
                                              {u"received_at"_s, received},
                                              {u"updated_at"_s, received}});
    // The page's changes, in its order, with one statement a slice. Only this device's own
    // changes are ever compared by digest (as echoes), so only theirs is taken here.
    const auto ownEcho = [&](const SyncChange &change) {
        return !metadata.deviceId.isEmpty() && change.sourceDeviceId == metadata.deviceId;
    };
    // Nine is the number of columns in the INSERT and of values pushed for each change; the three
    // have to change together. A slice of 4 changes binds 36 values.
    forEachRowSlice(page.changes.size(), 9, [&](const QString &tuples, std::size_t first, std::size_t count) {
        std::vector<SqlValue> values;
        values.reserve(count * 9);
        for (std::size_t i = first; i < first + count; ++i) {
            const SyncChange &change = page.changes[i];
            SqlValue payload;
            if (!change.isDelete()) {
                // One text serves both the digest and the stored column, so they cannot differ. It
                // has to outlive the digest call, because QByteArray::fromRawData points into it
                // without a copy.
                const std::string canonical = writeCanonicalJsonUtf8(change.payload);
                if (ownEcho(change))
                    staged.ownDigests.insert(
                        change.serverEventId,
                        sha256Hex(QByteArray::fromRawData(canonical.data(), qsizetype(canonical.size()))));
                payload = QString::fromStdString(canonical);
            }
            values.insert(values.end(),
                          {change.serverEventId, change.syncId, change.entityType, change.entityKey, change.operation,
                           std::move(payload),
                           change.clientChangedAt.toUtc().toIsoString(), optionalText(change.sourceDeviceId),
                           optionalText(change.sourceRequestId)});
        }
        transaction.execute(u"INSERT INTO sync_inbox_items (server_event_id, sync_id, entity_type, entity_key, "
                            u"operation, payload_json, client_changed_at, source_device_id, source_request_id) "
                            u"VALUES "_s
                                + tuples,
                            values);
    });
    return staged;
}

std::optional<SyncPullResult> pendingPage(SqlConnection &db)
{
    const std::vector<SqlRow> headers = db.query(u"SELECT * FROM sync_inbox_page WHERE id = 1 LIMIT 1"_s);
    if (headers.empty())
        return std::nullopt;
    SyncPullResult page;
    for (const SqlRow &row : db.query(u"SELECT * FROM sync_inbox_items ORDER BY server_event_id ASC"_s))
        page.changes.push_back(stagedChange(row));
    const SqlRow &header = headers.front();
    qint64 start = 0;
    try {
        start = parseSyncCursor(header.value(u"start_cursor"_s));
        page.nextCursor = parseSyncCursor(header.value(u"next_cursor"_s));
    } catch (const SyncApplyException &) {
        throw SyncApplyException(u"Sync gelen kutusu başlığı geçersiz."_s);
    }
    const SqlValue &schema = header.value(u"schema_version"_s);
    const SqlValue &hasMore = header.value(u"has_more"_s);
    const SqlValue &state = header.value(u"state"_s);
    static const QStringList states = {u"staged"_s, u"waiting_dependency"_s, u"failed"_s};
    if (!schema.isInteger() || !hasMore.isInteger() || (hasMore.toInteger() != 0 && hasMore.toInteger() != 1)
        || !state.isText() || !states.contains(state.toText()))
        throw SyncApplyException(u"Sync gelen kutusu başlığı geçersiz."_s);
    page.schemaVersion = schema.toInteger();
    page.hasMore = hasMore.toInteger() == 1;
    // The page continues from the cursor it was pulled at: one staged at 40 is refused when the
    // local cursor stands at 55, as applying it would not follow on from the local state.
    if (start != parseSyncCursor(readSyncMetadata(db).serverCursor))
        throw SyncApplyException(u"Sync gelen kutusu başlangıcı yerel cursor ile eşleşmiyor."_s);
    validatePullPage(page, start);
    return page;
}

// Compares position by position, so the same changes in another order are a different page. Dates
// match by moment and payloads by canonical text, because the stored copy has been through text
// and back.
bool pagesEquivalent(const SyncPullResult &a, const SyncPullResult &b)
{
    if (a.schemaVersion != b.schemaVersion || a.nextCursor != b.nextCursor || a.hasMore != b.hasMore
        || a.changes.size() != b.changes.size())
        return false;
    for (std::size_t i = 0; i < a.changes.size(); ++i) {
        const SyncChange &x = a.changes[i];
        const SyncChange &y = b.changes[i];
        if (x.syncId != y.syncId || x.entityType != y.entityType || x.entityKey != y.entityKey
            || x.operation != y.operation || !x.clientChangedAt.isAtSameMomentAs(y.clientChangedAt)
            || x.serverEventId != y.serverEventId || x.sourceDeviceId != y.sourceDeviceId
            || x.sourceRequestId != y.sourceRequestId
            || writeCanonicalJsonUtf8(x.payload) != writeCanonicalJsonUtf8(y.payload))
            return false;
    }
    return true;
}

// Touches the header alone, so the items stay for the next attempt. The state has to be one that
// pendingPage accepts, or the next read throws, and without a header the update changes nothing.
void recordFailure(SqlConnection &db, const QString &state, const QStringList &dependencies, const QString &error,
                   const Instant &now)
{
    Json waiting = Json::array();
    for (const QString &dependency : dependencies)
        waiting.push_back(jsonString(dependency));
    db.execute(u"UPDATE sync_inbox_page SET state = ?, attempt_count = attempt_count + 1, "
               u"waiting_dependencies_json = ?, last_error = ?, updated_at = ? WHERE id = 1"_s,
               {state, writeJson(waiting), error.left(kMaxErrorLength), now.toUtc().toIsoString()});
}

// Both tables go together: an item left behind without its header makes the next stagePage throw.
void clear(SqlConnection &transaction)
{
    transaction.execute(u"DELETE FROM sync_inbox_items"_s);
    transaction.execute(u"DELETE FROM sync_inbox_page"_s);
}

} // namespace orvel::inbox_staging
