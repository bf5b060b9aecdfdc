/*
 * Turns decoded time records into local rows. Each upsert first resolves the sync ids of its
 * payload to local row ids, builds the full set of columns, and only then touches the record's own
 * table, so a bad reference is met before anything is written. Four of the writers end in
 * insertOrValidate, while creator records follow their own path from insertOrDiffering on because
 * their target may also move. Comparison is by meaning, not by text, and an update can reach only
 * the start, the end and, for creator records, the target. Any other difference ends in a
 * SyncChangeRefusedException.
 */
#include "sync/apply/immutable_time_rows.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel::immutable_time_rows {
namespace {

const QString kStartedAt = u"started_at"_s;
const QString kEndedAt = u"ended_at"_s;

// The remainder as 0 to 999 even before 1970, where C++ gives a negative one: for -1 it is (-1 +
// 1000) % 1000 = 999.
qint64 microsWithinMillisecond(qint64 micros)
{
    return ((micros % 1000) + 1000) % 1000;
}

// Rounds down to the millisecond. Integer division cuts toward zero, so a negative remainder needs
// one more step back: -1 gives 0 - 1 = -1 ms, which is 23:59:59.999 and not midnight.
QDateTime utcDateTime(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000 - (micros % 1000 < 0 ? 1 : 0), Qt::UTC);
}

// Nothing for a value that is not text or does not parse. Callers treat that as "not comparable",
// so an unreadable timestamp never converges to another one.
std::optional<qint64> instantMicros(const SqlValue &value)
{
    if (!value.isText())
        return std::nullopt;
    const std::optional<Instant> instant = Instant::tryParse(value.toText());
    return instant ? std::optional(instant->microsecondsSinceEpoch()) : std::nullopt;
}

// The columns whose texts are compared as instants; other text columns must match exactly, apart
// from the JSON of platform_attributions.
bool isTimestampColumn(const QString &column)
{
    return column == kStartedAt || column == kEndedAt;
}

QString refusal(const QString &table, const QString &syncId)
{
    return table + u'/' + syncId + u" değiştirilemez kronometre geçmişiyle çakışıyor."_s;
}

// Walks the incoming columns only, so stored columns that a payload does not carry, such as the
// local row id, cannot cause a conflict.
bool sameExcept(const SqlRow &stored, const SqlRow &incoming, const QStringList &skipped)
{
    for (const auto &[column, value] : incoming.entries())
        if (!skipped.contains(column) && !valueEquals(column, stored.value(column), value))
            return false;
    return true;
}

// Assignments and values are filled in one pass, so the placeholders keep the order of the values,
// and the sync id goes last for the WHERE clause. Table and column names are joined into the SQL
// as they are and must come from literals in the code. An empty `columns` would leave SET without
// an assignment.
void updateBySyncId(SqlConnection &transaction, const QString &table, const QString &syncId, const SqlRow &columns)
{
    QStringList assignments;
    std::vector<SqlValue> values;
    for (const auto &[column, value] : columns.entries()) {
        assignments << column + u" = ?"_s;
        values.push_back(value);
    }
    values.push_back(syncId);
    transaction.execute(u"UPDATE "_s + table + u" SET "_s + assignments.join(u", "_s) + u" WHERE sync_id = ?"_s,
                        values);
}

// Start and end are judged separately, so one may be equal while the other was rounded, but both
// have to pass.
bool spanConverges(const SqlRow &stored, const SqlRow &incoming)
{
    return timestampCanConvergeToCanonical(stored.value(kStartedAt), incoming.value(kStartedAt))
        && timestampCanConvergeToCanonical(stored.value(kEndedAt), incoming.value(kEndedAt));
}

// Leaves duration_seconds out on purpose of the rule: the duration is not part of the tolerated
// difference and must already match.
SqlRow span(const SqlRow &incoming)
{
    return {{kStartedAt, incoming.value(kStartedAt)}, {kEndedAt, incoming.value(kEndedAt)}};
}

// Inserts a new record; the stored one when it differs from the incoming one, else nothing.
std::optional<SqlRow> insertOrDiffering(SqlConnection &transaction, const QString &syncId, const QString &table,
                                        const SqlRow &columns)
{
    const std::optional<SqlRow> stored = sync_rows::insertUnlessStored(transaction, table, syncId, columns);
    if (!stored)
        return std::nullopt;
    // Nothing is skipped here, yet timestamps still compare as instants, so receiving the same
    // record again ends without a write.
    return sameExcept(*stored, columns, {}) ? std::nullopt : stored;
}

void insertOrValidate(SqlConnection &transaction, const QString &syncId, const QString &table, const SqlRow &columns)
{
    const std::optional<SqlRow> stored = insertOrDiffering(transaction, syncId, table, columns);
    if (!stored)
        return;
    if (!sameExcept(*stored, columns, {kStartedAt, kEndedAt}) || !spanConverges(*stored, columns))
        throw detail::SyncChangeRefusedException(refusal(table, syncId));
    updateBySyncId(transaction, table, syncId, span(columns));
}

// Both ends are written as UTC text. The duration is taken from the record and not worked out from
// the two ends, so a converging span leaves it as it was.
void appendSpan(SqlRow &row, const CanonicalTimerRecord &r)
{
    row.set(kStartedAt, r.startedAt.toUtc().toIsoString());
    row.set(kEndedAt, r.endedAt.toUtc().toIsoString());
    row.set(u"duration_seconds"_s, r.durationSeconds);
}

void appendRecordTail(SqlRow &row, const CanonicalTimerRecord &r)
{
    row.set(u"note"_s, r.note);
    row.set(u"source"_s, r.source);
}

// Replaces each platform's sync id with its local integer id, so the stored text is valid only in
// this database. The list keeps the payload's order, and since arrays are compared in order, the
// same platforms in another order count as a different record.
QString attributionsJson(SqlConnection &transaction, const QString &syncId,
                         const std::vector<CanonicalPlatformAttributionPayload> &attributions)
{
    Json list = Json::array();
    for (const CanonicalPlatformAttributionPayload &attribution : attributions) {
        Json item = Json::object();
        item["platformId"] = sync_rows::requiredRelationId(transaction, u"creator_platforms"_s,
                                                           attribution.platformSyncId,
                                                           syncId + u".platform_attributions"_s)
                                 .toInteger();
        item["name"] = jsonString(attribution.name);
        item["priority"] = attribution.priority;
        item["seconds"] = attribution.seconds;
        list.push_back(std::move(item));
    }
    return writeJson(list);
}

// Joins the record's sync id and the payload key, as in "<sync id>.task_sync_id", so that a lookup
// can tell which reference it was working on.
SqlValue relation(SqlConnection &transaction, const QString &table, const QString &syncId,
                  const std::optional<QString> &reference, const char *key)
{
    return sync_rows::requiredRelationId(transaction, table, reference, syncId + u'.' + QLatin1StringView(key));
}

} // namespace

// Numbers are equal by value, so 1 matches 1.0; arrays must agree in order, objects in any key
// order. With equal sizes, finding each key of one object in the other is enough, because keys are
// unique.
bool jsonValueEquals(const Json &a, const Json &b)
{
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>();
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonValueEquals(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (const auto &[key, value] : b.items()) {
            const auto found = a.find(key);
            if (found == a.end() || !jsonValueEquals(*found, value))
                return false;
        }
        return true;
    }
    return a == b;
}

// Goes from strict to tolerant: identical values first, then numbers across integer and real
// storage (60 and 60.0), then instants, then JSON. Because identity is tested first, two identical
// texts match even when neither can be parsed.
bool valueEquals(const QString &column, const SqlValue &stored, const SqlValue &incoming)
{
    if (stored == incoming)
        return true;
    if ((stored.isInteger() || stored.isReal()) && (incoming.isInteger() || incoming.isReal()))
        return stored.toReal() == incoming.toReal();
    if (isTimestampColumn(column)) {
        const auto a = instantMicros(stored);
        const auto b = instantMicros(incoming);
        return a && b && *a == *b;
    }
    if (column == u"platform_attributions"_s && stored.isText() && incoming.isText()) {
        try {
            return jsonValueEquals(parseJson(stored.toText()), parseJson(incoming.toText()));
        } catch (const FormatError &) {
            // Unreadable JSON counts as a difference rather than an error of its own, which leads
            // to the record being refused.
            return false;
        }
    }
    return false;
}

// Looks at the microseconds below the millisecond, r. For 1234567 r is 567, so the neighbours are
// 1234000 and 1235000 and only the upper one is accepted. An r of exactly 500 accepts both, except
// at millisecond 999, where only the lower one passes.
bool matchesV63RoundedTimestamp(qint64 precise, qint64 reduced)
{
    const qint64 r = microsWithinMillisecond(precise);
    if (r == 0)
        return precise == reduced;
    const qint64 down = precise - r;
    const qint64 up = down + 1000;
    const QDateTime at = utcDateTime(precise);
    // Rounding up from 999 would carry into the next second. Rounding down is accepted here for
    // any r, and rounding up only when r is over 500 and the minute stays the same:
    // 12:00:10.999700 matches 10.999 and 11.000, but 12:00:59.999700 matches only 59.999.
    if (at.time().msec() == 999)
        return reduced == down || (reduced == up && at.time().second() < 59 && r > 500);
    if (r < 500)
        return reduced == down;
    if (r > 500)
        return reduced == up;
    return reduced == down || reduced == up;
}

// Gives the same answer with its arguments swapped, so either side may be the one that lost its
// microseconds.
bool timestampCanConvergeToCanonical(const SqlValue &stored, const SqlValue &incoming)
{
    const auto a = instantMicros(stored);
    const auto b = instantMicros(incoming);
    if (!a || !b)
        return false;
    if (*a == *b)
        return true;
    const bool aWhole = microsWithinMillisecond(*a) == 0;
    const bool bWhole = microsWithinMillisecond(*b) == 0;
    // Exactly one side is a whole millisecond, so that one is tested as the reduction of the
    // other.
    if (aWhole != bWhole)
        return aWhole ? matchesV63RoundedTimestamp(*b, *a) : matchesV63RoundedTimestamp(*a, *b);
    // Two different values that both carry microseconds: neither can be a reduction of the other.
    if (!aWhole)
        return false;
    // Two whole milliseconds: only 999 and the next second's 0 within one minute.
    const qint64 earlier = std::min(*a, *b);
    const qint64 later = std::max(*a, *b);
    const QDateTime first = utcDateTime(earlier);
    const QDateTime second = utcDateTime(later);
    // Both values can stem from one instant: 10:15:30.999700 matches 30.999 as well as 31.000. The
    // pair 10:15:59.999 and 10:16:00.000 fails, just as rounding up at second 59 does.
    return later - earlier == 1000 && first.time().msec() == 999 && second.time().msec() == 0
        && first.date() == second.date() && first.time().hour() == second.time().hour()
        && first.time().minute() == second.time().minute() && first.time().second() < 59
        && second.time().second() == first.time().second() + 1;
}

void upsertTaskTimeEntry(SqlConnection &transaction, const CanonicalTaskTimeEntryFields &payload)
{
    const QString &syncId = payload.syncId;
    const SqlValue task =
        relation(transaction, u"tasks"_s, syncId, std::optional(payload.taskSyncId), "task_sync_id");
    const SqlValue category = relation(transaction, u"categories"_s, syncId, payload.categorySyncId, "category_sync_id");
    const SqlValue platform =
        relation(transaction, u"creator_platforms"_s, syncId, payload.platformSyncId, "platform_sync_id");
    // A task record may name a category or a platform or neither, but not both.
    if (!category.isNull() && !platform.isNull())
        throw SyncApplyException(syncId + u" aynı anda kategori ve Creator platformu taşıyor."_s);
    SqlRow columns{{u"task_id"_s, task}};
    appendSpan(columns, payload.record);
    columns.set(u"category_id"_s, category);
    columns.set(u"platform_id"_s, platform);
    appendRecordTail(columns, payload.record);
    insertOrValidate(transaction, syncId, u"time_entries"_s, columns);
}

void upsertRoutineTimeEntry(SqlConnection &transaction, const CanonicalRoutineTimeEntryFields &payload)
{
    const QString &syncId = payload.syncId;
    const SqlValue routine =
        relation(transaction, u"routines"_s, syncId, std::optional(payload.routineSyncId), "routine_sync_id");
    const SqlValue category = relation(transaction, u"categories"_s, syncId, payload.categorySyncId, "category_sync_id");
    SqlRow columns{{u"routine_id"_s, routine}};
    appendSpan(columns, payload.record);
    columns.set(u"category_id"_s, category);
    columns.set(u"platform_attributions"_s, attributionsJson(transaction, syncId, payload.platformAttributions));
    appendRecordTail(columns, payload.record);
    insertOrValidate(transaction, syncId, u"routine_time_entries"_s, columns);
}

// A record of one owner row alone: a category or a platform.
void upsertOwnedRecord(SqlConnection &transaction, const QString &table, const QString &ownerColumn,
                       const QString &ownerTable, const char *ownerKey, const QString &syncId,
                       const QString &ownerSyncId, const CanonicalTimerRecord &record)
{
    SqlRow columns{{ownerColumn, relation(transaction, ownerTable, syncId, std::optional(ownerSyncId), ownerKey)}};
    appendSpan(columns, record);
    appendRecordTail(columns, record);
    insertOrValidate(transaction, syncId, table, columns);
}

void upsertCategoryTimeEntry(SqlConnection &transaction, const CanonicalCategoryTimeEntryFields &payload)
{
    upsertOwnedRecord(transaction, u"category_time_entries"_s, u"category_id"_s, u"categories"_s, "category_sync_id",
                      payload.syncId, payload.categorySyncId, payload.record);
}

void upsertPlatformTimeEntry(SqlConnection &transaction, const CanonicalPlatformTimeEntryFields &payload)
{
    upsertOwnedRecord(transaction, u"platform_time_entries"_s, u"platform_id"_s, u"creator_platforms"_s,
                      "platform_sync_id", payload.syncId, payload.platformSyncId, payload.record);
}

void upsertCreatorTimeEntry(SqlConnection &transaction, const CanonicalCreatorTimeEntryFields &payload)
{
    const QString &syncId = payload.syncId;
    const QString table = u"creator_time_entries"_s;
    // Every type other than "idea" is looked up as an idea task.
    const bool ideaTarget = payload.targetType == u"idea"_s;
    const SqlValue idea = relation(transaction, u"creator_content_ideas"_s, syncId, std::optional(payload.ideaSyncId),
                                   "idea_sync_id");
    const SqlValue target = relation(transaction, ideaTarget ? u"creator_content_ideas"_s : u"creator_idea_tasks"_s,
                                     syncId, std::optional(payload.targetSyncId), "target_sync_id");
    // Both ids come from the same table here, so a plain comparison shows whether the record
    // targets its own idea.
    if (ideaTarget && target != idea)
        throw SyncApplyException(syncId + u" fikir hedefi kendi içerik fikriyle eşleşmiyor."_s);
    // A task target has to belong to the idea the record names; the query runs on the local ids
    // resolved above.
    if (!ideaTarget
        && transaction.query(u"SELECT 1 FROM creator_idea_tasks WHERE id = ? AND idea_id = ? LIMIT 1"_s,
                             {target, idea})
               .empty())
        throw SyncApplyException(syncId + u" çalışma bloğu farklı bir içerik fikrine ait."_s);
    const SqlValue category = relation(transaction, u"categories"_s, syncId, payload.categorySyncId, "category_sync_id");
    SqlRow columns{{u"target_type"_s, payload.targetType}, {u"target_id"_s, target}, {u"idea_id"_s, idea}};
    appendSpan(columns, payload.record);
    columns.set(u"category_id"_s, category);
    columns.set(u"platform_attributions"_s, attributionsJson(transaction, syncId, payload.platformAttributions));
    columns.set(u"idea_title_snapshot"_s, payload.ideaTitleSnapshot);
    columns.set(u"target_title_snapshot"_s, payload.targetTitleSnapshot);
    appendRecordTail(columns, payload.record);

    const std::optional<SqlRow> stored = insertOrDiffering(transaction, syncId, table, columns);
    if (!stored)
        return;
    // The move goes one way, from a task to the idea that both records share. A stored idea target
    // with an incoming task target is not a retarget and is refused below.
    const bool retarget = stored->value(u"target_type"_s) == SqlValue(u"task"_s) && ideaTarget
        && stored->value(u"idea_id"_s) == idea && target == idea;
    const SqlRow toIdea{{u"target_type"_s, u"idea"_s}, {u"target_id"_s, idea}};
    // Only the target moved, so the stored timestamps, equal as instants, stay untouched. A stored
    // ("task", 12) under idea 5 becomes ("idea", 5). The title snapshots are not skipped and must
    // still match.
    if (retarget && sameExcept(*stored, columns, {u"target_type"_s, u"target_id"_s})) {
        updateBySyncId(transaction, table, syncId, toIdea);
        return;
    }
    const bool sameTarget = stored->value(u"target_type"_s) == columns.value(u"target_type"_s)
        && stored->value(u"target_id"_s) == target;
    // The target columns are skipped in the comparison because the last condition judges them:
    // unchanged or a permitted move.
    if (!sameExcept(*stored, columns, {u"target_type"_s, u"target_id"_s, kStartedAt, kEndedAt})
        || !spanConverges(*stored, columns) || !(sameTarget || retarget))
        throw detail::SyncChangeRefusedException(refusal(table, syncId));
    // One statement writes the span and, for a move, the target too, so the row cannot keep half
    // of the change.
    SqlRow update = span(columns);
    if (retarget)
        for (const auto &[column, value] : toIdea.entries())
            update.set(column, value);
    updateBySyncId(transaction, table, syncId, update);
}

} // namespace orvel::immutable_time_rows
