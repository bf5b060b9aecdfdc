/*
 * Converts time entries that belong to a category or a creator platform between local rows, Sync
 * JSON and decoded fields. Both kinds run through the same templates and helpers, steered by a
 * constant TimeEntryOwner that holds the names in which they differ. Encoding goes from row to
 * JSON and resolves the owner's local id to a sync id; decoding goes from JSON to fields, and
 * canonicalPayloadMap writes those fields back as JSON. The rules for times, note and source come
 * from the shared time entry helpers.
 */
#include "sync/codec/owner_time_entry_payloads.h"

#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A record kept on one owner row: its table, the row column that names the owner and the
// payload key that carries the owner's sync id.
struct TimeEntryOwner {
    QString entityType;
    QString column;
    // The table the owner's local id is resolved in, not the one the entry is stored in.
    QString table;
    // A bare pointer, also held in keys, so the text must outlive this object; the string literals
    // passed below do.
    const char *key;
    // Column names for reading a row when encoding, against keys for reading a payload when
    // decoding; the optional ones are passed separately.
    std::vector<QString> columns;
    std::vector<const char *> keys;
};

// Puts the owner's own column and key into the otherwise common lists. For categories the second
// column is category_id and the third key category_sync_id.
TimeEntryOwner ownerOf(const QString &entityType, const QString &column, const QString &table, const char *key)
{
    return {entityType,
            column,
            table,
            key,
            {u"id"_s, column, u"started_at"_s, u"ended_at"_s, u"duration_seconds"_s, u"note"_s, u"source"_s,
             u"sync_id"_s},
            {"payload_version", "sync_id", key, "started_at", "ended_at", "duration_seconds", "note", "source"}};
}

const TimeEntryOwner kCategoryOwner =
    ownerOf(u"category_time_entries"_s, u"category_id"_s, u"categories"_s, "category_sync_id");
const TimeEntryOwner kPlatformOwner =
    ownerOf(u"platform_time_entries"_s, u"platform_id"_s, u"creator_platforms"_s, "platform_sync_id");

Json encodeOwnedTimeEntry(const TimeEntryOwner &owner, const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(owner.entityType, row, resolver, owner.columns, kTimeEntryOptionalColumns);
    CanonicalTimerRecord record = encodedTimeSpan(r);
    Json payload = payloadHeader(r.syncId());
    // When the relation gives no sync id, the key is still written, with null.
    payload[owner.key] = nullableTextValue(r.resolveRelation(owner.column, owner.table));
    writeEncodedTimeSpan(payload, record);
    // The record holds only what encodedTimeSpan gave it until here, so this must run before note
    // and source are written.
    encodeTimerNoteAndSource(r, record);
    writeTimerNoteAndSource(payload, record);
    return payload;
}

// The payload's sync id, owner sync id and record, in the order the decoder checks them.
template <class Fields>
Fields decodeOwnedTimeEntry(const TimeEntryOwner &owner, const Json &payload)
{
    const PayloadMapReader map(owner.entityType, payload, owner.keys, kTimeEntryOptionalKeys);
    // The time range is read before the version and the ids, so for a payload with several faults
    // this order decides which is met first.
    CanonicalTimerRecord record = decodedTimeRange(map);
    map.payloadVersion();
    QString syncId = map.syncId();
    QString ownerSyncId = map.syncId(owner.key);
    decodeTimerNoteAndSource(map, record);
    // Filled by position: Fields must declare its sync id, owner sync id and record in this order.
    // Swapping the two ids would still compile, as both are QString.
    return Fields{std::move(syncId), std::move(ownerSyncId), std::move(record)};
}

// Works from decoded fields, so the owner id is plain text and never null. Times go through
// writeCanonicalTimeSpan, whereas the encoder uses writeEncodedTimeSpan.
Json ownedTimeEntryMap(const char *key, const QString &syncId, const QString &ownerSyncId,
                       const CanonicalTimerRecord &record)
{
    Json map = payloadHeader(syncId);
    map[key] = textValue(ownerSyncId);
    writeCanonicalTimeSpan(map, record);
    writeTimerNoteAndSource(map, record);
    return map;
}

} // namespace

Json encodeCategoryTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    return encodeOwnedTimeEntry(kCategoryOwner, row, resolver);
}

Json encodePlatformTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    return encodeOwnedTimeEntry(kPlatformOwner, row, resolver);
}

CanonicalCategoryTimeEntryPayload decodeCategoryTimeEntryPayload(const Json &payload)
{
    return CanonicalCategoryTimeEntryPayload(decodeOwnedTimeEntry<CanonicalCategoryTimeEntryFields>(kCategoryOwner, payload));
}

CanonicalPlatformTimeEntryPayload decodePlatformTimeEntryPayload(const Json &payload)
{
    return CanonicalPlatformTimeEntryPayload(decodeOwnedTimeEntry<CanonicalPlatformTimeEntryFields>(kPlatformOwner, payload));
}

Json canonicalPayloadMap(const CanonicalCategoryTimeEntryFields &f)
{
    return ownedTimeEntryMap(kCategoryOwner.key, f.syncId, f.categorySyncId, f.record);
}

Json canonicalPayloadMap(const CanonicalPlatformTimeEntryFields &f)
{
    return ownedTimeEntryMap(kPlatformOwner.key, f.syncId, f.platformSyncId, f.record);
}

} // namespace orvel
