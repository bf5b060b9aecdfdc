/*
 * Carries creator platforms, their goals and the progress events of those goals between database
 * rows, JSON payloads and typed records. A goal points to a platform and may point to a routine,
 * and an event points to a goal; encoding swaps these local ids for sync ids through the resolver.
 * The limits on priority, period, target and delta are templates over the reader, so both
 * directions refuse a value with the same message. Decoders test these limits before they read the
 * version, the sync ids and the name.
 */
#include "sync/codec/creator_platform_payloads.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A year of seconds: the most a target or a single change of progress may count.
constexpr qint64 kSafeCountLimit = 31536000;

const std::vector<QString> kPlatformColumns = {u"id"_s, u"sync_id"_s, u"name"_s, u"priority"_s, u"created_at"_s};
const std::vector<const char *> kPlatformKeys = {"payload_version", "sync_id", "name", "priority", "created_at"};

// The two manual_progress columns have no counterpart in kGoalKeys: the encoder neither reads nor
// sends them.
const std::vector<QString> kGoalColumns = {u"id"_s,           u"sync_id"_s,
                                           u"platform_id"_s,  u"name"_s,
                                           u"period"_s,       u"target_count"_s,
                                           u"manual_progress"_s, u"manual_progress_period_start"_s,
                                           u"routine_id"_s,   u"created_at"_s,
                                           u"updated_at"_s};
// The routine column is read by the relation rule, which asks for it in the row.
const std::vector<QString> kGoalOptionalColumns = {u"id"_s, u"manual_progress_period_start"_s, u"routine_id"_s};
// The goal decoder passes no optional list. A goal without a routine therefore carries
// "routine_sync_id" as null and does not drop the key.
const std::vector<const char *> kGoalKeys = {"payload_version", "sync_id",      "platform_sync_id",
                                             "name",            "period",       "target_count",
                                             "routine_sync_id", "created_at",   "updated_at"};

// An event has no updated_at, only the time it was created.
const std::vector<QString> kEventColumns = {u"id"_s,           u"sync_id"_s, u"goal_id"_s,
                                            u"period_start"_s, u"delta"_s,   u"created_at"_s};
const std::vector<const char *> kEventKeys = {"payload_version", "sync_id", "goal_sync_id",
                                              "period_start",    "delta",   "created_at"};

const QString kPlatformPriorityFault = u"creator_platforms.priority 1..5 aralığında olmalı."_s;
const QString kGoalPeriodFault = u"creator_platform_goals.period weekly veya monthly olmalı."_s;
const QString kGoalTargetFault = u"creator_platform_goals.target_count pozitif ve güvenli sınırda olmalı."_s;
const QString kGoalOrderFault = u"creator_platform_goals.updated_at created_at öncesinde olamaz."_s;
const QString kEventDeltaFault =
    u"creator_platform_goal_progress_events.delta sıfır olamaz ve güvenli sınırda olmalı."_s;

// Both ends are allowed: 1 and 5 pass, 0 and 6 fail.
template <class Reader>
void checkPlatformPriority(const Reader &reader, qint64 priority)
{
    if (priority < 1 || priority > 5)
        reader.fail(kPlatformPriorityFault);
}

// Compares the exact text, so "Weekly" is refused.
template <class Reader>
void checkGoalPeriod(const Reader &reader, const QString &period)
{
    if (period != u"weekly"_s && period != u"monthly"_s)
        reader.fail(kGoalPeriodFault);
}

// 1 and 31536000 pass, while 0 and 31536001 fail.
template <class Reader>
void checkGoalTarget(const Reader &reader, qint64 target)
{
    if (target < 1 || target > kSafeCountLimit)
        reader.fail(kGoalTargetFault);
}

// The delta is signed, so an event can lower progress as well as raise it. -1 and -31536000 pass;
// 0 is refused because it would change nothing.
template <class Reader>
void checkEventDelta(const Reader &reader, qint64 delta)
{
    if (delta == 0 || delta < -kSafeCountLimit || delta > kSafeCountLimit)
        reader.fail(kEventDeltaFault);
}

// The goal says "öncesinde" on both sides, unlike the shared decoder rule.
template <class Reader>
void checkGoalOrder(const Reader &reader, const Instant &createdAt, const Instant &updatedAt)
{
    // Only a strictly earlier updated_at fails, so a goal whose two times are equal passes.
    if (updatedAt.isBefore(createdAt))
        reader.fail(kGoalOrderFault);
}

} // namespace

// The name and the priority are checked before the payload is begun, and the result is returned
// only when the last read has succeeded.
Json encodeCreatorPlatformPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_platforms"_s, row, resolver, kPlatformColumns);
    const QString name =
        r.trimmedText(u"name"_s, 500, u"creator_platforms.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const qint64 priority = r.requiredInteger(u"priority"_s);
    checkPlatformPriority(r, priority);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["priority"] = priority;
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

// The priority is tested as soon as it is read, so its fault comes ahead of one in the sync id,
// the name or the time.
CanonicalCreatorPlatformPayload decodeCreatorPlatformPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_platforms"_s, payload, kPlatformKeys);
    CanonicalCreatorPlatformFields f;
    f.priority = map.integer("priority");
    checkPlatformPriority(map, f.priority);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = trimUnicode(map.text("name", 500));
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorPlatformPayload(std::move(f));
}

// Every key of a platform is required, so the map always has the same set of keys.
Json canonicalPayloadMap(const CanonicalCreatorPlatformFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["priority"] = f.priority;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

// Checks the goal's own values first and then resolves its relations. The platform must exist, the
// routine may be missing, and the two ids are treated differently for that reason.
Json encodeCreatorPlatformGoalPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_platform_goals"_s, row, resolver, kGoalColumns, kGoalOptionalColumns);
    const QString name = r.trimmedText(u"name"_s, 500,
                                       u"creator_platform_goals.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const QString period = r.requiredString(u"period"_s);
    checkGoalPeriod(r, period);
    const qint64 target = r.requiredInteger(u"target_count"_s);
    checkGoalTarget(r, target);
    // The resolved platform is dereferenced below, so a null id must be refused before that.
    if (r.required(u"platform_id"_s).isNull())
        r.fail(u"creator_platform_goals.platform_id zorunlu bir ilişkidir."_s);
    const QString platform = *r.resolveRelation(u"platform_id"_s, u"creator_platforms"_s);
    const Instant createdAt = r.timestamp(u"created_at"_s);
    const Instant updatedAt = r.timestamp(u"updated_at"_s);
    // Uses the goal's own check and not orderedChangeTimes, to keep the goal's wording of the
    // message.
    checkGoalOrder(r, createdAt, updatedAt);
    Json payload = payloadHeader(r.syncId());
    // Kept as an optional and not dereferenced: a goal without a routine is valid and sends null.
    const std::optional<QString> routine = r.resolveRelation(u"routine_id"_s, u"routines"_s);
    payload["platform_sync_id"] = textValue(platform);
    payload["name"] = textValue(name);
    payload["period"] = textValue(period);
    payload["target_count"] = target;
    payload["routine_sync_id"] = nullableTextValue(routine);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

// Period, target and times are checked first. The platform's sync id is required, while the
// routine's may be null.
CanonicalCreatorPlatformGoalPayload decodeCreatorPlatformGoalPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_platform_goals"_s, payload, kGoalKeys);
    CanonicalCreatorPlatformGoalFields f;
    f.period = map.text("period", 16);
    checkGoalPeriod(map, f.period);
    f.targetCount = map.integer("target_count");
    checkGoalTarget(map, f.targetCount);
    // The times are read one by one so that checkGoalOrder can report them with the same message
    // the encoder uses.
    f.createdAt = map.timestamp("created_at");
    f.updatedAt = map.timestamp("updated_at");
    checkGoalOrder(map, f.createdAt, f.updatedAt);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.platformSyncId = map.syncId("platform_sync_id");
    // Outer spaces are removed here as well, so the record holds a trimmed name even if the sender
    // left them in.
    f.name = trimUnicode(map.text("name", 500));
    f.routineSyncId = map.nullableSyncId("routine_sync_id");
    return CanonicalCreatorPlatformGoalPayload(std::move(f));
}

// The routine key is written even when there is none, as null, which matches the decoder's demand
// for the full set of keys.
Json canonicalPayloadMap(const CanonicalCreatorPlatformGoalFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["platform_sync_id"] = textValue(f.platformSyncId);
    map["name"] = textValue(f.name);
    map["period"] = textValue(f.period);
    map["target_count"] = f.targetCount;
    map["routine_sync_id"] = nullableTextValue(f.routineSyncId);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

// An event means nothing without its goal, so the relation is settled before the delta is looked
// at.
Json encodeCreatorPlatformGoalProgressEventPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_platform_goal_progress_events"_s, row, resolver, kEventColumns);
    // Guards the dereference below, as with the platform of a goal.
    if (r.required(u"goal_id"_s).isNull())
        r.fail(u"creator_platform_goal_progress_events.goal_id zorunlu bir ilişkidir."_s);
    const QString goal = *r.resolveRelation(u"goal_id"_s, u"creator_platform_goals"_s);
    const qint64 delta = r.requiredInteger(u"delta"_s);
    checkEventDelta(r, delta);
    Json payload = payloadHeader(r.syncId());
    payload["goal_sync_id"] = textValue(goal);
    // The day goes out as calendar date text, while created_at is sent as a UTC time.
    payload["period_start"] = textValue(r.calendarDate(u"period_start"_s));
    payload["delta"] = delta;
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

// The delta is tested first, against the same bounds as on the encoding side, and the goal's sync
// id may not be null.
CanonicalCreatorPlatformGoalProgressEventPayload decodeCreatorPlatformGoalProgressEventPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_platform_goal_progress_events"_s, payload, kEventKeys);
    CanonicalCreatorPlatformGoalProgressEventFields f;
    f.delta = map.integer("delta");
    checkEventDelta(map, f.delta);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.goalSyncId = map.syncId("goal_sync_id");
    f.periodStart = map.requiredDate("period_start");
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorPlatformGoalProgressEventPayload(std::move(f));
}

// The delta keeps its sign: an event of -3 is written as -3.
Json canonicalPayloadMap(const CanonicalCreatorPlatformGoalProgressEventFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["goal_sync_id"] = textValue(f.goalSyncId);
    map["period_start"] = textValue(f.periodStart);
    map["delta"] = f.delta;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
