/*
 * Converts a tracked creator time entry between its database row, its sync payload and its decoded
 * fields. The encoder resolves local ids to sync ids and the decoder reads sync ids directly, but
 * both apply the same target rules through the shared fault texts and isCreatorTargetType. Time
 * span, note and source travel in one timer record that shared helpers fill and write in two
 * steps, the span first. The platform attributions are handled against that record's duration, so
 * the span has to be read before them.
 */
#include "sync/codec/creator_time_entry_payload.h"

#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kCreatorTimeEntryColumns = {
    u"id"_s,          u"sync_id"_s,    u"target_type"_s,       u"target_id"_s,           u"idea_id"_s,
    u"started_at"_s,  u"ended_at"_s,   u"duration_seconds"_s,  u"category_id"_s,         u"platform_attributions"_s,
    u"idea_title_snapshot"_s, u"target_title_snapshot"_s, u"note"_s, u"source"_s,
};
const std::vector<const char *> kCreatorTimeEntryKeys = {
    "payload_version",  "sync_id",   "target_type", "target_sync_id", "idea_sync_id",
    "started_at",       "ended_at",  "duration_seconds", "category_sync_id", "platform_attributions",
    "idea_title_snapshot", "target_title_snapshot", "note", "source",
};
// The encoder measures this with QString::size, which counts UTF-16 units: an emoji outside the
// basic plane uses up two of the 10000.
constexpr qsizetype kMaxTitleSnapshot = 10000;
const QString kTargetTypeFault = u"creator_time_entries.target_type idea veya task olmalı."_s;
const QString kIdeaTargetFault = u"creator_time_entries idea hedefi idea_sync_id ile eşleşmeli."_s;

bool isCreatorTargetType(const QString &type)
{
    // The comparison is exact, so "Idea" or "task " is refused and not normalised.
    return type == u"idea" || type == u"task";
}

} // namespace

Json encodeCreatorTimeEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_time_entries"_s, row, resolver, kCreatorTimeEntryColumns,
                             kTimeEntryOptionalColumns);
    // Read first because encodedPlatformAttributions below needs record.durationSeconds. The
    // record is not const, since its note and source are filled in later.
    CanonicalTimerRecord record = encodedTimeSpan(r);
    const QString targetType = r.requiredString(u"target_type"_s);
    if (!isCreatorTargetType(targetType))
        r.fail(kTargetTypeFault);
    // The idea is required for both target types, so a task entry also names the idea it belongs
    // to.
    const std::optional<QString> idea = r.resolveRelation(u"idea_id"_s, u"creator_content_ideas"_s);
    if (!idea)
        r.fail(u"creator_time_entries.idea_id zorunlu bir ilişkidir."_s);
    // target_id is a bare local integer whose table depends on the type: 7 is looked up among the
    // content ideas for "idea" and among the idea tasks for "task". The type must therefore be
    // validated before this choice, or an unknown value would fall through to the task table.
    const QString targetTable = targetType == u"idea" ? u"creator_content_ideas"_s : u"creator_idea_tasks"_s;
    const std::optional<QString> target = r.resolveRelation(u"target_id"_s, targetTable);
    if (!target)
        r.fail(u"creator_time_entries.target_id zorunlu bir ilişkidir."_s);
    // For an idea entry both ids have to resolve to the same sync id. A task's target comes from
    // another table, so no such comparison is made for it.
    if (targetType == u"idea" && *target != *idea)
        r.fail(kIdeaTargetFault);
    const QString ideaTitle = r.requiredString(u"idea_title_snapshot"_s);
    const QString targetTitle = r.requiredString(u"target_title_snapshot"_s);
    if (ideaTitle.size() > kMaxTitleSnapshot || targetTitle.size() > kMaxTitleSnapshot)
        r.fail(u"creator_time_entries başlık snapshot alanları en fazla 10000 karakter olabilir."_s);
    Json payload = payloadHeader(r.syncId());
    payload["target_type"] = textValue(targetType);
    payload["target_sync_id"] = textValue(*target);
    payload["idea_sync_id"] = textValue(*idea);
    writeEncodedTimeSpan(payload, record);
    // Unlike the idea and the target, the category may be absent; an unresolved optional is passed
    // on to nullableTextValue and is not refused here.
    payload["category_sync_id"] = nullableTextValue(r.resolveRelation(u"category_id"_s, u"categories"_s));
    payload["platform_attributions"] = encodedPlatformAttributions(r, record.durationSeconds);
    payload["idea_title_snapshot"] = textValue(ideaTitle);
    payload["target_title_snapshot"] = textValue(targetTitle);
    // This fills the note and source of the record and the next call copies them into the payload,
    // so the two must stay in this order.
    encodeTimerNoteAndSource(r, record);
    writeTimerNoteAndSource(payload, record);
    return payload;
}

CanonicalCreatorTimeEntryPayload decodeCreatorTimeEntryPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_time_entries"_s, payload, kCreatorTimeEntryKeys, kTimeEntryOptionalKeys);
    CanonicalCreatorTimeEntryFields f;
    f.record = decodedTimeRange(map);
    // The limit of 4 is exactly the length of both accepted values, "idea" and "task"; the check
    // after it settles which words are allowed.
    f.targetType = map.text("target_type", 4);
    if (!isCreatorTargetType(f.targetType))
        map.fail(kTargetTypeFault);
    f.targetSyncId = map.syncId("target_sync_id");
    f.ideaSyncId = map.syncId("idea_sync_id");
    if (f.targetType == u"idea" && f.targetSyncId != f.ideaSyncId)
        map.fail(kIdeaTargetFault);
    // Needs f.record from decodedTimeRange above, because the attributions are read against the
    // entry's duration.
    f.platformAttributions = decodedPlatformAttributions(map, f.record.durationSeconds);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    // Blank titles are allowed explicitly, so an entry whose idea or block had no title when it
    // was recorded can still be received.
    f.ideaTitleSnapshot = map.text("idea_title_snapshot", kMaxTitleSnapshot, BlankText::allowed);
    f.targetTitleSnapshot = map.text("target_title_snapshot", kMaxTitleSnapshot, BlankText::allowed);
    // Completes the record begun by decodedTimeRange; until this call its note and source have not
    // been read from the payload.
    decodeTimerNoteAndSource(map, f.record);
    return CanonicalCreatorTimeEntryPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorTimeEntryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["target_type"] = textValue(f.targetType);
    map["target_sync_id"] = textValue(f.targetSyncId);
    map["idea_sync_id"] = textValue(f.ideaSyncId);
    // Decoded fields use the canonical span writer, while the encoder uses writeEncodedTimeSpan
    // for a record read from a row. No rule is checked again here.
    writeCanonicalTimeSpan(map, f.record);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_attributions"] = platformAttributionsValue(f.platformAttributions);
    map["idea_title_snapshot"] = textValue(f.ideaTitleSnapshot);
    map["target_title_snapshot"] = textValue(f.targetTitleSnapshot);
    writeTimerNoteAndSource(map, f.record);
    return map;
}

} // namespace orvel
