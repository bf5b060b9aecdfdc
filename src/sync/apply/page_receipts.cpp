/*
 * Loads the local facts that this device's own returning changes are compared with, before a page
 * is decided, and then serves them from memory. read() fills three maps: receipts by request and
 * entity, queued changes by entity, and payload digests by entity. The const lookups answer from
 * those maps and keep "asked and found nothing" apart from "not known here". consume() only notes
 * a row id, so the database row stays until deleteConsumed() runs.
 */
#include "sync/apply/page_receipts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"
#include "data/repositories/sql_id_chunks.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/sync_apply_context.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The columns the own-echo test reads from a receipt.
const QStringList kReceiptColumns{u"request_id"_s,     u"entity_type"_s, u"entity_key"_s,
                                  u"operation"_s,      u"payload_sha256"_s, u"changed_at"_s};

// Both ids must be usable: with an empty device id, a change whose source device is empty too
// would otherwise pass as this device's own.
bool isOwnChangeWithRequest(const SyncApplyContext &context, const SyncChange &change)
{
    return !context.deviceId.isEmpty() && change.sourceDeviceId == context.deviceId && change.sourceRequestId
        && !change.sourceRequestId->isEmpty();
}

// Copies just the listed columns, so the rowid that the receipt query also selects stays out of
// the stored row.
SqlRow columnsOf(const SqlColumns &row, const QStringList &columns)
{
    SqlRow picked;
    picked.reserve(std::size_t(columns.size()));
    for (const QString &column : columns)
        picked.set(column, row.valueOf(column));
    return picked;
}

} // namespace

// Hashes the same two fields that operator== compares, as QHash needs for equal entities to share
// one entry.
size_t qHash(const PageReceipts::Entity &entity, size_t seed)
{
    return qHashMulti(seed, entity.type, entity.key);
}

size_t qHash(const PageReceipts::ReceiptKey &key, size_t seed)
{
    return qHashMulti(seed, key.requestId, key.entity);
}

// Collects the distinct keys, queries receipts and then queued changes in slices, and last builds
// the payloads. The payload step depends on the receipt query, whose rows fill `upserts`.
PageReceipts PageReceipts::read(SyncApplyContext &context, const std::vector<SyncChange> &changes,
                                QHash<qint64, QString> stagedDigests)
{
    PageReceipts page;
    page._stagedDigests = std::move(stagedDigests);
    std::vector<const SyncChange *> asked;
    std::vector<Entity> entities;
    for (const SyncChange &change : changes) {
        if (!isOwnChangeWithRequest(context, change))
            continue;
        const ReceiptKey key{*change.sourceRequestId, {change.entityType, change.entityKey}};
        // With changes r1/task a, r1/task a and r2/task a, the second is skipped here: two receipt
        // keys are asked for, but only one entity's queue.
        if (page._receipts.contains(key))
            continue;
        // The empty entry stands until a row replaces it, so a key without a receipt reads as
        // "none" and not as unknown. The empty list put into _intents below does the same for an
        // entity with nothing queued.
        page._receipts.insert(key, std::nullopt);
        asked.push_back(&change);
        if (!page._intents.contains(key.entity)) {
            page._intents.insert(key.entity, {});
            entities.push_back(key.entity);
        }
    }
    std::vector<SqlRow> upserts;
    QSet<Entity> materialised;
    // Each key binds three values, so two keys bind six, in the column1 to column3 order that the
    // join reads.
    forEachRowSlice(asked.size(), 3, [&](const QString &tuples, std::size_t first, std::size_t count) {
        std::vector<SqlValue> values;
        values.reserve(count * 3);
        for (std::size_t i = first; i < first + count; ++i)
            values.insert(values.end(), {*asked[i]->sourceRequestId, asked[i]->entityType, asked[i]->entityKey});
        context.transaction.forEachRow(
            u"SELECT r.rowid, r.request_id, r.entity_type, r.entity_key, r.operation, r.payload_sha256, r.changed_at "
            u"FROM (VALUES "_s
                + tuples
                + u") AS asked JOIN local_sync_ack_receipts AS r ON r.request_id = asked.column1 "
                  u"AND r.entity_type = asked.column2 AND r.entity_key = asked.column3"_s,
            values, [&](const SqlColumns &row) {
                SqlRow columns = columnsOf(row, kReceiptColumns);
                const Entity entity{columns.text(u"entity_type"_s), columns.text(u"entity_key"_s)};
                // Receipts of two requests can name one entity, whose payload is then built once.
                // An entity that has only receipts of other operations gets no digest, so
                // localPayloadDigest() returns nullopt for it.
                if (columns.value(u"operation"_s) == SqlValue(u"upsert"_s) && !materialised.contains(entity)) {
                    materialised.insert(entity);
                    upserts.push_back({{u"entity_type"_s, entity.type},
                                       {u"entity_key"_s, entity.key},
                                       {u"operation"_s, u"upsert"_s},
                                       {u"payload_json"_s, u"{}"_s}});
                }
                // The key must be built before the next line moves `columns` away.
                ReceiptKey key{columns.text(u"request_id"_s), entity};
                page._receipts.insert(std::move(key), Receipt{row.integer(u"rowid"_s), std::move(columns)});
            });
    });
    // The entities' queued changes, newest first within each entity, as the rules' own query
    // of one entity orders them.
    const QStringList intentColumns = localIntentColumns();
    forEachRowSlice(entities.size(), 2, [&](const QString &tuples, std::size_t first, std::size_t count) {
        std::vector<SqlValue> values;
        values.reserve(count * 2);
        for (std::size_t i = first; i < first + count; ++i)
            values.insert(values.end(), {entities[i].type, entities[i].key});
        context.transaction.forEachRow(
            u"SELECT entity_type, entity_key, "_s + intentColumns.join(u", "_s) + u" FROM (VALUES "_s + tuples
                + u") AS asked JOIN sync_outbox ON entity_type = asked.column1 AND entity_key = asked.column2 "
                  u"ORDER BY entity_type, entity_key, changed_at DESC, id DESC"_s,
            values, [&](const SqlColumns &row) {
                // Appending keeps the query's order, so the front of each list is the newest
                // change; equal changed_at values are ordered by the higher id.
                page._intents[{row.text(u"entity_type"_s), row.text(u"entity_key"_s)}].push_back(
                    columnsOf(row, intentColumns));
            });
    });
    // A failure here costs only the digests: the receipts and queued changes already read stay in
    // use.
    try {
        const std::vector<MaterializedOutboxRow> built = context.materializer.materialize(
            context.transaction, upserts, OutboxPayloadMaterializer::PayloadWrite::valueOnly);
        // Results are matched to requests by position: built[i] belongs to upserts[i].
        for (std::size_t i = 0; i < built.size(); ++i) {
            const MaterializedOutboxRow &row = built[i];
            const Entity entity{upserts[i].text(u"entity_type"_s), upserts[i].text(u"entity_key"_s)};
            // As a conflict record captures it: a row gone is "null", a refusal matches nothing.
            if (row.localRowGone)
                page._payloads.insert(entity, canonicalJsonSha256(Json(nullptr)));
            else if (row.refusal)
                page._payloads.insert(entity, std::nullopt);
            else
                page._payloads.insert(entity, canonicalJsonSha256(row.payload ? *row.payload
                                                                              : parseJson(row.row.text(u"payload_json"_s))));
        }
    } catch (const std::exception &) {
        // Each echo then builds its own payload, and fails its own test alone.
        page._payloads.clear();
    }
    return page;
}

QString PageReceipts::payloadDigest(const SyncChange &change) const
{
    const auto staged = _stagedDigests.constFind(change.serverEventId);
    return staged != _stagedDigests.constEnd() ? *staged : canonicalJsonSha256(change.payload);
}

PageReceipts::Lookup PageReceipts::receipt(const QString &requestId, const QString &entityType,
                                           const QString &entityKey) const
{
    // A key never asked for or since forgotten gives nullopt, one without a receipt or with a
    // consumed one gives nullptr, and otherwise the pointer leads into the map's own entry.
    const auto found = _receipts.constFind({requestId, {entityType, entityKey}});
    if (found == _receipts.constEnd())
        return std::nullopt;
    return found->has_value() ? &(*found)->row : nullptr;
}

std::optional<std::vector<SqlRow>> PageReceipts::intents(const QString &entityType, const QString &entityKey) const
{
    const auto found = _intents.constFind({entityType, entityKey});
    if (found == _intents.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<std::optional<QString>> PageReceipts::localPayloadDigest(const QString &entityType,
                                                                       const QString &entityKey) const
{
    const auto found = _payloads.constFind({entityType, entityKey});
    if (found == _payloads.constEnd())
        return std::nullopt;
    return *found;
}

bool PageReceipts::consume(const QString &requestId, const QString &entityType, const QString &entityKey)
{
    const auto found = _receipts.find({requestId, {entityType, entityKey}});
    if (found == _receipts.end() || !found->has_value())
        return false;
    // The row id is saved before the entry is emptied, which destroys the Receipt. The emptied
    // entry stays in the map, so a second echo with the same key finds no receipt and a second
    // consume returns false.
    _consumed.push_back((*found)->rowid);
    *found = std::nullopt;
    return true;
}

void PageReceipts::forget(const QString &requestId, const QString &entityType, const QString &entityKey)
{
    // Removing the key, where consume() only empties its entry, turns the answer back from "none"
    // to unknown.
    _receipts.remove({requestId, {entityType, entityKey}});
}

void PageReceipts::deleteConsumed(SqlConnection &transaction)
{
    forEachIdChunk(_consumed, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
        transaction.execute(u"DELETE FROM local_sync_ack_receipts WHERE rowid IN ("_s + placeholders + u')', values);
    });
    // Cleared only after the deletes have run, so a repeated call deletes nothing twice.
    _consumed.clear();
}

} // namespace orvel
