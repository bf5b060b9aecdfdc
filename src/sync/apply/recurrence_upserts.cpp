/*
 * Writes recurring-task data that arrives through sync into the local tables, leaving commit and
 * rollback to the caller that owns the transaction. The upserts turn the sync ids of a payload
 * into local row ids before anything is stored, because the tables refer to each other by local
 * id. A series or an override is written only after its checks have passed, while a completion
 * token is offered to the table first and then compared with the row found there. Failed checks
 * leave by exception, so the snapshot validator can treat each earlier rule as settled when it
 * reaches the next one.
 */
#include "sync/apply/recurrence_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/date_key.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/codec/payload_calendar.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_weekdays.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel::recurrence_upserts {
namespace {

// The closed set of fields a snapshot may carry: a key may be left out, but one not listed here is
// refused. Each of these keys has its own rule in validateRecurrenceOverrideSnapshot, so a new key
// needs an entry here and a check there, or its value would be stored unchecked.
const QStringList kSnapshotKeys = {
    u"title"_s,          u"description"_s, u"task_status"_s, u"priority"_s,         u"estimated_minutes"_s,
    u"due_offset_days"_s, u"is_meaningful"_s, u"sort_order"_s, u"category_sync_id"_s, u"platform_sync_id"_s,
    u"frequency"_s,      u"interval"_s,    u"weekdays"_s,    u"end_date"_s};

// The value of a key that is present and not null, or nothing.
const Json *given(const Json &snapshot, const char *key)
{
    // The result points into the snapshot itself, so it must not outlive that object. Null counts
    // as missing, which is why the rules built on this function skip it.
    const auto it = snapshot.find(key);
    return it == snapshot.end() || it->is_null() ? nullptr : &*it;
}

// The limit counts UTF-16 units of the untrimmed text, while the blank test looks at the trimmed
// text. With nonBlank set, three spaces fail, and so do 499 letters plus two spaces against a
// limit of 500.
bool textFits(const Json &value, bool nonBlank, qsizetype limit)
{
    if (!value.is_string())
        return false;
    const QString text = textOf(value);
    return (!nonBlank || !text.trimmed().isEmpty()) && text.size() <= limit;
}

} // namespace

bool isCanonicalDate(const QString &text)
{
    // The digits are read first and the calendar is asked second, so a well-shaped text such as
    // 2023-02-30 still fails.
    const std::optional<PayloadDay> day = readDayDigits(text);
    return day && isRealDay(*day);
}

void validateRecurrenceOverrideSnapshot(const Json &snapshot, const QString &syncId)
{
    const QString prefix = u"task_recurrence_overrides/"_s + syncId;
    // Both helpers leave by exception, so nothing after a failed check runs and the first broken
    // rule is the one reported.
    const auto fail = [&](const QString &rest) { throw SyncApplyException(prefix + rest); };
    const auto invalid = [&](const char *key) { fail(u".snapshot."_s + QLatin1StringView(key) + u" geçersiz."_s); };
    // This has to come before the loop, which asks each element for its key; only the elements of
    // a JSON object have one.
    if (!snapshot.is_object())
        fail(u".snapshot geçersiz."_s);
    // Only the keys are looked at here, so an unknown field is refused even when its value is
    // null.
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        if (!kSnapshotKeys.contains(QString::fromStdString(it.key())))
            fail(u".snapshot bilinmeyen alan içeriyor: "_s + QString::fromStdString(it.key()) + u'.');

    const struct {
        const char *key;
        bool nonBlank;
        qsizetype limit;
    } texts[] = {{"title", true, 500},
                 {"description", false, 100000},
                 {"category_sync_id", true, 256},
                 {"platform_sync_id", true, 256}};
    // The two sync ids are checked as text only and no row is looked up, so a snapshot can name a
    // category that this database does not hold.
    for (const auto &rule : texts)
        if (const Json *value = given(snapshot, rule.key); value && !textFits(*value, rule.nonBlank, rule.limit))
            invalid(rule.key);
    if (const Json *status = given(snapshot, "task_status");
        status && !(status->is_string() && (textOf(*status) == u"active"_s || textOf(*status) == u"planned"_s)))
        invalid("task_status");
    const struct {
        const char *key;
        qint64 minimum;
        qint64 maximum;
    } integers[] = {{"priority", 1, 5},
                    {"estimated_minutes", 0, std::numeric_limits<qint64>::max()},
                    {"due_offset_days", 0, std::numeric_limits<qint64>::max()},
                    {"interval", 1, std::numeric_limits<qint64>::max()}};
    // The type test short-circuits the range test, so payloadInteger is called only on an integer.
    // The bounds are inclusive: priority 1 and 5 pass, 0 and 6 fail, and an interval of 0 fails.
    for (const auto &rule : integers)
        if (const Json *value = given(snapshot, rule.key);
            value
            && !(isPayloadInteger(*value) && payloadInteger(*value) >= rule.minimum
                 && payloadInteger(*value) <= rule.maximum))
            invalid(rule.key);
    if (const Json *meaningful = given(snapshot, "is_meaningful"); meaningful && !meaningful->is_boolean())
        invalid("is_meaningful");
    if (const Json *order = given(snapshot, "sort_order"); order && !isFiniteNumber(*order))
        invalid("sort_order");
    // Only non-null values collide: a category id next to a null platform id passes.
    if (given(snapshot, "category_sync_id") && given(snapshot, "platform_sync_id"))
        fail(u".snapshot aynı anda kategori ve Creator platformu içeremez."_s);

    const Json *frequency = given(snapshot, "frequency");
    static const QStringList frequencies = {u"daily"_s, u"weekly"_s, u"monthly"_s, u"selected_weekdays"_s};
    if (frequency && !(frequency->is_string() && frequencies.contains(textOf(*frequency))))
        invalid("frequency");
    const Json *weekdays = given(snapshot, "weekdays");
    // A missing or null list leaves the default shape, so the frequency rules below can read its
    // size without testing the pointer again.
    const WeekdayListShape shape = weekdays ? inspectWeekdayList(*weekdays) : WeekdayListShape{};
    if (weekdays && !(shape.isList && shape.allIntegers && shape.distinctWithinWeek && shape.size <= 7))
        invalid("weekdays");
    // The type check above has already thrown for a non-string, so the text can be read directly.
    // Without a frequency none of the three pairing rules below applies, and a weekday list on its
    // own passes.
    const QString frequencyText = frequency ? textOf(*frequency) : QString();
    // For example, the list [2, 4] has size 2: weekly refuses it, selected_weekdays takes it, and
    // daily and monthly refuse it.
    if (frequencyText == u"weekly"_s && shape.size != 1)
        fail(u".snapshot weekly için tek weekday gerektirir."_s);
    if (frequencyText == u"selected_weekdays"_s && shape.size == 0)
        fail(u".snapshot selected_weekdays için weekdays gerektirir."_s);
    if ((frequencyText == u"daily"_s || frequencyText == u"monthly"_s) && shape.size != 0)
        fail(u".snapshot daily/monthly için weekdays boş olmalı."_s);
    if (const Json *end = given(snapshot, "end_date"); end && !(end->is_string() && isCanonicalDate(textOf(*end))))
        invalid("end_date");
}

void upsertTaskRecurrenceSeries(SqlConnection &transaction, const CanonicalTaskRecurrenceSeriesFields &payload)
{
    const QString &syncId = payload.syncId;
    const std::optional<qint64> id = sync_rows::entityId(transaction, u"task_recurrence_series"_s, syncId);
    const SqlValue category = sync_rows::requiredRelationId(transaction, u"categories"_s, payload.categorySyncId,
                                                            syncId + u".category_sync_id"_s);
    const SqlValue platform = sync_rows::requiredRelationId(transaction, u"creator_platforms"_s, payload.platformSyncId,
                                                            syncId + u".platform_sync_id"_s);
    // Either relation may be null, and so may both; only two resolved ids at once are refused, the
    // same exclusion the snapshot check applies to its sync ids.
    if (!category.isNull() && !platform.isNull())
        throw SyncApplyException(u"task_recurrence_series/"_s + syncId
                                 + u" aynı anda kategori ve Creator platformu içeriyor."_s);
    // The id looked up at the top decides between updating that row and inserting a new one. The
    // column list includes created_at, so an update replaces that value with the incoming one as
    // well.
    sync_rows::writeById(transaction, u"task_recurrence_series"_s, id, syncId,
                         {{u"title"_s, payload.title},
                          {u"description"_s, payload.description},
                          {u"task_status"_s, toCode(payload.taskStatus)},
                          {u"priority"_s, payload.priority},
                          {u"estimated_minutes"_s, payload.estimatedMinutes},
                          {u"due_offset_days"_s, payload.dueOffsetDays},
                          {u"is_meaningful"_s, payload.isMeaningful},
                          {u"sort_order"_s, payload.sortOrder},
                          {u"category_id"_s, category},
                          {u"platform_id"_s, platform},
                          {u"frequency"_s, toCode(payload.frequency)},
                          {u"interval"_s, payload.interval},
                          {u"weekdays_json"_s, writeJson(Json(payload.weekdays))},
                          {u"start_date"_s, payload.startDate},
                          {u"end_date"_s, payload.endDate},
                          {u"current_occurrence_date"_s, payload.currentOccurrenceDate},
                          {u"is_archived"_s, payload.isArchived},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertTaskRecurrenceOverride(SqlConnection &transaction, const CanonicalTaskRecurrenceOverrideFields &payload,
                                  const Json &map)
{
    const QString &syncId = payload.syncId;
    const SqlValue series = sync_rows::requiredRelationId(transaction, u"task_recurrence_series"_s,
                                                          payload.seriesSyncId, syncId + u".series_sync_id"_s);
    validateRecurrenceOverrideSnapshot(payload.snapshot, syncId);
    // The id is recomputed from the series sync id, the day and the scope, so a given combination
    // has one valid id and the same exception made on two devices lands on one row instead of two.
    const QString expected =
        RecurrenceSchedule::overrideSyncId(payload.seriesSyncId, parseDateKey(payload.occurrenceDate), payload.scope);
    if (expected != syncId)
        throw SyncApplyException(u"task_recurrence_overrides/"_s + syncId
                                 + u" deterministik override kimliğiyle eşleşmiyor: "_s + expected + u'.');
    // Scope and operation are stored as the text found in the map, while the id check above used
    // the typed scope, so map and payload must describe the same change.
    sync_rows::writeById(transaction, u"task_recurrence_overrides"_s,
                         sync_rows::entityId(transaction, u"task_recurrence_overrides"_s, syncId), syncId,
                         {{u"series_id"_s, series},
                          {u"occurrence_date"_s, payload.occurrenceDate},
                          {u"scope"_s, textOf(memberOf(map, "scope"))},
                          {u"operation"_s, textOf(memberOf(map, "operation"))},
                          {u"snapshot_json"_s, writeCanonicalJson(payload.snapshot)},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertTaskRecurrenceCompletionToken(SqlConnection &transaction,
                                         const CanonicalTaskRecurrenceCompletionTokenFields &payload)
{
    const QString &syncId = payload.syncId;
    const SqlValue series = sync_rows::requiredRelationId(transaction, u"task_recurrence_series"_s,
                                                          payload.seriesSyncId, syncId + u".series_sync_id"_s);
    const SqlRow incoming{{u"series_id"_s, series},
                          {u"occurrence_date"_s, payload.occurrenceDate},
                          {u"completed_at"_s, sync_rows::utcText(payload.completedAt)}};
    // A value comes back only when a row with this sync id was already there; after a fresh insert
    // there is nothing to compare.
    const std::optional<SqlRow> stored =
        sync_rows::insertUnlessStored(transaction, u"task_recurrence_completion_tokens"_s, syncId, incoming);
    // Delivering the same token again passes without a write. Timestamps go through sameTimestamp
    // rather than plain equality, so the comparison is about the moment and not about how it is
    // spelled. Any other difference is refused, and the stored row stays as it is.
    if (stored
        && (stored->value(u"series_id"_s) != series
            || stored->value(u"occurrence_date"_s) != incoming.value(u"occurrence_date"_s)
            || !sync_rows::sameTimestamp(stored->value(u"completed_at"_s), incoming.value(u"completed_at"_s))))
        throw detail::SyncChangeRefusedException(u"task_recurrence_completion_tokens/"_s + syncId
                                                 + u" değiştirilemez tamamlama geçmişiyle çakışıyor."_s);
}

} // namespace orvel::recurrence_upserts
