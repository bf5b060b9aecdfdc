/*
 * Converts a time entry tracked on a task between its local row and its sync payload. The span,
 * duration, note and source are handled by the helpers shared with other time records, which fill
 * one CanonicalTimerRecord in two steps. This code adds the task, category and platform references
 * around them. Both directions refuse an entry that has a category and a platform at once, with
 * the same message.
 */
#include "sync/codec/task_time_entry_payload.h"

#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kTaskTimeEntryColumns = {u"id"_s,          u"task_id"_s,     u"started_at"_s, u"ended_at"_s,
                                                    u"duration_seconds"_s, u"category_id"_s, u"platform_id"_s,
                                                    u"note"_s,        u"source"_s,      u"sync_id"_s};
const std::vector<const char *> kTaskTimeEntryKeys = {"payload_version",  "sync_id",          "task_sync_id",
                                                      "started_at",       "ended_at",         "duration_seconds",
                                                      "category_sync_id", "platform_sync_id", "note",
                                                      "source"};
const QString kBothTargets = u"time_entries aynı anda kategori ve Creator platformu taşıyamaz."_s;

} // namespace

Json encodeTaskTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"time_entries"_s, row, resolver, kTaskTimeEntryColumns, kTimeEntryOptionalColumns);
    CanonicalTimerRecord record = encodedTimeSpan(r);
    const std::optional<QString> category = r.resolveRelation(u"category_id"_s, u"categories"_s);
    const std::optional<QString> platform = r.resolveRelation(u"platform_id"_s, u"creator_platforms"_s);
    // Tested on the resolved sync ids: a category alone, a platform alone or neither passes, and
    // only the pair fails.
    if (category && platform)
        r.fail(kBothTargets);
    Json payload = payloadHeader(r.syncId(), kTaskTimeEntryKeys.size());
    payload["task_sync_id"] = nullableTextValue(r.resolveRelation(u"task_id"_s, u"tasks"_s));
    writeEncodedTimeSpan(payload, record);
    payload["category_sync_id"] = nullableTextValue(category);
    payload["platform_sync_id"] = nullableTextValue(platform);
    // Second half of filling the record: encodedTimeSpan set only the times and the duration, so
    // this has to run before writeTimerNoteAndSource copies the note and source out.
    encodeTimerNoteAndSource(r, record);
    writeTimerNoteAndSource(payload, record);
    return payload;
}

CanonicalTaskTimeEntryPayload decodeTaskTimeEntryPayload(const Json &payload)
{
    const PayloadMapReader map(u"time_entries"_s, payload, kTaskTimeEntryKeys, kTimeEntryOptionalKeys);
    CanonicalTaskTimeEntryFields f;
    f.record = decodedTimeRange(map);
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    f.platformSyncId = map.nullableSyncId("platform_sync_id");
    // Repeats the encoder's rule for inbound data, since the two keys are read independently and
    // each may be null.
    if (f.categorySyncId && f.platformSyncId)
        map.fail(kBothTargets);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.taskSyncId = map.syncId("task_sync_id");
    decodeTimerNoteAndSource(map, f.record);
    return CanonicalTaskTimeEntryPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalTaskTimeEntryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["task_sync_id"] = textValue(f.taskSyncId);
    // Uses the canonical instant text, where the encoder uses writeEncodedTimeSpan; the two forms
    // are kept apart on purpose of their separate writers.
    writeCanonicalTimeSpan(map, f.record);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_sync_id"] = nullableTextValue(f.platformSyncId);
    writeTimerNoteAndSource(map, f.record);
    return map;
}

} // namespace orvel
