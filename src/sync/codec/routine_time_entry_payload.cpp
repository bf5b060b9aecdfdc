/*
 * Converts time tracked on a routine between its database row, its JSON payload and its canonical
 * fields. Helpers that work on a CanonicalTimerRecord handle the time span, note and source, while
 * the code here adds the routine, the category and the platform attributions. In both directions
 * the span is read first, because its duration in seconds is passed to the step that reads the
 * attributions.
 */
#include "sync/codec/routine_time_entry_payload.h"

#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kRoutineTimeEntryColumns = {
    u"id"_s,          u"routine_id"_s,            u"started_at"_s, u"ended_at"_s, u"duration_seconds"_s,
    u"category_id"_s, u"platform_attributions"_s, u"note"_s,       u"source"_s,   u"sync_id"_s,
};
const std::vector<const char *> kRoutineTimeEntryKeys = {
    "payload_version",  "sync_id",               "routine_sync_id", "started_at", "ended_at", "duration_seconds",
    "category_sync_id", "platform_attributions", "note",            "source",
};

} // namespace

Json encodeRoutineTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"routine_time_entries"_s, row, resolver, kRoutineTimeEntryColumns,
                             kTimeEntryOptionalColumns);
    // The record is filled in two steps: the span here, the note and source by
    // encodeTimerNoteAndSource further down. That call has to stay ahead of
    // writeTimerNoteAndSource, which puts them into the payload.
    CanonicalTimerRecord record = encodedTimeSpan(r);
    Json payload = payloadHeader(r.syncId());
    payload["routine_sync_id"] = nullableTextValue(r.resolveRelation(u"routine_id"_s, u"routines"_s));
    writeEncodedTimeSpan(payload, record);
    payload["category_sync_id"] = nullableTextValue(r.resolveRelation(u"category_id"_s, u"categories"_s));
    payload["platform_attributions"] = encodedPlatformAttributions(r, record.durationSeconds);
    encodeTimerNoteAndSource(r, record);
    writeTimerNoteAndSource(payload, record);
    return payload;
}

CanonicalRoutineTimeEntryPayload decodeRoutineTimeEntryPayload(const Json &payload)
{
    const PayloadMapReader map(u"routine_time_entries"_s, payload, kRoutineTimeEntryKeys, kTimeEntryOptionalKeys);
    CanonicalRoutineTimeEntryFields f;
    f.record = decodedTimeRange(map);
    f.platformAttributions = decodedPlatformAttributions(map, f.record.durationSeconds);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.routineSyncId = map.syncId("routine_sync_id");
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    // Completes the record that decodedTimeRange began, so a fault in the note or source is
    // reported after one in the span, attributions or ids.
    decodeTimerNoteAndSource(map, f.record);
    return CanonicalRoutineTimeEntryPayload(std::move(f));
}

// The span has its own canonical writer here, while note and source go through the same writer as
// in the encoder.
Json canonicalPayloadMap(const CanonicalRoutineTimeEntryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["routine_sync_id"] = textValue(f.routineSyncId);
    writeCanonicalTimeSpan(map, f.record);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_attributions"] = platformAttributionsValue(f.platformAttributions);
    writeTimerNoteAndSource(map, f.record);
    return map;
}

} // namespace orvel
