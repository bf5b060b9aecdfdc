/*
 * Converts recurring-task templates between a SQLite row, JSON and typed fields, and enforces the
 * rules that tie several values together. Encoder and decoder share the helpers for the weekday
 * rule, the date range and the permitted task status, so both accept the same combinations. Each
 * checks its input value by value and gives up at the first fault through the reader's fail().
 * canonicalPayloadMap does no checking and writes typed fields back under the encoder's keys.
 */
#include "sync/codec/task_recurrence_series_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"
#include "sync/codec/payload_weekdays.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Keep this list in step with the reads in the encoder, which takes every column except id from
// the row by name.
const std::vector<QString> kSeriesColumns = {
    u"id"_s,          u"title"_s,       u"description"_s,  u"task_status"_s,  u"priority"_s,
    u"estimated_minutes"_s, u"due_offset_days"_s, u"is_meaningful"_s, u"sort_order"_s, u"category_id"_s,
    u"platform_id"_s, u"frequency"_s,   u"interval"_s,     u"weekdays_json"_s, u"start_date"_s,
    u"end_date"_s,    u"current_occurrence_date"_s, u"is_archived"_s, u"created_at"_s, u"updated_at"_s,
    u"sync_id"_s,
};
// Differs from the columns where the JSON form does: category_id and platform_id travel as sync
// ids, weekdays_json as "weekdays", the local id is left out and payload_version is added.
const std::vector<const char *> kSeriesKeys = {
    "payload_version", "sync_id",      "title",          "description",      "task_status",
    "priority",        "estimated_minutes", "due_offset_days", "is_meaningful", "sort_order",
    "category_sync_id", "platform_sync_id", "frequency",   "interval",         "weekdays",
    "start_date",      "end_date",     "current_occurrence_date", "is_archived", "created_at",
    "updated_at",
};

// Names the broken rule rather than a message, because encoder and decoder word two of these
// faults differently.
enum class WeekdayRuleFault { none, selectedWithoutDays, weeklyWithoutOneDay, otherWithDays };

// How many weekdays each frequency takes: "weekly" exactly one, "selected_weekdays" at least
// one, "daily" and "monthly" none.
WeekdayRuleFault weekdayRuleFault(CanonicalRecurrenceFrequency frequency, std::size_t days)
{
    // A frequency without a case of its own would drop out of the switch and be held to the rule
    // for daily and monthly, which is no weekdays at all.
    switch (frequency) {
    case CanonicalRecurrenceFrequency::selectedWeekdays:
        return days == 0 ? WeekdayRuleFault::selectedWithoutDays : WeekdayRuleFault::none;
    case CanonicalRecurrenceFrequency::weekly:
        return days == 1 ? WeekdayRuleFault::none : WeekdayRuleFault::weeklyWithoutOneDay;
    case CanonicalRecurrenceFrequency::daily:
    case CanonicalRecurrenceFrequency::monthly:
        break;
    }
    return days == 0 ? WeekdayRuleFault::none : WeekdayRuleFault::otherWithDays;
}

// Day texts "YYYY-MM-DD" order as their days do.
bool dateRangeHolds(const QString &start, const std::optional<QString> &end)
{
    // No end means an open-ended series and passes. A one-day range passes too: start and end
    // 2024-03-01 hold, while end 2024-02-29 fails because its month digit 2 sorts before 3.
    return !end || *end >= start;
}

// Both bounds are inclusive. For 2024-01-10 to 2024-01-20, a current date of 2024-01-20 passes and
// 2024-01-21 does not; without an end only the lower bound counts.
bool currentWithinRange(const QString &current, const QString &start, const std::optional<QString> &end)
{
    return current >= start && (!end || current <= *end);
}

// The texts used by both directions are kept here; those that differ or occur once stand at their
// checks.
const QString kEndBeforeStart = u"task_recurrence_series.end_date start_date değerinden önce olamaz."_s;
const QString kCurrentOutsideRange = u"task_recurrence_series.current_occurrence_date tarih sınırları dışında olamaz."_s;
const QString kTaskStatusFault = u"task_recurrence_series.task_status yalnızca active veya planned olabilir."_s;
const QString kSeriesPriorityFault = u"task_recurrence_series.priority 1..5 aralığında olmalı."_s;
const QString kFrequencyFault = u"task_recurrence_series.frequency geçersiz."_s;
const QString kBothOwners = u"task_recurrence_series aynı anda kategori ve Creator platformuna bağlanamaz."_s;
const QString kSelectedWithoutDays = u"task_recurrence_series selected_weekdays için weekdays boş olamaz."_s;

// Unknown text gives an empty optional, which compares unequal to both statuses, so it ends in
// nullopt just like a known status that a template may not have.
std::optional<CanonicalTaskStatus> templateStatus(const QString &text)
{
    const std::optional<CanonicalTaskStatus> status = fromCode<CanonicalTaskStatus>(text);
    if (status == CanonicalTaskStatus::active || status == CanonicalTaskStatus::planned)
        return status;
    return std::nullopt;
}

// The weekdays_json column: a JSON list of at most seven distinct ISO weekdays, sorted.
std::vector<int> storedWeekdays(const PayloadRowReader &r)
{
    const QString key = u"weekdays_json"_s;
    const WeekdayListShape shape = inspectWeekdayList(r.decodeJson(key));
    // The checks run from list shape to element type to values, so the message names the most
    // basic fault. Eight entries, for instance, are reported as too long although they must also
    // repeat a day.
    if (!shape.isList || shape.size > 7)
        r.fail(r.label(key) + u" en fazla 7 öğeli tam sayı listesi olmalı."_s);
    if (!shape.allIntegers)
        r.fail(r.label(key) + u" tam sayı listesi olmalı."_s);
    if (!shape.distinctWithinWeek)
        r.fail(r.label(key) + u" benzersiz 1..7 değerleri içermeli."_s);
    return shape.days;
}

} // namespace

// Most values are read and checked into locals first, then the JSON is filled in. The two
// booleans, the sort order and the sync id are read only while it is being built, so a failure can
// still come late; the half-built payload is local and is never returned.
Json encodeTaskRecurrenceSeriesPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_recurrence_series"_s, row, resolver, kSeriesColumns);
    const QString title = r.requiredString(u"title"_s);
    // Trimming serves only to detect a blank title; the title is sent with its spaces. size()
    // counts UTF-16 units, so an emoji outside the basic plane counts as two: 250 of them reach
    // exactly 500 and pass, 251 make 502 and fail.
    if (trimUnicode(title).isEmpty() || title.size() > 500)
        r.fail(u"task_recurrence_series.title boş olamaz ve en fazla 500 karakter olabilir."_s);
    const QString description = r.requiredString(u"description"_s);
    // Only the length is bounded; an empty description is allowed.
    if (description.size() > 100000)
        r.fail(u"task_recurrence_series.description en fazla 100000 karakter olabilir."_s);
    const QString taskStatus = r.requiredString(u"task_status"_s);
    if (!templateStatus(taskStatus))
        r.fail(kTaskStatusFault);
    const qint64 priority = r.requiredInteger(u"priority"_s);
    if (priority < 1 || priority > 5)
        r.fail(kSeriesPriorityFault);
    const std::optional<qint64> estimatedMinutes = r.nullableInteger(u"estimated_minutes"_s);
    // Null and zero both pass here and for due_offset_days; only a negative number is refused.
    if (estimatedMinutes && *estimatedMinutes < 0)
        r.fail(u"task_recurrence_series.estimated_minutes negatif olamaz."_s);
    const std::optional<qint64> dueOffsetDays = r.nullableInteger(u"due_offset_days"_s);
    if (dueOffsetDays && *dueOffsetDays < 0)
        r.fail(u"task_recurrence_series.due_offset_days negatif olamaz."_s);
    const std::optional<QString> category = r.resolveRelation(u"category_id"_s, u"categories"_s);
    const std::optional<QString> platform = r.resolveRelation(u"platform_id"_s, u"creator_platforms"_s);
    // A series may belong to a category, to a platform or to neither, but not to both.
    if (category && platform)
        r.fail(kBothOwners);
    const QString frequencyText = r.requiredString(u"frequency"_s);
    const std::optional<CanonicalRecurrenceFrequency> frequency =
        fromCode<CanonicalRecurrenceFrequency>(frequencyText);
    if (!frequency)
        r.fail(kFrequencyFault);
    const std::vector<int> weekdays = storedWeekdays(r);
    // The failing cases have no break and rely on fail() not returning. A weekly series with days
    // [1, 3] has size 2, gives weeklyWithoutOneDay and stops there.
    switch (weekdayRuleFault(*frequency, weekdays.size())) {
    case WeekdayRuleFault::none: break;
    case WeekdayRuleFault::selectedWithoutDays: r.fail(kSelectedWithoutDays);
    case WeekdayRuleFault::weeklyWithoutOneDay:
        r.fail(u"task_recurrence_series weekly için weekdays tam olarak bir ISO günü içermeli."_s);
    case WeekdayRuleFault::otherWithDays:
        r.fail(u"task_recurrence_series daily/monthly sıklıklarında weekdays boş olmalı."_s);
    }
    const qint64 interval = r.requiredInteger(u"interval"_s);
    if (interval < 1)
        r.fail(u"task_recurrence_series.interval pozitif olmalı."_s);
    const QString startDate = r.canonicalDate(u"start_date"_s);
    const std::optional<QString> endDate = r.optionalCanonicalDate(u"end_date"_s);
    const QString currentDate = r.canonicalDate(u"current_occurrence_date"_s);
    // This comes before the check on the current date because an end before the start leaves no
    // valid current date at all; in the other order the message would blame the wrong column.
    if (!dateRangeHolds(startDate, endDate))
        r.fail(kEndBeforeStart);
    if (!currentWithinRange(currentDate, startDate, endDate))
        r.fail(kCurrentOutsideRange);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();

    Json payload = payloadHeader(r.syncId());
    payload["title"] = textValue(title);
    payload["description"] = textValue(description);
    // Status and frequency go out as the text read from the row, already proven to be a known code
    // above.
    payload["task_status"] = textValue(taskStatus);
    payload["priority"] = priority;
    payload["estimated_minutes"] = nullableIntegerValue(estimatedMinutes);
    payload["due_offset_days"] = nullableIntegerValue(dueOffsetDays);
    payload["is_meaningful"] = r.sqliteBoolean(u"is_meaningful"_s);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["category_sync_id"] = nullableTextValue(category);
    payload["platform_sync_id"] = nullableTextValue(platform);
    payload["frequency"] = textValue(frequencyText);
    payload["interval"] = interval;
    payload["weekdays"] = weekdays;
    payload["start_date"] = textValue(startDate);
    payload["end_date"] = nullableTextValue(endDate);
    payload["current_occurrence_date"] = textValue(currentDate);
    payload["is_archived"] = r.sqliteBoolean(u"is_archived"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

// Applies the encoder's rules to JSON, but in another order: owners, frequency, weekdays and dates
// come before title, status and priority. When a payload has several faults, the order of the
// reads decides which one is reported, so moving a line can change the message.
CanonicalTaskRecurrenceSeriesPayload decodeTaskRecurrenceSeriesPayload(const Json &payload)
{
    const PayloadMapReader map(u"task_recurrence_series"_s, payload, kSeriesKeys);
    CanonicalTaskRecurrenceSeriesFields f;
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    f.platformSyncId = map.nullableSyncId("platform_sync_id");
    if (f.categorySyncId && f.platformSyncId)
        map.fail(kBothOwners);
    const std::optional<CanonicalRecurrenceFrequency> readFrequency =
        enumOfText<CanonicalRecurrenceFrequency>(map.value("frequency"));
    if (!readFrequency)
        map.fail(kFrequencyFault);
    // The frequency must be set before the weekday rule below, which reads f.frequency; until then
    // the field holds its default, daily.
    f.frequency = *readFrequency;
    const WeekdayListShape shape = inspectWeekdayList(map.value("weekdays"));
    // Three faults share one message here, where the encoder tells an overlong or missing list
    // from one with elements that are not integers.
    if (!shape.isList || shape.size > 7 || !shape.allIntegers)
        map.fail(u"task_recurrence_series.weekdays 1..7 tam sayılarından oluşan liste olmalı."_s);
    if (!shape.distinctWithinWeek)
        map.fail(u"task_recurrence_series.weekdays benzersiz 1..7 değerleri içermeli."_s);
    f.weekdays = shape.days;
    // As in the encoder, the failing cases depend on fail() leaving the function instead of
    // falling through to the next case.
    switch (weekdayRuleFault(f.frequency, f.weekdays.size())) {
    case WeekdayRuleFault::none: break;
    case WeekdayRuleFault::selectedWithoutDays: map.fail(kSelectedWithoutDays);
    case WeekdayRuleFault::weeklyWithoutOneDay:
        map.fail(u"task_recurrence_series weekly için tam olarak bir weekday olmalı."_s);
    case WeekdayRuleFault::otherWithDays:
        map.fail(u"task_recurrence_series selected_weekdays dışındaki sıklıklarda weekdays boş olmalı."_s);
    }
    f.startDate = map.requiredDate("start_date");
    f.endDate = map.nullableDate("end_date");
    f.currentOccurrenceDate = map.requiredDate("current_occurrence_date");
    if (!dateRangeHolds(f.startDate, f.endDate))
        map.fail(kEndBeforeStart);
    if (!currentWithinRange(f.currentOccurrenceDate, f.startDate, f.endDate))
        map.fail(kCurrentOutsideRange);
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    // The limits repeat those of the encoder. Only the description passes BlankText::allowed,
    // matching the encoder, which refuses a blank title but takes an empty description.
    f.title = map.text("title", 500);
    f.description = map.text("description", 100000, BlankText::allowed);
    const Json &status = map.value("task_status");
    // The type is tested first so that textOf only sees a string. templateStatus is used instead
    // of a plain enum lookup, which would also let through statuses a template may not have.
    const std::optional<CanonicalTaskStatus> readStatus =
        status.is_string() ? templateStatus(textOf(status)) : std::nullopt;
    if (!readStatus)
        map.fail(kTaskStatusFault);
    f.taskStatus = *readStatus;
    f.priority = map.integer("priority");
    // integer() is given no bounds, so the range 1 to 5 is checked here, and the lower limit of
    // the interval further down.
    if (f.priority < 1 || f.priority > 5)
        map.fail(kSeriesPriorityFault);
    f.estimatedMinutes = map.nullableNonNegativeInteger("estimated_minutes");
    f.dueOffsetDays = map.nullableNonNegativeInteger("due_offset_days");
    f.isMeaningful = map.boolean("is_meaningful");
    f.sortOrder = map.finiteNumber("sort_order");
    f.interval = map.integer("interval");
    if (f.interval < 1)
        map.fail(u"task_recurrence_series.interval 1 veya daha büyük olmalı."_s);
    f.isArchived = map.boolean("is_archived");
    return CanonicalTaskRecurrenceSeriesPayload(std::move(f));
}

// Must write the same keys as the encoder. Values are not checked again, so fields filled in by
// hand rather than by the decoder can yield a map that the decoder would refuse.
Json canonicalPayloadMap(const CanonicalTaskRecurrenceSeriesFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["title"] = textValue(f.title);
    map["description"] = textValue(f.description);
    map["task_status"] = textValue(toCode(f.taskStatus));
    map["priority"] = f.priority;
    // Absent optionals keep their key and are written through the nullable helpers instead of
    // being skipped.
    map["estimated_minutes"] = nullableIntegerValue(f.estimatedMinutes);
    map["due_offset_days"] = nullableIntegerValue(f.dueOffsetDays);
    map["is_meaningful"] = f.isMeaningful;
    map["sort_order"] = f.sortOrder;
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_sync_id"] = nullableTextValue(f.platformSyncId);
    // The decoder kept enums and instants, not their text, so both are turned back into canonical
    // text here.
    map["frequency"] = textValue(toCode(f.frequency));
    map["interval"] = f.interval;
    map["weekdays"] = f.weekdays;
    map["start_date"] = textValue(f.startDate);
    map["end_date"] = nullableTextValue(f.endDate);
    map["current_occurrence_date"] = textValue(f.currentOccurrenceDate);
    map["is_archived"] = f.isArchived;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
