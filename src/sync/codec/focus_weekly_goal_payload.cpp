/*
 * Converts a weekly focus goal between its row, its sync payload and its decoded fields. The
 * goal's identity is its week: the sync id must be a fixed prefix followed by the week start, and
 * that day must be a Monday. Encoder and decoder enforce this separately with the same helpers and
 * fault texts, along with the bounds on seconds and the order of the two change times. Category
 * and platform lists are local ids in the row and sync ids in the payload, kept apart for target
 * and limit.
 */
#include "sync/codec/focus_weekly_goal_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_calendar.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kWeeklyGoalColumns = {
    u"id"_s,           u"sync_id"_s,            u"week_start"_s,         u"target_seconds"_s,
    u"limit_seconds"_s, u"category_ids"_s,      u"platform_ids"_s,       u"limit_category_ids"_s,
    u"limit_platform_ids"_s, u"created_at"_s,   u"updated_at"_s,
};
const std::vector<const char *> kWeeklyGoalKeys = {
    "payload_version",         "sync_id",         "week_start",       "target_seconds",
    "limit_seconds",           "category_sync_ids", "platform_sync_ids", "limit_category_sync_ids",
    "limit_platform_sync_ids", "created_at",      "updated_at",
};
// An inclusive upper bound for both target and limit: 31536000 is accepted and 31536001 refused.
// The number is also spelled out in the two range messages, which have to change with it.
constexpr qint64 kMaxWeeklySeconds = 31536000;
const QString kNotMonday = u"focus_weekly_goals.week_start haftanın Pazartesi günü olmalı."_s;
const QString kWeekIdentityFault = u"focus_weekly_goals.sync_id hafta başlangıcıyla eşleşmeli."_s;
const QString kWeeklyGoalOrderFault = u"focus_weekly_goals.updated_at created_at öncesinde olamaz."_s;

bool isMonday(const QString &dayText)
{
    // Text that cannot be read as a day gives false, just like another weekday. ISO weekdays count
    // from Monday as 1, so a Sunday gives 7 and is refused.
    const std::optional<PayloadDay> day = readDayDigits(dayText);
    return day && isoWeekday(*day) == 1;
}

QString weekSyncId(const QString &weekStart)
{
    // Because the id depends on the week alone, two devices that each create a goal for the same
    // week arrive at the same id. Changing the prefix would make existing rows and payloads fail
    // the identity check.
    return u"focus-week:"_s + weekStart;
}

qint64 encodedSeconds(const PayloadRowReader &r, const QString &column)
{
    // Zero is allowed, for the target as well as for the limit; a negative number is refused and
    // not clamped.
    const qint64 seconds = r.requiredInteger(column);
    if (seconds < 0 || seconds > kMaxWeeklySeconds)
        r.fail(u"focus_weekly_goals."_s + column + u" 0..31536000 aralığında olmalı."_s);
    return seconds;
}

qint64 decodedSeconds(const PayloadMapReader &map, const char *key)
{
    const qint64 seconds = map.integer(key);
    if (seconds < 0 || seconds > kMaxWeeklySeconds)
        map.fail(u"focus_weekly_goals."_s + QLatin1String(key) + u" 0..31536000 aralığında olmalı."_s);
    return seconds;
}

// The stored week start, trimmed: a real day in "YYYY-MM-DD" that is a Monday.
QString encodedWeekStart(const PayloadRowReader &r)
{
    const QString key = u"week_start"_s;
    // The form is tested on the trimmed text first, so a malformed day gets this specific message
    // before calendarDate reads the column. The value calendarDate returns is the one used from
    // here on.
    if (!readDayDigits(trimUnicode(r.requiredString(key))))
        r.fail(u"focus_weekly_goals.week_start YYYY-MM-DD biçiminde olmalı."_s);
    const QString weekStart = r.calendarDate(key);
    if (!isMonday(weekStart))
        r.fail(kNotMonday);
    return weekStart;
}

} // namespace

Json encodeFocusWeeklyGoalPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"focus_weekly_goals"_s, row, resolver, kWeeklyGoalColumns);
    const qint64 targetSeconds = encodedSeconds(r, u"target_seconds"_s);
    const qint64 limitSeconds = encodedSeconds(r, u"limit_seconds"_s);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    const QString syncId = r.syncId();
    const QString weekStart = encodedWeekStart(r);
    // Compared with the week start as encodedWeekStart returns it, so spaces around the stored day
    // do not break the match.
    if (syncId != weekSyncId(weekStart))
        r.fail(kWeekIdentityFault);
    Json payload = payloadHeader(syncId);
    payload["week_start"] = textValue(weekStart);
    payload["target_seconds"] = targetSeconds;
    payload["limit_seconds"] = limitSeconds;
    // Each list of local ids is resolved against its own table. The first two lists belong to the
    // target and the next two to the limit; swapping a pair would still give valid sync ids, so no
    // check here would notice it.
    payload["category_sync_ids"] = textListValue(r.resolveRelationList(u"category_ids"_s, u"categories"_s));
    payload["platform_sync_ids"] = textListValue(r.resolveRelationList(u"platform_ids"_s, u"creator_platforms"_s));
    payload["limit_category_sync_ids"] =
        textListValue(r.resolveRelationList(u"limit_category_ids"_s, u"categories"_s));
    payload["limit_platform_sync_ids"] =
        textListValue(r.resolveRelationList(u"limit_platform_ids"_s, u"creator_platforms"_s));
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalFocusWeeklyGoalPayload decodeFocusWeeklyGoalPayload(const Json &payload)
{
    const PayloadMapReader map(u"focus_weekly_goals"_s, payload, kWeeklyGoalKeys);
    CanonicalFocusWeeklyGoalFields f;
    f.createdAt = map.timestamp("created_at");
    f.updatedAt = map.timestamp("updated_at");
    // Equal times pass, as for a goal that has not been changed since it was created.
    if (f.updatedAt.isBefore(f.createdAt))
        map.fail(kWeeklyGoalOrderFault);
    f.syncId = map.syncId();
    f.weekStart = map.requiredDate("week_start");
    // Tested before the identity, so a week that starts on a Wednesday is reported as such even if
    // the sync id was built from that same day.
    if (!isMonday(f.weekStart))
        map.fail(kNotMonday);
    if (f.syncId != weekSyncId(f.weekStart))
        map.fail(kWeekIdentityFault);
    map.payloadVersion();
    // Uses the same bounds as the encoder, so a value in seconds that one side may send is not
    // refused by the other for its size.
    f.targetSeconds = decodedSeconds(map, "target_seconds");
    f.limitSeconds = decodedSeconds(map, "limit_seconds");
    f.categorySyncIds = map.syncIdList("category_sync_ids");
    f.platformSyncIds = map.syncIdList("platform_sync_ids");
    f.limitCategorySyncIds = map.syncIdList("limit_category_sync_ids");
    f.limitPlatformSyncIds = map.syncIdList("limit_platform_sync_ids");
    return CanonicalFocusWeeklyGoalPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalFocusWeeklyGoalFields &f)
{
    // Writes the same eleven keys that the decoder lists, with instants in canonical UTC text.
    // Values are not checked again, so fields filled by other means than the decoder must already
    // keep the week and range rules.
    Json map = payloadHeader(f.syncId);
    map["week_start"] = textValue(f.weekStart);
    map["target_seconds"] = f.targetSeconds;
    map["limit_seconds"] = f.limitSeconds;
    map["category_sync_ids"] = textListValue(f.categorySyncIds);
    map["platform_sync_ids"] = textListValue(f.platformSyncIds);
    map["limit_category_sync_ids"] = textListValue(f.limitCategorySyncIds);
    map["limit_platform_sync_ids"] = textListValue(f.limitPlatformSyncIds);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
