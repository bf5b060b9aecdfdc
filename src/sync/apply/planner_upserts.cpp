/*
 * Writes the canonical payloads of remote planner changes into the local tables. Payloads name
 * rows by sync id, so where a table stores local row ids the functions first resolve the row and
 * its relations through sync_rows, then check the payload, and write last. Rules that the payload
 * breaks are reported as exceptions, thrown before the function's own first write. The caller
 * supplies the transaction, and nothing here commits or rolls back, so undoing a partly applied
 * change is up to the caller.
 */
#include "sync/apply/planner_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "domain/models/smart_filter.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/services/task_tag_identity.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel::planner_upserts {
namespace {

// An empty instant becomes SQL NULL, so a task that is no longer completed loses its old
// completed_at.
SqlValue optionalUtcText(const std::optional<Instant> &instant)
{
    return instant ? SqlValue(sync_rows::utcText(*instant)) : SqlValue();
}

// A missing key and a JSON null both become SQL NULL; the two cannot be told apart afterwards.
SqlValue wireText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? SqlValue() : SqlValue(jsonText(it->get<std::string>()));
}

// Whether `parentId` is the row `id` or one of its descendants in `table`.
bool wouldCycle(SqlConnection &transaction, const QString &table, qint64 id, qint64 parentId)
{
    // Walks down from `id` through parent_id and looks for `parentId` among the rows reached. With
    // 2 under 1 and 3 under 2, moving 1 under 3 collects 1, 2, 3 and finds 3, a cycle; moving 3
    // under 1 collects only 3 and is fine. The start row is included, so a row as its own parent
    // is caught too. UNION drops repeated ids, which ends the recursion even if the table already
    // holds a loop. `table` is spliced into the SQL, so pass only fixed names.
    return !transaction
                .query(u"WITH RECURSIVE subtree(id) AS (SELECT ? UNION SELECT t.id FROM "_s + table
                           + u" t JOIN subtree s ON t.parent_id = s.id) SELECT 1 FROM subtree WHERE id = ? LIMIT 1"_s,
                       {id, parentId})
                .empty();
}

} // namespace

void upsertCategory(SqlConnection &transaction, const CanonicalCategoryFields &payload)
{
    const std::optional<qint64> id = sync_rows::entityId(transaction, u"categories"_s, payload.syncId);
    const SqlValue parent = sync_rows::relationOfKey(transaction, u"categories"_s, payload.syncId, payload.parentSyncId, "parent_sync_id");
    // Only an existing row can close a cycle: one without a local id has no children pointing to
    // it yet.
    if (id && !parent.isNull() && wouldCycle(transaction, u"categories"_s, *id, parent.toInteger()))
        throw SyncApplyException(u"Kategori döngüsü reddedildi: "_s + payload.syncId + u'.');
    sync_rows::writeById(transaction, u"categories"_s, id, payload.syncId,
                         {{u"name"_s, payload.name},
                          {u"parent_id"_s, parent},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"sort_order"_s, payload.sortOrder},
                          {u"priority"_s, payload.priority},
                          {u"is_deleted"_s, payload.isDeleted}});
}

// Resolves the relations and runs the checks before the focus update and the row write, so a
// rejected task does not take the focus away from another one. `map` is the raw payload, needed
// for the two status texts.
void upsertTask(SqlConnection &transaction, const CanonicalTaskFields &payload, const Json &map)
{
    const QString &syncId = payload.syncId;
    const std::optional<qint64> id = sync_rows::entityId(transaction, u"tasks"_s, syncId);
    const SqlValue parent = sync_rows::relationOfKey(transaction, u"tasks"_s, syncId, payload.parentSyncId, "parent_sync_id");
    const SqlValue category = sync_rows::relationOfKey(transaction, u"categories"_s, syncId, payload.categorySyncId, "category_sync_id");
    const SqlValue platform =
        sync_rows::relationOfKey(transaction, u"creator_platforms"_s, syncId, payload.platformSyncId, "platform_sync_id");
    const SqlValue routine = sync_rows::relationOfKey(transaction, u"routines"_s, syncId, payload.routineSyncId, "routine_sync_id");
    const SqlValue series = sync_rows::relationOfKey(transaction, u"task_recurrence_series"_s, syncId, payload.recurrenceSeriesSyncId,
                                     "recurrence_series_sync_id");
    // A task belongs to a category or to a platform, or to neither, but not to both.
    if (!category.isNull() && !platform.isNull())
        throw SyncApplyException(syncId + u" aynı anda kategori ve Creator platformu içeriyor."_s);
    // The rule runs one way: a date needs a resolved routine, while a routine without a date
    // passes.
    if (payload.routineDate && routine.isNull())
        throw SyncApplyException(syncId + u" rutin tarihi, rutin kimliği olmadan kullanılamaz."_s);
    // An occurrence's sync id is derived from its series and date, so the same occurrence has the
    // same id wherever it is created. The id is computed again here, and a task that carries
    // another one is rejected. Tasks without a series skip this check.
    if (payload.recurrenceSeriesSyncId) {
        QString expected;
        try {
            if (!payload.recurrenceOccurrenceDate)
                throw ArgumentError(u"recurrence_occurrence_date gerekli."_s);
            expected = RecurrenceSchedule::occurrenceTaskSyncId(*payload.recurrenceSeriesSyncId,
                                                                parseDateKey(*payload.recurrenceOccurrenceDate));
        } catch (const OrvelError &error) {
            // Errors from parsing the date or deriving the id are rethrown with the task's sync
            // id, so the message names the change that failed.
            throw SyncApplyException(syncId + u" recurrence occurrence kimliği geçersiz: "_s + describeError(error));
        }
        if (expected != syncId)
            throw SyncApplyException(syncId + u" deterministik occurrence task kimliğiyle eşleşmiyor: "_s + expected
                                     + u'.');
    }
    if (id && !parent.isNull() && wouldCycle(transaction, u"tasks"_s, *id, parent.toInteger()))
        throw SyncApplyException(u"Görev döngüsü reddedildi: "_s + syncId + u'.');
    // Clears the flag elsewhere before this task takes it, so two rows do not hold it at once. IS
    // NOT matters for a new task: its id is bound as NULL, and "id IS NOT NULL" matches every row,
    // where "id <> NULL" would match none. For an existing task 7, all focused rows but 7 are
    // cleared.
    if (payload.isCurrentFocus)
        transaction.execute(u"UPDATE tasks SET is_current_focus = 0 WHERE is_current_focus = 1 AND id IS NOT ?"_s,
                            {id ? SqlValue(*id) : SqlValue()});
    // Both status columns take the text from the raw payload, while the other columns use the
    // parsed fields.
    SqlRow columns{{u"title"_s, payload.title},
                   {u"description"_s, payload.description},
                   {u"status"_s, wireText(map, "status")},
                   {u"priority"_s, payload.priority},
                   {u"estimated_minutes"_s, payload.estimatedMinutes},
                   {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                   {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)},
                   {u"completed_at"_s, optionalUtcText(payload.completedAt)},
                   {u"planned_date"_s, payload.plannedDate},
                   {u"is_meaningful"_s, payload.isMeaningful},
                   {u"is_current_focus"_s, payload.isCurrentFocus},
                   {u"is_prioritized"_s, payload.isPrioritized},
                   {u"sort_order"_s, payload.sortOrder},
                   {u"parent_id"_s, parent},
                   {u"category_id"_s, category},
                   {u"platform_id"_s, platform},
                   {u"routine_id"_s, routine},
                   {u"routine_date"_s, payload.routineDate},
                   {u"status_before_archive"_s, wireText(map, "status_before_archive")}};
    // A payload of an older device says nothing about due dates and series; keep ours then.
    if (payload.hasOptionalKeys) {
        // When the keys are present, the columns are set even to NULL, so a remote change can
        // detach a task from its series. When they are absent, the columns are left out of the row
        // altogether.
        columns.set(u"due_date"_s, payload.dueDate);
        columns.set(u"recurrence_series_id"_s, series);
        columns.set(u"recurrence_occurrence_date"_s, payload.recurrenceOccurrenceDate);
    }
    sync_rows::writeById(transaction, u"tasks"_s, id, syncId, columns);
}

void upsertTag(SqlConnection &transaction, const CanonicalTagFields &payload)
{
    QString normalized;
    try {
        // Computes the normalized name again from the name, so that the comparison below does not
        // rely on the sender's rules. Only ArgumentError is translated; other exceptions pass
        // through unchanged.
        normalized = TaskTagIdentity::normalizeName(payload.name);
    } catch (const ArgumentError &error) {
        throw SyncApplyException(u"tags/"_s + payload.syncId + u" adı geçersiz: "_s + describeError(error));
    }
    // A mismatch is rejected and not silently corrected, so the stored pair of names agrees with
    // the local normalisation.
    if (payload.normalizedName != normalized)
        throw SyncApplyException(u"tags/"_s + payload.syncId
                                 + u".normalized_name adın kanonik karşılığıyla eşleşmiyor."_s);
    sync_rows::upsertBySyncId(transaction, u"tags"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"normalized_name"_s, payload.normalizedName},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertTaskTagLink(SqlConnection &transaction, const CanonicalTaskTagLinkFields &payload)
{
    const QString label = u"task_tag_links/"_s + payload.syncId;
    // The link's id is a function of its task and tag, so a payload whose id does not fit its two
    // ends is rejected before the database is read.
    const QString expected = TaskTagIdentity::relationSyncId(payload.taskSyncId, payload.tagSyncId);
    if (expected != payload.syncId)
        throw SyncApplyException(label + u" deterministik ilişki kimliğiyle eşleşmiyor: "_s + expected + u'.');
    const SqlValue task = sync_rows::relationOfKey(transaction, u"tasks"_s, payload.syncId, payload.taskSyncId, "task_sync_id");
    const SqlValue tag = sync_rows::relationOfKey(transaction, u"tags"_s, payload.syncId, payload.tagSyncId, "tag_sync_id");
    const std::vector<SqlRow> links = transaction.query(
        u"SELECT id, task_id, tag_id FROM task_tag_links WHERE sync_id = ? LIMIT 1"_s, {payload.syncId});
    // The stored ends are compared as local row ids. If the link is stored with task 4 and tag 9
    // but the payload resolves to task 4 and tag 8, the change is refused and the row stays as it
    // is. This throws SyncChangeRefusedException, not the SyncApplyException used above, so
    // callers can tell the two apart.
    if (!links.empty() && (links.front().value(u"task_id"_s) != task || links.front().value(u"tag_id"_s) != tag))
        throw detail::SyncChangeRefusedException(label + u" farklı endpointlerle çakışıyor."_s);
    // The query above already gave the row id, so it is reused here; nullopt stands for a link not
    // stored yet.
    sync_rows::writeById(transaction, u"task_tag_links"_s,
                         links.empty() ? std::nullopt : std::optional(links.front().integer(u"id"_s)), payload.syncId,
                         {{u"task_id"_s, task},
                          {u"tag_id"_s, tag},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertTaskSavedFilter(SqlConnection &transaction, const CanonicalTaskSavedFilterFields &payload)
{
    QString criteria;
    try {
        // Parsing checks the criteria, and the text stored is the parsed filter written out again
        // in canonical form, not the JSON as received.
        criteria = SmartFilter::fromJson(payload.criteria).canonicalJson();
    } catch (const OrvelError &error) {
        throw SyncApplyException(u"task_saved_filters/"_s + payload.syncId + u".criteria geçersiz: "_s
                                 + describeError(error));
    }
    sync_rows::upsertBySyncId(transaction, u"task_saved_filters"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"criteria_json"_s, criteria},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertTaskSavedSearch(SqlConnection &transaction, const CanonicalTaskSavedSearchFields &payload)
{
    // The returned value is dropped because this table keeps the filter's sync id itself, not a
    // local row id. The lookup still runs before the write, so an exception from it leaves the
    // saved search untouched.
    sync_rows::relationOfKey(transaction, u"task_saved_filters"_s, payload.syncId, payload.filterSyncId, "filter_sync_id");
    sync_rows::upsertBySyncId(transaction, u"task_saved_searches"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"query"_s, payload.query},
                               {u"filter_sync_id"_s, payload.filterSyncId},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

} // namespace orvel::planner_upserts
