/*
 * Converts a task between its database row, its JSON payload and its canonical fields, and keeps
 * the rules that tie its links together. Both directions settle the links before the plain fields:
 * a task has no category and platform at once, a routine date needs a routine, and a recurrence
 * series and its occurrence date come together or not at all. The encoder applies them while
 * turning local ids into sync ids, the decoder on the sync ids it receives. The decoder also notes
 * whether an optional key was sent, which decides what canonicalPayloadMap writes.
 */
#include "sync/codec/task_payload.h"

#include "core/utils/text.h"
#include "sync/codec/local_sync_id_resolver.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kTaskColumns = {
    u"id"_s, u"title"_s, u"description"_s, u"status"_s, u"priority"_s, u"estimated_minutes"_s, u"created_at"_s,
    u"updated_at"_s, u"completed_at"_s, u"planned_date"_s, u"is_meaningful"_s, u"is_current_focus"_s,
    u"is_prioritized"_s, u"sort_order"_s, u"parent_id"_s, u"category_id"_s, u"platform_id"_s, u"routine_id"_s,
    u"routine_date"_s, u"status_before_archive"_s, u"due_date"_s, u"recurrence_series_id"_s,
    u"recurrence_occurrence_date"_s, u"sync_id"_s,
};
// Columns that a row may lack. Three of them feed the optional payload keys, the series by its
// local id; "id" has no key in the payload.
const std::vector<QString> kTaskOptionalColumns = {u"id"_s, u"due_date"_s, u"recurrence_series_id"_s,
                                                   u"recurrence_occurrence_date"_s};

const std::vector<const char *> kTaskKeys = {
    "payload_version", "sync_id", "title", "description", "status", "priority", "estimated_minutes", "created_at",
    "updated_at", "completed_at", "planned_date", "is_meaningful", "is_current_focus", "is_prioritized",
    "sort_order", "routine_date", "status_before_archive", "parent_sync_id", "category_sync_id", "platform_sync_id",
    "routine_sync_id", "due_date", "recurrence_series_sync_id", "recurrence_occurrence_date",
};
// Keys that a payload may leave out. The list also sets hasOptionalKeys, so a key added here needs
// its line in the last block of canonicalPayloadMap too.
const std::vector<const char *> kTaskOptionalKeys = {"due_date", "recurrence_series_sync_id",
                                                     "recurrence_occurrence_date"};

// Reads a status under the given key, which lets "status" and "status_before_archive" share one
// check. A value that is not text and a text that is no known code fail with different messages,
// the second quoting the text.
CanonicalTaskStatus readTaskStatus(const PayloadMapReader &map, const char *key)
{
    const Json &value = map.value(key);
    if (!value.is_string())
        map.fail(u"tasks."_s + QLatin1String(key) + u" geçerli bir durum metni olmalı."_s);
    const QString text = textOf(value);
    const std::optional<CanonicalTaskStatus> status = fromCode<CanonicalTaskStatus>(text);
    if (!status)
        map.fail(u"tasks."_s + QLatin1String(key) + u" desteklenmeyen durum: "_s + text + u'.');
    return *status;
}

} // namespace

Json encodeTaskPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"tasks"_s, row, resolver, kTaskColumns, kTaskOptionalColumns);
    const std::optional<QString> parent = r.resolveRelation(u"parent_id"_s, u"tasks"_s);
    const std::optional<QString> category = r.resolveRelation(u"category_id"_s, u"categories"_s);
    const std::optional<QString> platform = r.resolveRelation(u"platform_id"_s, u"creator_platforms"_s);
    const std::optional<QString> routine = r.resolveRelation(u"routine_id"_s, u"routines"_s);
    const std::optional<QString> routineDate = r.nullableString(u"routine_date"_s);
    // Taken as a local id and resolved further down, so that the pairing rule is tested on what
    // the row holds before a lookup is tried.
    const std::optional<qint64> seriesId = r.optionalLocalId(u"recurrence_series_id"_s);
    const std::optional<QString> occurrenceDate = r.optionalCanonicalDate(u"recurrence_occurrence_date"_s);
    // The two differ only when exactly one is set: series 7 without a date fails, while both or
    // neither pass.
    if (seriesId.has_value() != occurrenceDate.has_value())
        r.fail(u"tasks recurrence_series_id ve recurrence_occurrence_date birlikte null veya birlikte dolu olmalı."_s);
    const std::optional<QString> dueDate = r.optionalCanonicalDate(u"due_date"_s);
    std::optional<QString> series;
    if (seriesId) {
        series = resolver.resolve(u"task_recurrence_series"_s, *seriesId);
        // Nothing found and a blank sync id are treated alike. Encoding stops with the local id in
        // the message, so a payload does not go out with the series missing while its date is set.
        if (!series || trimUnicode(*series).isEmpty())
            r.fail(u"tasks.recurrence_series_id="_s + QString::number(*seriesId)
                   + u" için task_recurrence_series sync_id çözülemedi."_s);
    }
    if (category && platform)
        r.fail(u"tasks aynı anda kategori ve Creator platformuna bağlanamaz."_s);
    // Tests the resolved routine, not the raw column. The reverse is allowed: a routine without a
    // date passes.
    if (routineDate && !routine)
        r.fail(u"tasks.routine_date yalnızca routine_id ile kullanılabilir."_s);

    Json payload = payloadHeader(r.syncId(), kTaskKeys.size());
    payload["title"] = textValue(r.requiredString(u"title"_s));
    payload["description"] = textValue(r.requiredString(u"description"_s));
    // The status goes out as the row's text; matching it to the known codes is done in
    // readTaskStatus when a payload is decoded.
    payload["status"] = textValue(r.requiredString(u"status"_s));
    payload["priority"] = r.requiredInteger(u"priority"_s);
    const std::optional<qint64> estimatedMinutes = r.nullableInteger(u"estimated_minutes"_s);
    payload["estimated_minutes"] = nullableIntegerValue(estimatedMinutes);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    payload["updated_at"] = encoderUtcValue(r.timestamp(u"updated_at"_s));
    const std::optional<Instant> completedAt = r.nullableTimestamp(u"completed_at"_s);
    // A default Json is null, so a task that is not completed still carries the key.
    payload["completed_at"] = completedAt ? encoderUtcValue(*completedAt) : Json();
    payload["planned_date"] = nullableTextValue(r.nullableString(u"planned_date"_s));
    payload["is_meaningful"] = r.sqliteBoolean(u"is_meaningful"_s);
    payload["is_current_focus"] = r.sqliteBoolean(u"is_current_focus"_s);
    payload["is_prioritized"] = r.sqliteBoolean(u"is_prioritized"_s);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["routine_date"] = nullableTextValue(routineDate);
    payload["status_before_archive"] = nullableTextValue(r.nullableString(u"status_before_archive"_s));
    payload["parent_sync_id"] = nullableTextValue(parent);
    payload["category_sync_id"] = nullableTextValue(category);
    payload["platform_sync_id"] = nullableTextValue(platform);
    payload["routine_sync_id"] = nullableTextValue(routine);
    // The three optional keys are written in every case, as null when the row has no value, so
    // decoding this payload sets hasOptionalKeys.
    payload["due_date"] = nullableTextValue(dueDate);
    payload["recurrence_series_sync_id"] = nullableTextValue(series);
    payload["recurrence_occurrence_date"] = nullableTextValue(occurrenceDate);
    return payload;
}

// Reads links first, then the remaining fields. The order settles which fault is reported: a
// payload with both a category and a platform is refused for that even if its title is bad as
// well.
CanonicalTaskPayload decodeTaskPayload(const Json &payload)
{
    const PayloadMapReader map(u"tasks"_s, payload, kTaskKeys, kTaskOptionalKeys);
    CanonicalTaskFields f;
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    f.platformSyncId = map.nullableSyncId("platform_sync_id");
    f.routineSyncId = map.nullableSyncId("routine_sync_id");
    f.routineDate = map.nullableDate("routine_date");
    if (f.categorySyncId && f.platformSyncId)
        map.fail(u"tasks aynı anda kategori ve Creator platformuna bağlanamaz."_s);
    if (f.routineDate && !f.routineSyncId)
        map.fail(u"tasks.routine_date yalnızca routine_sync_id ile kullanılabilir."_s);
    f.recurrenceSeriesSyncId = map.nullableSyncId("recurrence_series_sync_id");
    f.recurrenceOccurrenceDate = map.nullableDate("recurrence_occurrence_date");
    if (f.recurrenceSeriesSyncId.has_value() != f.recurrenceOccurrenceDate.has_value())
        map.fail(u"tasks recurrence_series_sync_id ve recurrence_occurrence_date birlikte null veya birlikte dolu "
                 u"olmalı."_s);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.title = map.text("title", 500);
    // Unlike the title, a description may be blank, and its limit is 100000 instead of 500.
    f.description = map.text("description", 100000, BlankText::allowed);
    f.status = readTaskStatus(map, "status");
    f.priority = map.integer("priority");
    f.estimatedMinutes = map.nullableNonNegativeInteger("estimated_minutes");
    f.createdAt = map.timestamp("created_at");
    f.updatedAt = map.timestamp("updated_at");
    f.completedAt = map.nullableTimestamp("completed_at");
    f.plannedDate = map.nullableDate("planned_date");
    f.isMeaningful = map.boolean("is_meaningful");
    f.isCurrentFocus = map.boolean("is_current_focus");
    f.isPrioritized = map.boolean("is_prioritized");
    f.sortOrder = map.finiteNumber("sort_order");
    f.parentSyncId = map.nullableSyncId("parent_sync_id");
    // Null stands for no earlier status and has to be ruled out first, because readTaskStatus
    // refuses whatever is not text.
    if (!map.value("status_before_archive").is_null())
        f.statusBeforeArchive = readTaskStatus(map, "status_before_archive");
    f.dueDate = map.nullableDate("due_date");
    // Records presence, not value. A payload with "due_date": null sets this and one with none of
    // the three keys does not, though the due date is empty in both, so the fields alone could not
    // tell them apart later.
    f.hasOptionalKeys = std::any_of(kTaskOptionalKeys.begin(), kTaskOptionalKeys.end(),
                                    [&](const char *key) { return map.has(key); });
    return CanonicalTaskPayload(std::move(f));
}

// Writes the decoded fields back as JSON, with empty optional values as null. Statuses return to
// text through toCode, the counterpart of the fromCode lookup in readTaskStatus.
Json canonicalPayloadMap(const CanonicalTaskFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["title"] = textValue(f.title);
    map["description"] = textValue(f.description);
    map["status"] = textValue(toCode(f.status));
    map["priority"] = f.priority;
    map["estimated_minutes"] = nullableIntegerValue(f.estimatedMinutes);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    map["completed_at"] = f.completedAt ? textValue(canonicalUtcText(*f.completedAt)) : Json();
    map["planned_date"] = nullableTextValue(f.plannedDate);
    map["is_meaningful"] = f.isMeaningful;
    map["is_current_focus"] = f.isCurrentFocus;
    map["is_prioritized"] = f.isPrioritized;
    map["sort_order"] = f.sortOrder;
    map["parent_sync_id"] = nullableTextValue(f.parentSyncId);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_sync_id"] = nullableTextValue(f.platformSyncId);
    map["routine_sync_id"] = nullableTextValue(f.routineSyncId);
    map["routine_date"] = nullableTextValue(f.routineDate);
    map["status_before_archive"] =
        f.statusBeforeArchive ? textValue(toCode(*f.statusBeforeArchive)) : Json();
    // One key sent is enough for all three to be written: a payload with only "due_date" gains
    // both recurrence keys as null. Without this test, a payload that had none of them would come
    // out with three extra keys.
    if (f.hasOptionalKeys) {
        map["due_date"] = nullableTextValue(f.dueDate);
        map["recurrence_series_sync_id"] = nullableTextValue(f.recurrenceSeriesSyncId);
        map["recurrence_occurrence_date"] = nullableTextValue(f.recurrenceOccurrenceDate);
    }
    return map;
}

} // namespace orvel
