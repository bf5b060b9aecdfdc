/*
 * Converts a routine between its database row, its JSON payload and its canonical fields. Encoding
 * goes from row to JSON directly; decoding fills CanonicalRoutineFields, from which
 * canonicalPayloadMap writes JSON under the same keys. Both directions share the target bounds,
 * the weekday check and the history ordering, but walk the history in separate functions because
 * their messages and key rules differ. A bad value is reported through the reader's fail, and the
 * code after such a call relies on it not returning, for example when it dereferences the mode.
 */
#include "sync/codec/routine_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_calendar.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"
#include "sync/codec/payload_weekdays.h"

#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kRoutineColumns = {
    u"id"_s,         u"title"_s,       u"created_at"_s,        u"is_archived"_s,
    u"scheduled_weekdays"_s, u"completion_mode"_s, u"completion_target"_s, u"completion_target_history"_s,
    u"category_id"_s, u"platform_ids"_s, u"sync_id"_s,
};
const std::vector<const char *> kRoutineKeys = {
    "payload_version",   "sync_id",           "title",           "created_at",
    "is_archived",       "scheduled_weekdays", "completion_mode", "completion_target",
    "completion_target_history", "category_sync_id", "platform_sync_ids",
};
// Two messages below spell this limit out as 1000, so they have to change with it.
constexpr std::size_t kMaxTargetHistory = 1000;
const QString kHistoryLabel = u"routines.completion_target_history"_s;
const QString kRoutineModeFault = u"routines.completion_mode geçersiz."_s;
const QString kWeekdaysNotIntegers = u"routines.scheduled_weekdays tam sayı dizisi olmalı."_s;
const QString kWeekdaysNotDistinct = u"routines.scheduled_weekdays benzersiz 1..7 değerleri içermeli."_s;

struct TargetBounds {
    qint64 lowest;
    qint64 highest;
};

// The allowed range depends on the mode. A target of 30 fits repetitions, which take 1 to 10000,
// but not duration, which starts at 60.
TargetBounds boundsOf(CanonicalRoutineCompletionMode mode)
{
    return mode == CanonicalRoutineCompletionMode::duration ? TargetBounds{60, 31536000} : TargetBounds{1, 10000};
}

bool withinBounds(CanonicalRoutineCompletionMode mode, qint64 target)
{
    const TargetBounds bounds = boundsOf(mode);
    return target >= bounds.lowest && target <= bounds.highest;
}

// " <mode> için <lowest>..<highest> aralığında olmalı."
QString boundsText(CanonicalRoutineCompletionMode mode)
{
    const TargetBounds bounds = boundsOf(mode);
    return u' ' + toCode(mode) + u" için "_s + QString::number(bounds.lowest)
        + u".."_s + QString::number(bounds.highest) + u" aralığında olmalı."_s;
}

// Why a value is no list of scheduled weekdays, or nothing when it is one.
std::optional<QString> scheduledWeekdaysFault(const WeekdayListShape &shape)
{
    // This test has to come before the next one: inspection stops at a non-integer and leaves
    // distinctWithinWeek false, so [1, "2"] would otherwise be reported as a repeated or
    // out-of-range day.
    if (!shape.isList || !shape.allIntegers)
        return kWeekdaysNotIntegers;
    if (!shape.distinctWithinWeek)
        return kWeekdaysNotDistinct;
    // An empty list gets here too, since no element breaks a rule, so a routine with no scheduled
    // weekdays is accepted.
    return std::nullopt;
}

// How many of the three history keys an entry holds.
std::size_t historyKeyCount(const Json &entry)
{
    // Callers compare this count with the entry's size to find foreign keys: an entry with "mode",
    // "target" and "note" has size 3 but counts 2.
    return std::size_t(entry.contains("effective_date")) + std::size_t(entry.contains("mode"))
        + std::size_t(entry.contains("target"));
}

// One history entry's day: "YYYY-MM-DD" naming a real day.
bool isHistoryDay(const Json &value)
{
    if (!value.is_string())
        return false;
    const std::optional<PayloadDay> day = readDayDigits(textOf(value));
    // The day is tested for presence first, since text that could not be read as a day leaves
    // nothing to dereference.
    return day && isRealDay(*day);
}

// Entries keyed by day, a later one for a day replacing an earlier one; ascending by day.
std::vector<CanonicalRoutineTargetEntry> byDay(const std::vector<CanonicalRoutineTargetEntry> &entries)
{
    // The map does both the merging and the sorting. Days are fixed-width "YYYY-MM-DD" text by
    // now, so text order is date order. Targets 5 on 2024-03-01, 2 on 2024-01-01 and 8 on
    // 2024-03-01 come out as 2 for January and 8 for March.
    std::map<QString, CanonicalRoutineTargetEntry> days;
    for (const CanonicalRoutineTargetEntry &entry : entries)
        days.insert_or_assign(entry.effectiveDate, entry);
    std::vector<CanonicalRoutineTargetEntry> sorted;
    for (auto &[day, entry] : days)
        sorted.push_back(std::move(entry));
    return sorted;
}

// Writes entries in the order given; the ascending days in the output come from the history having
// passed through byDay. The encoder and canonicalPayloadMap both use it, so entries have one form
// in both.
Json historyValue(const std::vector<CanonicalRoutineTargetEntry> &history)
{
    // Created as an array explicitly, so that a history without entries is written as [] and not
    // as null.
    Json list = Json::array();
    for (const CanonicalRoutineTargetEntry &entry : history) {
        Json item = Json::object();
        item["effective_date"] = textValue(entry.effectiveDate);
        item["mode"] = textValue(toCode(entry.mode));
        item["target"] = entry.target;
        list.push_back(std::move(item));
    }
    return list;
}

// Reads and checks the history column for the encoder. An empty stored list stays empty, whereas
// inboundHistory fills in an entry for one.
std::vector<CanonicalRoutineTargetEntry> storedHistory(const PayloadRowReader &r)
{
    const Json list = r.decodeJsonList(u"completion_target_history"_s);
    // The limit counts entries as stored, before byDay merges those that share a day.
    if (!list.is_array() || list.size() > kMaxTargetHistory)
        r.fail(kHistoryLabel + u" en fazla 1000 kayıt içermeli."_s);
    std::vector<CanonicalRoutineTargetEntry> entries;
    for (const Json &item : list) {
        // Equal numbers mean that the entry has no foreign key. One that merely lacks a key
        // passes, as {"mode", "target"} gives 2 and 2, and is left to the member checks below.
        if (!item.is_object() || item.size() != historyKeyCount(item))
            r.fail(kHistoryLabel + u" kaydı geçersiz."_s);
        const Json &day = memberOf(item, "effective_date");
        if (!isHistoryDay(day))
            r.fail(kHistoryLabel + u" tarihi YYYY-MM-DD olmalı."_s);
        const std::optional<CanonicalRoutineCompletionMode> mode =
            enumOfText<CanonicalRoutineCompletionMode>(memberOf(item, "mode"));
        if (!mode)
            r.fail(kHistoryLabel + u" modu geçersiz."_s);
        const Json &target = memberOf(item, "target");
        if (!isPayloadInteger(target))
            r.fail(kHistoryLabel + u" hedefi tam sayı olmalı."_s);
        // The bounds follow the entry's own mode, not the routine's present one. A past duration
        // target of 86400 stays valid after a switch to repetitions, where it would be over the
        // limit.
        if (!withinBounds(*mode, payloadInteger(target)))
            r.fail(kHistoryLabel + u" hedefi"_s + boundsText(*mode));
        entries.push_back({textOf(day), *mode, payloadInteger(target)});
    }
    return byDay(entries);
}

// Reads the history of a received payload. When it is left out or empty, the routine's present
// mode and target become the only entry, dated with the UTC day of its creation: created on
// 2024-03-05 at 10:00 UTC with 3 repetitions, it gets 2024-03-05, repetitions, 3. The caller must
// therefore have read and checked those three values already.
std::vector<CanonicalRoutineTargetEntry> inboundHistory(const PayloadMapReader &map, const Instant &createdAt,
                                                        CanonicalRoutineCompletionMode mode, qint64 target)
{
    const Json &list = map.value("completion_target_history");
    if (!map.has("completion_target_history") || (list.is_array() && list.empty()))
        return {{utcDayText(createdAt), mode, target}};
    if (!list.is_array() || list.size() > kMaxTargetHistory)
        map.fail(kHistoryLabel + u" en fazla 1000 kayıt içermeli."_s);
    std::vector<CanonicalRoutineTargetEntry> entries;
    for (const Json &item : list) {
        if (!item.is_object())
            map.fail(kHistoryLabel + u" kaydı geçersiz."_s);
        // Stricter than the stored form: size and count must both be 3, so an entry has exactly
        // the three known keys, none missing and none added.
        if (item.size() != 3 || historyKeyCount(item) != 3)
            map.fail(kHistoryLabel + u" alanları geçersiz."_s);
        const Json &day = memberOf(item, "effective_date");
        if (!isHistoryDay(day))
            map.fail(kHistoryLabel + u" tarihi YYYY-MM-DD olmalı."_s);
        const std::optional<CanonicalRoutineCompletionMode> entryMode =
            enumOfText<CanonicalRoutineCompletionMode>(memberOf(item, "mode"));
        if (!entryMode)
            map.fail(kHistoryLabel + u".mode geçersiz."_s);
        const Json &target = memberOf(item, "target");
        if (!isPayloadInteger(target))
            map.fail(kHistoryLabel + u".target tam sayı olmalı."_s);
        if (!withinBounds(*entryMode, payloadInteger(target)))
            map.fail(kHistoryLabel + u" hedefi"_s + boundsText(*entryMode));
        entries.push_back({textOf(day), *entryMode, payloadInteger(target)});
    }
    return byDay(entries);
}

} // namespace

// Builds the payload from a row, checking title, mode and target before any JSON is made. Weekdays
// and history are checked as they are written, and a failure there abandons the partly built
// payload.
Json encodeRoutinePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"routines"_s, row, resolver, kRoutineColumns);
    const QString title = r.requiredString(u"title"_s);
    // Blankness is judged on the trimmed title, but the title is passed on untrimmed. The length
    // counts UTF-16 units, so an emoji outside the basic plane takes two of the 500.
    if (trimUnicode(title).isEmpty() || title.size() > 500)
        r.fail(u"routines.title boş olamaz ve en fazla 500 karakter olabilir."_s);
    const std::optional<CanonicalRoutineCompletionMode> mode =
        fromCode<CanonicalRoutineCompletionMode>(r.requiredString(u"completion_mode"_s));
    if (!mode)
        r.fail(kRoutineModeFault);
    const qint64 target = r.requiredInteger(u"completion_target"_s);
    if (!withinBounds(*mode, target))
        r.fail(u"routines.completion_target"_s + boundsText(*mode));
    const std::optional<QString> category = r.resolveRelation(u"category_id"_s, u"categories"_s);
    Json payload = payloadHeader(r.syncId());
    payload["title"] = textValue(title);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    payload["is_archived"] = r.sqliteBoolean(u"is_archived"_s);
    const WeekdayListShape weekdays = inspectWeekdayList(r.decodeJsonList(u"scheduled_weekdays"_s));
    if (const std::optional<QString> fault = scheduledWeekdaysFault(weekdays))
        r.fail(*fault);
    // Sends the sorted days from the inspection rather than the stored list, so a stored [5, 1]
    // goes out as [1, 5].
    payload["scheduled_weekdays"] = weekdays.days;
    payload["completion_mode"] = textValue(toCode(*mode));
    payload["completion_target"] = target;
    payload["completion_target_history"] = historyValue(storedHistory(r));
    payload["category_sync_id"] = nullableTextValue(category);
    payload["platform_sync_ids"] = textListValue(r.resolveRelationList(u"platform_ids"_s, u"creator_platforms"_s));
    return payload;
}

// The order of the reads settles which fault is reported when a payload has several. The mode has
// to be known before the target, whose bounds depend on it.
CanonicalRoutinePayload decodeRoutinePayload(const Json &payload)
{
    // The last argument lets a payload leave the history out; inboundHistory then supplies it.
    const PayloadMapReader map(u"routines"_s, payload, kRoutineKeys, {"completion_target_history"});
    CanonicalRoutineFields f;
    const std::optional<CanonicalRoutineCompletionMode> mode =
        enumOfText<CanonicalRoutineCompletionMode>(map.value("completion_mode"));
    if (!mode)
        map.fail(kRoutineModeFault);
    f.completionMode = *mode;
    f.completionTarget = map.integer("completion_target");
    if (!withinBounds(f.completionMode, f.completionTarget))
        map.fail(u"routines.completion_target"_s + boundsText(f.completionMode));
    f.createdAt = map.timestamp("created_at");
    map.payloadVersion();
    f.syncId = map.syncId();
    f.title = map.text("title", 500);
    f.isArchived = map.boolean("is_archived");
    const WeekdayListShape weekdays = inspectWeekdayList(map.value("scheduled_weekdays"));
    if (const std::optional<QString> fault = scheduledWeekdaysFault(weekdays))
        map.fail(*fault);
    f.scheduledWeekdays = weekdays.days;
    // Has to follow the reads of creation time, mode and target, which make up the fallback entry.
    f.completionTargetHistory = inboundHistory(map, f.createdAt, f.completionMode, f.completionTarget);
    f.categorySyncId = map.nullableSyncId("category_sync_id");
    f.platformSyncIds = map.syncIdList("platform_sync_ids");
    return CanonicalRoutinePayload(std::move(f));
}

// Writes the history in every case, so a payload that came without one shows the entry that
// decoding filled in.
Json canonicalPayloadMap(const CanonicalRoutineFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["title"] = textValue(f.title);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["is_archived"] = f.isArchived;
    map["scheduled_weekdays"] = f.scheduledWeekdays;
    map["completion_mode"] = textValue(toCode(f.completionMode));
    map["completion_target"] = f.completionTarget;
    map["completion_target_history"] = historyValue(f.completionTargetHistory);
    map["category_sync_id"] = nullableTextValue(f.categorySyncId);
    map["platform_sync_ids"] = textListValue(f.platformSyncIds);
    return map;
}

} // namespace orvel
