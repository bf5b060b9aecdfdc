/*
 * Holds the rules that time records share when they are encoded from a local row or decoded from
 * an inbound payload. Each direction first reads span and duration into a CanonicalTimerRecord,
 * then adds note and source to that same record, and the write functions copy it to JSON. Platform
 * attributions take a separate path: every item is checked, turned into a typed value, summed
 * against the duration and sorted by platform sync id. Limits and item checks sit in common
 * helpers so that both directions accept the same values.
 */
#include "sync/codec/time_entry_rules.h"

#include "core/utils/text.h"
#include "domain/models/timer_record_source.h"
#include "sync/codec/local_sync_id_resolver.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// 365 days of 86400 seconds; the limit itself is still accepted. The number is also spelled out in
// the range messages below, so change them together.
constexpr qint64 kMaxRecordSeconds = 31536000;
constexpr std::size_t kMaxAttributions = 1000;
// Compared with QString::size on the encoding side, which counts UTF-16 units: a character outside
// the basic plane, such as most emoji, counts as two.
constexpr qsizetype kMaxNoteLength = 10000;

bool isTimerSource(const QString &source)
{
    return fromCode<TimerRecordSource>(source).has_value();
}

// Trimming only serves the blank test. The name is kept as it came, and its surrounding blanks
// count towards the 500.
bool isAttributionName(const Json &value)
{
    if (!value.is_string())
        return false;
    const QString name = textOf(value);
    return !trimUnicode(name).isEmpty() && name.size() <= 500;
}

bool isIntegerWithin(const Json &value, qint64 lowest, qint64 highest)
{
    // The type test has to come first: short-circuiting keeps payloadInteger from being called on
    // a value that is not an integer. Both bounds are included.
    return isPayloadInteger(value) && payloadInteger(value) >= lowest && payloadInteger(value) <= highest;
}

// Whether the object's keys are exactly the four given.
bool hasExactlyKeys(const Json &object, const std::array<const char *, 4> &keys)
{
    // Object keys are unique, so an equal count with all four present leaves no room for an extra
    // one. Five keys fail on the size, and four keys with one misspelt fail on the lookup.
    return object.size() == keys.size()
        && std::all_of(keys.begin(), keys.end(), [&](const char *key) { return object.contains(key); });
}

// The checks the name, the priority and the seconds of an item share on both sides; the
// message of the first that fails, after the entity type.
std::optional<QString> attributionShareFault(const Json &item, qint64 durationSeconds)
{
    if (!isAttributionName(memberOf(item, "name")))
        return u".platform_attributions.name boş olamaz ve en fazla 500 karakter olabilir."_s;
    if (!isIntegerWithin(memberOf(item, "priority"), 1, 5))
        return u".platform_attributions.priority 1..5 aralığında olmalı."_s;
    // No single share may exceed the whole: with a duration of 3600, an item of 3601 fails here,
    // before the sum is looked at.
    if (!isIntegerWithin(memberOf(item, "seconds"), 0, durationSeconds))
        return u".platform_attributions.seconds geçersiz."_s;
    return std::nullopt;
}

// Reads the members without checking them, so call it only once attributionShareFault has found
// nothing wrong with the item.
CanonicalPlatformAttributionPayload attributionOf(QString platformSyncId, const Json &item)
{
    return {std::move(platformSyncId), textOf(memberOf(item, "name")), payloadInteger(memberOf(item, "priority")),
            payloadInteger(memberOf(item, "seconds"))};
}

// An empty list passes whatever the duration. Otherwise the shares must match it exactly: 1200 and
// 2400 fit 3600, while 1200 and 2399 do not. With the duration within kMaxRecordSeconds, 1000
// items add up to at most 31536000000, far inside qint64.
bool isSumFault(const std::vector<CanonicalPlatformAttributionPayload> &items, qint64 durationSeconds)
{
    qint64 sum = 0;
    for (const CanonicalPlatformAttributionPayload &item : items)
        sum += item.seconds;
    return !items.empty() && sum != durationSeconds;
}

// Gives the list one order whatever order the items came in. QString's operator< compares code
// units, so the result does not depend on the machine's locale.
void sortByPlatform(std::vector<CanonicalPlatformAttributionPayload> &items)
{
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.platformSyncId < b.platformSyncId; });
}

} // namespace

// Writes exactly the four keys that decodedPlatformAttributions demands of an item; a fifth key
// here would make that decoder refuse the list.
Json CanonicalPlatformAttributionPayload::toMap() const
{
    Json map = Json::object();
    map["platform_sync_id"] = textValue(platformSyncId);
    map["name"] = textValue(name);
    map["priority"] = priority;
    map["seconds"] = seconds;
    return map;
}

CanonicalTimerRecord encodedTimeSpan(const PayloadRowReader &r)
{
    // Stored as the timer wrote them: a text without zone is local time.
    const std::optional<Instant> startedAt = Instant::tryParse(r.requiredString(u"started_at"_s));
    const std::optional<Instant> endedAt = Instant::tryParse(r.requiredString(u"ended_at"_s));
    // An end equal to the start is accepted. The code below counts on fail not returning, because
    // it dereferences both optionals.
    if (!startedAt || !endedAt || endedAt->isBefore(*startedAt))
        r.fail(r.entityType() + u" zaman aralığı geçersiz."_s);
    const qint64 duration = r.requiredInteger(u"duration_seconds"_s);
    if (duration < 0 || duration > kMaxRecordSeconds)
        r.fail(r.entityType() + u".duration_seconds 0..31536000 aralığında olmalı."_s);
    CanonicalTimerRecord record;
    record.startedAt = *startedAt;
    record.endedAt = *endedAt;
    record.durationSeconds = duration;
    return record;
}

// Completes the record that encodedTimeSpan began. A column the row lacks leaves the record's
// default in place, and only a present one is checked.
void encodeTimerNoteAndSource(const PayloadRowReader &r, CanonicalTimerRecord &record)
{
    const QString note = u"note"_s;
    if (r.has(note)) {
        record.note = r.requiredString(note);
        if (record.note.size() > kMaxNoteLength)
            r.fail(r.entityType() + u".note en fazla 10000 karakter olabilir."_s);
    }
    const QString source = u"source"_s;
    if (r.has(source)) {
        record.source = r.requiredString(source);
        if (!isTimerSource(record.source))
            r.fail(r.entityType() + u".source geçersiz kronometre kayıt kaynağı."_s);
    }
}

// Moves each item from a local platform id to a sync id. Shape, id and share are checked before
// the resolver is asked, so it is called only for items that are otherwise valid.
Json encodedPlatformAttributions(const PayloadRowReader &r, qint64 durationSeconds)
{
    const QString &entity = r.entityType();
    const Json list = r.decodeJsonList(u"platform_attributions"_s);
    if (!list.is_array() || list.size() > kMaxAttributions)
        r.fail(entity + u".platform_attributions en fazla 1000 öğe içermeli."_s);
    std::vector<CanonicalPlatformAttributionPayload> items;
    std::set<qint64> platformIds;
    for (const Json &item : list) {
        if (!item.is_object())
            r.fail(entity + u".platform_attributions öğeleri nesne olmalı."_s);
        if (!hasExactlyKeys(item, {"platformId", "name", "priority", "seconds"}))
            r.fail(entity + u".platform_attributions strict yerel alan setini taşımalı."_s);
        const Json &platformId = memberOf(item, "platformId");
        // The range test runs before the insert, so only positive integers reach the set. insert
        // reports false for an id seen before: a second item with platformId 7 fails here.
        if (!isIntegerWithin(platformId, 1, std::numeric_limits<qint64>::max())
            || !platformIds.insert(payloadInteger(platformId)).second)
            r.fail(entity + u".platform_attributions benzersiz pozitif platformId içermeli."_s);
        if (const std::optional<QString> fault = attributionShareFault(item, durationSeconds))
            r.fail(entity + *fault);
        const qint64 id = payloadInteger(platformId);
        const std::optional<QString> syncId = r.resolver().resolve(u"creator_platforms"_s, id);
        // A platform the resolver has no id for fails the whole record instead of being left out,
        // which would also break the sum of seconds.
        if (!syncId || trimUnicode(*syncId).isEmpty() || syncId->size() > 256)
            r.fail(entity + u".platform_attributions platformId="_s + QString::number(id)
                   + u" için creator_platforms sync_id çözülemedi."_s);
        items.push_back(attributionOf(*syncId, item));
    }
    if (isSumFault(items, durationSeconds))
        r.fail(entity + u".platform_attributions saniye toplamı duration_seconds ile eşleşmeli."_s);
    sortByPlatform(items);
    return platformAttributionsValue(items);
}

// Inbound twin of encodedTimeSpan with the same limits. It leaves note and source at their
// defaults until decodeTimerNoteAndSource runs.
CanonicalTimerRecord decodedTimeRange(const PayloadMapReader &map)
{
    CanonicalTimerRecord record;
    record.startedAt = map.timestamp("started_at");
    record.endedAt = map.timestamp("ended_at");
    if (record.endedAt.isBefore(record.startedAt))
        map.fail(map.entityType() + u".ended_at started_at değerinden önce olamaz."_s);
    record.durationSeconds = map.integer("duration_seconds");
    if (record.durationSeconds < 0 || record.durationSeconds > kMaxRecordSeconds)
        map.fail(map.entityType() + u".duration_seconds 0..31536000 aralığında olmalı."_s);
    return record;
}

void decodeTimerNoteAndSource(const PayloadMapReader &map, CanonicalTimerRecord &record)
{
    // Blank is allowed because an empty note is the default, and writeTimerNoteAndSource writes it
    // out as such; a payload with no note must read back.
    if (map.has("note"))
        record.note = map.text("note", kMaxNoteLength, BlankText::allowed);
    if (map.has("source")) {
        record.source = map.text("source", 16);
        if (!isTimerSource(record.source))
            map.fail(map.entityType() + u".source geçersiz kronometre kayıt kaynağı."_s);
    }
}

// Checks the wire form of the list, where items already name platforms by sync id and no resolver
// is needed.
std::vector<CanonicalPlatformAttributionPayload> decodedPlatformAttributions(const PayloadMapReader &map,
                                                                             qint64 durationSeconds)
{
    const QString &entity = map.entityType();
    const Json &list = map.value("platform_attributions");
    if (!list.is_array() || list.size() > kMaxAttributions)
        map.fail(entity + u".platform_attributions en fazla 1000 öğe içermeli."_s);
    std::vector<CanonicalPlatformAttributionPayload> items;
    std::set<QString> platforms;
    for (const Json &item : list) {
        if (!item.is_object())
            map.fail(entity + u".platform_attributions öğeleri nesne olmalı."_s);
        if (!hasExactlyKeys(item, {"platform_sync_id", "name", "priority", "seconds"}))
            map.fail(entity + u".platform_attributions strict alan setini taşımalı."_s);
        const Json &platform = memberOf(item, "platform_sync_id");
        // A value that is not a string becomes an empty id, so the test below rejects it with the
        // same message as a missing one.
        const QString syncId = platform.is_string() ? textOf(platform) : QString();
        // Surrounding white space is refused, not trimmed away. The insert comes last, so only
        // well-formed ids enter the set and a repeat is caught there.
        if (syncId.isEmpty() || syncId.size() > 256 || trimUnicode(syncId) != syncId || !platforms.insert(syncId).second)
            map.fail(entity + u".platform_attributions benzersiz geçerli platform_sync_id içermeli."_s);
        if (const std::optional<QString> fault = attributionShareFault(item, durationSeconds))
            map.fail(entity + *fault);
        items.push_back(attributionOf(syncId, item));
    }
    if (isSumFault(items, durationSeconds))
        map.fail(entity + u".platform_attributions saniye toplamı duration_seconds ile eşleşmeli."_s);
    // Sorting also makes two decoded records compare equal when their payloads differ only in item
    // order.
    sortByPlatform(items);
    return items;
}

// For payloads built from local rows; writeCanonicalTimeSpan writes the same keys with the
// instants in canonical text.
void writeEncodedTimeSpan(Json &payload, const CanonicalTimerRecord &record)
{
    payload["started_at"] = encoderUtcValue(record.startedAt);
    payload["ended_at"] = encoderUtcValue(record.endedAt);
    payload["duration_seconds"] = record.durationSeconds;
}

void writeCanonicalTimeSpan(Json &map, const CanonicalTimerRecord &record)
{
    map["started_at"] = textValue(canonicalUtcText(record.startedAt));
    map["ended_at"] = textValue(canonicalUtcText(record.endedAt));
    map["duration_seconds"] = record.durationSeconds;
}

// Writes both keys even if the row or payload lacked them, so the defaults become explicit in the
// output.
void writeTimerNoteAndSource(Json &map, const CanonicalTimerRecord &record)
{
    map["note"] = textValue(record.note);
    map["source"] = textValue(record.source);
}

// Keeps the order it is given; the encoder and the decoder have sorted their lists beforehand. An
// empty vector gives an empty array, not null.
Json platformAttributionsValue(const std::vector<CanonicalPlatformAttributionPayload> &attributions)
{
    Json list = Json::array();
    for (const CanonicalPlatformAttributionPayload &item : attributions)
        list.push_back(item.toMap());
    return list;
}

} // namespace orvel
