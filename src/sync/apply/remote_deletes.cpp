/*
 * Carries out deletes that arrive through sync, or puts them aside when local data still stands in
 * the way. applyDelete picks the steps for the entity type, and its guards throw one exception
 * kind for a running timer and another for rows that still depend on the target.
 * applyDeleteOrDefer runs it inside a savepoint, so a blocked delete can be undone completely and
 * saved as a setting instead. trialDeleteBlock uses the same path only to learn what would block,
 * and then rolls back. Links that go with a parent must be settled while their rows can still be
 * read, hence before the parent is deleted.
 */
#include "sync/apply/remote_deletes.h"

#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"
#include "data/repositories/sqlite_note_links_sync.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "data/settings/app_settings.h"
#include "sync/apply/local_conflict_rules.h"
#include "sync/apply/sync_apply_context.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/apply/sync_setting_keys.h"
#include "sync/failures/sync_store_exceptions.h"
#include "sync/sync_entity_registry.h"

using namespace Qt::StringLiterals;

namespace orvel::remote_deletes {
namespace {

// LIMIT 1 is appended to the text, so the statement passed in must not end with a limit of its
// own. On a UNION ALL the limit covers the combined result, not just the last part.
bool exists(SqlConnection &transaction, const QString &sql, const std::vector<SqlValue> &values)
{
    return !transaction.query(sql + u" LIMIT 1"_s, values).empty();
}

bool timerMatches(SqlConnection &transaction, const QString &condition, const std::vector<SqlValue> &values)
{
    return exists(transaction, u"SELECT 1 FROM active_timer WHERE "_s + condition, values);
}

// A table name cannot be bound as a parameter and is joined into the SQL, so it must be a name the
// code has already matched against its own lists. A sync id without a row deletes nothing and
// raises no error.
void deleteBySyncId(SqlConnection &transaction, const QString &table, const QString &syncId)
{
    transaction.execute(u"DELETE FROM "_s + table + u" WHERE sync_id = ?"_s, {syncId});
}

// The links that leave with a deleted parent are decided as final deletes, so their queued
// local changes go and the conflict is recorded.
void prepareCascadedLinkDeletes(SyncApplyContext &context, const SyncChange &parent, const QString &linkType,
                                const QStringList &linkSyncIds)
{
    for (const QString &syncId : linkSyncIds) {
        // Starting from a copy of the parent change keeps its event id, time and source, so the
        // link is decided as if its own delete had arrived in that same event. Only the identity
        // is replaced and the payload emptied.
        SyncChange link = parent;
        link.entityType = linkType;
        link.syncId = syncId;
        link.entityKey = syncId;
        link.payload = nullptr;
        prepareLocalConflict(context, link, {.forceFinalDelete = true});
    }
}

// Collects the ids into a list before the caller acts on them. The statement must return a column
// named sync_id.
QStringList syncIds(SqlConnection &transaction, const QString &sql, const std::vector<SqlValue> &values)
{
    QStringList ids;
    for (const SqlRow &row : transaction.query(sql, values))
        ids << row.text(u"sync_id"_s);
    return ids;
}

// The mapped columns hold the parent's sync id, so the change's id is compared directly without
// finding a local row. Types outside the map have no note links to settle and return at once.
void prepareCascadedNoteLinkDeletes(SyncApplyContext &context, const SyncChange &change)
{
    static const QHash<QString, QString> columns = {{u"note_documents"_s, u"note_id"_s},
                                                    {u"categories"_s, u"category_sync_id"_s},
                                                    {u"creator_content_ideas"_s, u"idea_sync_id"_s}};
    const auto column = columns.constFind(change.entityType);
    if (column == columns.constEnd())
        return;
    prepareCascadedLinkDeletes(
        context, change, u"note_links"_s,
        syncIds(context.transaction, u"SELECT sync_id FROM note_links WHERE "_s + *column + u" = ?"_s, {change.syncId}));
}

// These link tables store the parent's local id, so each query joins the parent table to get there
// from the sync id. For creator_devices the first one reads creator_collaboration_devices as l and
// matches p.id with l.device_id. If the parent is not stored, the join is empty and nothing is
// prepared.
void prepareCascadedCollaborationLinkDeletes(SyncApplyContext &context, const SyncChange &change)
{
    struct Links {
        QStringList tables;
        QString column;
    };
    static const QHash<QString, Links> links = {
        {u"creator_collaborations"_s,
         {{u"creator_collaboration_ideas"_s, u"creator_collaboration_devices"_s, u"creator_custom_field_values"_s},
          u"collaboration_id"_s}},
        {u"creator_content_ideas"_s,
         {{u"creator_collaboration_ideas"_s, u"creator_custom_field_values"_s}, u"idea_id"_s}},
        {u"creator_devices"_s, {{u"creator_collaboration_devices"_s, u"creator_custom_field_values"_s}, u"device_id"_s}},
    };
    const auto found = links.constFind(change.entityType);
    if (found == links.constEnd())
        return;
    for (const QString &table : found->tables)
        prepareCascadedLinkDeletes(context, change, table,
                                   syncIds(context.transaction,
                                           u"SELECT l.sync_id FROM "_s + table + u" l JOIN "_s + change.entityType
                                               + u" p ON p.id = l."_s + found->column + u" WHERE p.sync_id = ?"_s,
                                           {change.syncId}));
}

// The timer stores a type and a local id, so the target's table is joined to compare sync ids; an
// id that is not stored here matches nothing and passes. An unknown kind throws a plain
// SyncApplyException, which does not lead to a deferral.
void assertTimerNotTargeting(SqlConnection &transaction, const QString &kind, const QString &syncId)
{
    static const QHash<QString, QString> tables = {
        {u"task"_s, u"tasks"_s}, {u"category"_s, u"categories"_s}, {u"routine"_s, u"routines"_s}};
    const auto table = tables.constFind(kind);
    if (table == tables.constEnd())
        throw SyncApplyException(u"Desteklenmeyen kronometre hedefi: "_s + kind + u'.');
    if (exists(transaction,
               u"SELECT 1 FROM active_timer t JOIN "_s + *table
                   + u" e ON e.id = t.target_id WHERE t.target_type = ? AND e.sync_id = ?"_s,
               {kind, syncId}))
        throw detail::ActiveTimerDeleteBlockedException(kind + u'/' + syncId + u" aktif kronometre çalışırken silinemez."_s);
}

// Throws when at least one row of the dependant table still points at the parent. A parent that is
// not stored returns early, since there is no local id to search for.
void assertNoLiveLocalDependants(SqlConnection &transaction, const QString &parentTable, const QString &syncId,
                                 const QString &dependantTable, const QString &column, bool referencesSyncId)
{
    const std::optional<qint64> parent = sync_rows::entityId(transaction, parentTable, syncId);
    if (!parent)
        return;
    // The key follows what the column holds. For a tag with local id 12, tag_id is compared with
    // 12, while a saved filter is searched by its sync id in filter_sync_id.
    const SqlValue key = referencesSyncId ? SqlValue(syncId) : SqlValue(*parent);
    if (exists(transaction, u"SELECT 1 FROM "_s + dependantTable + u" WHERE "_s + column + u" = ?"_s, {key}))
        throw detail::DeferredDeleteBlockedException(parentTable + u'/' + syncId + u" bağlı "_s + dependantTable
                                                     + u" kayıtları silinmeden silinemez."_s);
}

void assertCreatorIdeaCanBeDeleted(SqlConnection &transaction, const QString &syncId)
{
    const std::optional<qint64> idea = sync_rows::entityId(transaction, u"creator_content_ideas"_s, syncId);
    if (!idea)
        return;
    const QString label = u"creator_content_ideas/"_s + syncId;
    // The timer is tested before the dependent rows because the two exceptions are treated
    // differently later: an idea with work blocks and a timer running on one of them must be
    // reported as a timer block, which is deferred even when dependants are not.
    if (timerMatches(transaction,
                     u"(target_type = 'creator_idea' AND target_id = ?) OR (target_type = 'creator_task' AND "
                     u"target_id IN (SELECT id FROM creator_idea_tasks WHERE idea_id = ?))"_s,
                     {*idea, *idea}))
        throw detail::ActiveTimerDeleteBlockedException(
            label + u" veya bağlı çalışma bloğu aktif kronometre çalışırken silinemez."_s);
    if (exists(transaction, u"SELECT 1 FROM creator_idea_tasks WHERE idea_id = ?"_s, {*idea}))
        throw detail::DeferredDeleteBlockedException(label + u" bağlı çalışma blokları silinmeden silinemez."_s);
    if (exists(transaction, u"SELECT 1 FROM creator_time_entries WHERE idea_id = ?"_s, {*idea}))
        throw detail::DeferredDeleteBlockedException(label + u" bağlı kronometre geçmişi silinmeden silinemez."_s);
}

// The guards and the delete share one local id, and a block that is not stored returns without an
// error. Child blocks are tested first, so a block with both children and a running timer is
// reported as having dependants.
void deleteCreatorIdeaTask(SqlConnection &transaction, const QString &syncId)
{
    const std::optional<qint64> block = sync_rows::entityId(transaction, u"creator_idea_tasks"_s, syncId);
    if (!block)
        return;
    const QString label = u"creator_idea_tasks/"_s + syncId;
    if (exists(transaction, u"SELECT 1 FROM creator_idea_tasks WHERE parent_id = ?"_s, {*block}))
        throw detail::DeferredDeleteBlockedException(label + u" alt blokları silinmeden silinemez."_s);
    if (timerMatches(transaction, u"target_type = 'creator_task' AND target_id = ?"_s, {*block}))
        throw detail::ActiveTimerDeleteBlockedException(label + u" kronometresi çalışırken silinemez."_s);
    // The same block goes by two type names: active_timer calls it 'creator_task', and
    // creator_time_entries calls it 'task'. Mixing them up would make a guard match nothing.
    if (exists(transaction, u"SELECT 1 FROM creator_time_entries WHERE target_type = 'task' AND target_id = ?"_s,
               {*block}))
        throw detail::DeferredDeleteBlockedException(
            label + u" bağlı kronometre geçmişi başka bir hedefe taşınmadan silinemez."_s);
    transaction.execute(u"DELETE FROM creator_idea_tasks WHERE id = ?"_s, {*block});
}

void deleteRecurrenceSeries(SqlConnection &transaction, const QString &syncId)
{
    const std::optional<qint64> series = sync_rows::entityId(transaction, u"task_recurrence_series"_s, syncId);
    if (!series)
        return;
    const QString label = u"task_recurrence_series/"_s + syncId;
    // The timer points at a task and not at the series, so the search goes through the tasks
    // generated from it.
    if (timerMatches(transaction,
                     u"target_type = 'task' AND target_id IN (SELECT id FROM tasks WHERE recurrence_series_id = ?)"_s,
                     {*series}))
        throw detail::ActiveTimerDeleteBlockedException(label + u" açık occurrence kronometresi çalışırken silinemez."_s);
    const std::pair<QString, QString> references[] = {{u"tasks"_s, u"recurrence_series_id"_s},
                                                      {u"task_recurrence_overrides"_s, u"series_id"_s},
                                                      {u"task_recurrence_completion_tokens"_s, u"series_id"_s}};
    // Tasks, overrides and completion tokens must all be gone first. The loop stops at the first
    // table that still has a row, and the message names that table.
    for (const auto &[table, column] : references)
        if (exists(transaction, u"SELECT 1 FROM "_s + table + u" WHERE "_s + column + u" = ?"_s, {*series}))
            throw detail::DeferredDeleteBlockedException(label + u" bağlı "_s + table
                                                         + u" kayıtları silinmeden silinemez."_s);
    transaction.execute(u"DELETE FROM task_recurrence_series WHERE id = ?"_s, {*series});
}

void deleteCategory(SqlConnection &transaction, const QString &syncId)
{
    assertTimerNotTargeting(transaction, u"category"_s, syncId);
    // The category row is kept, so its links do not go with it and have to be removed by a
    // statement of their own.
    transaction.execute(u"DELETE FROM note_links WHERE category_sync_id = ?"_s, {syncId});
    // The tombstone stays, so time records and notes that name the category keep resolving.
    transaction.execute(u"UPDATE categories SET is_deleted = 1 WHERE sync_id = ?"_s, {syncId});
}

// A routine takes its tasks with it, unlike a recurrence series, which waits for them to leave.
// Creator goals that point at the routine still block the delete.
void deleteRoutine(SqlConnection &transaction, const QString &syncId)
{
    assertTimerNotTargeting(transaction, u"routine"_s, syncId);
    if (exists(transaction,
               u"SELECT 1 FROM creator_platform_goals WHERE routine_id IN (SELECT id FROM routines WHERE sync_id = ?)"_s,
               {syncId}))
        throw detail::DeferredDeleteBlockedException(u"routines/"_s + syncId
                                                     + u" bağlı Creator hedefleri silinmeden silinemez."_s);
    const std::optional<qint64> routine = sync_rows::entityId(transaction, u"routines"_s, syncId);
    if (!routine)
        return;
    // The tasks are about to be removed together with the routine, so a timer on one of them has
    // to block here; otherwise it would be left pointing at a row that is gone.
    if (timerMatches(transaction,
                     u"target_type = 'task' AND target_id IN (SELECT id FROM tasks WHERE routine_id = ?)"_s,
                     {*routine}))
        throw detail::ActiveTimerDeleteBlockedException(u"routines/"_s + syncId
                                                        + u" bağlı görev kronometresi çalışırken silinemez."_s);
    // Tasks go before the routine they refer to, so no task names a missing routine in between.
    transaction.execute(u"DELETE FROM tasks WHERE routine_id = ?"_s, {*routine});
    transaction.execute(u"DELETE FROM routines WHERE id = ?"_s, {*routine});
}

void deleteTask(SqlConnection &transaction, const QString &syncId)
{
    assertTimerNotTargeting(transaction, u"task"_s, syncId);
    const std::optional<qint64> task = sync_rows::entityId(transaction, u"tasks"_s, syncId);
    if (!task)
        return;
    // Tag links are synced rows with deletes of their own, so the task waits for them instead of
    // removing them itself.
    if (exists(transaction, u"SELECT 1 FROM task_tag_links WHERE task_id = ?"_s, {*task}))
        throw detail::DeferredDeleteBlockedException(u"tasks/"_s + syncId
                                                     + u" etiket ilişkileri silinmeden silinemez."_s);
    // Subtasks are detached before the parent goes, so they stay as tasks without a parent.
    transaction.execute(u"UPDATE tasks SET parent_id = NULL WHERE parent_id = ?"_s, {*task});
    transaction.execute(u"DELETE FROM tasks WHERE id = ?"_s, {*task});
}

void deleteRoutineCompletionToken(SqlConnection &transaction, const QString &syncId)
{
    // The routine and the day are read before the delete, because the token row is where they come
    // from and the total below is rebuilt for exactly that pair.
    const std::vector<SqlRow> tokens = transaction.query(
        u"SELECT routine_id, date FROM routine_completion_tokens WHERE sync_id = ? LIMIT 1"_s, {syncId});
    if (tokens.empty())
        return;
    deleteBySyncId(transaction, u"routine_completion_tokens"_s, syncId);
    rebuildRoutineCompletionAggregate(transaction, tokens.front().integer(u"routine_id"_s),
                                      tokens.front().text(u"date"_s));
}

// Types whose delete is a single statement by sync id. A type added here gets no dependant check
// unless assertPlainDeleteAllowed has a case for it; platforms, platform goals and content ideas
// are the ones that do.
const QStringList &plainDeleteTypes()
{
    static const QStringList types = {
        u"creator_workspace_documents"_s, u"time_entries"_s, u"routine_time_entries"_s, u"category_time_entries"_s,
        u"platform_time_entries"_s, u"budget_entries"_s, u"budget_categories"_s, u"budget_subscriptions"_s,
        u"creator_platforms"_s, u"creator_platform_goals"_s, u"creator_platform_goal_progress_events"_s,
        u"creator_device_categories"_s, u"creator_collaborations"_s, u"creator_workflow_packages"_s,
        u"creator_workflow_applications"_s, u"creator_custom_field_values"_s, u"creator_devices"_s,
        u"creator_content_ideas"_s, u"creator_idea_tasks"_s, u"creator_time_entries"_s, u"creator_platform_devices"_s,
        u"creator_platform_ideas"_s, u"creator_device_ideas"_s, u"creator_collaboration_ideas"_s,
        u"creator_collaboration_devices"_s, u"focus_weekly_goals"_s, u"task_tag_links"_s,
        u"task_recurrence_overrides"_s, u"task_recurrence_completion_tokens"_s, u"task_saved_searches"_s};
    return types;
}

// The guards of a plain delete before its row leaves.
void assertPlainDeleteAllowed(SqlConnection &transaction, const SyncChange &change)
{
    const QString &type = change.entityType;
    const QString &syncId = change.syncId;
    // Two selects joined by UNION ALL ask in one query for goals or recorded time, which is why
    // the sync id is bound twice.
    if (type == u"creator_platforms"_s
        && exists(transaction,
                  u"SELECT 1 FROM creator_platform_goals g JOIN creator_platforms p ON p.id = g.platform_id "
                  u"WHERE p.sync_id = ? UNION ALL SELECT 1 FROM platform_time_entries e JOIN creator_platforms p "
                  u"ON p.id = e.platform_id WHERE p.sync_id = ?"_s,
                  {syncId, syncId}))
        throw detail::DeferredDeleteBlockedException(u"creator_platforms/"_s + syncId
                                                     + u" bağlı hedefleri ve süre geçmişi silinmeden silinemez."_s);
    if (type == u"creator_platform_goals"_s
        && exists(transaction,
                  u"SELECT 1 FROM creator_platform_goal_progress_events e JOIN creator_platform_goals g "
                  u"ON g.id = e.goal_id WHERE g.sync_id = ?"_s,
                  {syncId}))
        throw detail::DeferredDeleteBlockedException(u"creator_platform_goals/"_s + syncId
                                                     + u" ilerleme olayları silinmeden silinemez."_s);
    if (type == u"creator_content_ideas"_s)
        assertCreatorIdeaCanBeDeleted(transaction, syncId);
}

// Describes, for one parent type, the single table whose rows must be gone before the parent can
// be deleted.
struct DependantGuard {
    QString dependantTable;
    QString column;
    // True when the column holds the parent's sync id, false when it holds the local row id. A
    // wrong value compares different kinds of id, and the guard would miss real dependants.
    bool referencesSyncId;
};

const QHash<QString, DependantGuard> &dependantGuards()
{
    static const QHash<QString, DependantGuard> guards = {
        {u"tags"_s, {u"task_tag_links"_s, u"tag_id"_s, false}},
        {u"task_saved_filters"_s, {u"task_saved_searches"_s, u"filter_sync_id"_s, true}},
        {u"creator_custom_field_definitions"_s, {u"creator_custom_field_values"_s, u"field_sync_id"_s, true}},
        {u"creator_production_stages"_s, {u"creator_content_ideas"_s, u"production_stage_sync_id"_s, true}},
        {u"creator_collaboration_statuses"_s, {u"creator_collaborations"_s, u"status_sync_id"_s, true}},
    };
    return guards;
}

} // namespace

// Tells whether the delete still has something to do, so that a repeated one can end as a no-op. A
// type without a registry entry or dependency rank counts as a change, which leaves the verdict to
// applyDelete; the registry check also comes before the type is used as a table name.
bool deleteTargetWouldChange(SqlConnection &transaction, const SyncChange &change)
{
    const auto &registry = SyncPersistentTableRegistry::byTableName();
    const auto descriptor = registry.constFind(change.entityType);
    if (descriptor == registry.constEnd() || !descriptor->dependencyRank)
        return true;
    const bool category = change.entityType == u"categories"_s;
    // For other types only the presence of a row matters, so a constant is selected; a category
    // needs its flag, because its row outlives the delete.
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT "_s + (category ? u"is_deleted"_s : u"1 AS present"_s) + u" FROM "_s + change.entityType
            + u" WHERE sync_id = ? LIMIT 1"_s,
        {change.syncId});
    if (rows.empty())
        return false;
    // A category already marked deleted counts as changed only while note links still name it,
    // since deleteCategory would remove those.
    if (category && rows.front().value(u"is_deleted"_s) == SqlValue(1))
        return exists(transaction, u"SELECT 1 FROM note_links WHERE category_sync_id = ?"_s, {change.syncId});
    return true;
}

// Both columns hold the folder's sync id, so no local id is needed. Subfolders and documents each
// count as children.
bool noteFolderHasChildren(SqlConnection &transaction, const QString &folderSyncId)
{
    return exists(transaction, u"SELECT 1 FROM note_folders WHERE parent_id = ?"_s, {folderSyncId})
        || exists(transaction, u"SELECT 1 FROM note_documents WHERE folder_id = ?"_s, {folderSyncId});
}

// Recomputes the stored total of one routine and day from the tokens that remain, instead of
// subtracting one, so running it twice gives the same result. With three tokens and one just
// deleted, the count becomes 2 and the time the latest of those two.
void rebuildRoutineCompletionAggregate(SqlConnection &transaction, qint64 routineId, const QString &day)
{
    // An aggregate without GROUP BY returns exactly one row, so front() is valid even when no
    // token matches; the count is then 0 and the latest time null.
    const SqlRow totals = transaction
                              .query(u"SELECT COUNT(*) AS n, MAX(completed_at) AS latest FROM routine_completion_tokens "
                                     u"WHERE routine_id = ? AND date = ?"_s,
                                     {routineId, day})
                              .front();
    if (totals.integer(u"n"_s) == 0) {
        transaction.execute(u"DELETE FROM routine_completions WHERE routine_id = ? AND date = ?"_s, {routineId, day});
        return;
    }
    transaction.execute(
        u"UPDATE routine_completions SET completed_at = ?, completion_count = ? WHERE routine_id = ? AND date = ?"_s,
        {totals.value(u"latest"_s), totals.value(u"n"_s), routineId, day});
    // The insert is needed only when the update found no row. The change count belongs to the last
    // statement, so nothing may run between the two.
    if (transaction.changes() == 0)
        transaction.insert(u"routine_completions"_s, {{u"routine_id"_s, routineId},
                                                      {u"date"_s, day},
                                                      {u"completed_at"_s, totals.value(u"latest"_s)},
                                                      {u"completion_count"_s, totals.value(u"n"_s)}});
}

// A guard may throw after link conflicts have already been decided, so callers need a savepoint
// around this call to undo the partial work. Both callers below provide one.
void applyDelete(SyncApplyContext &context, const SyncChange &change)
{
    SqlConnection &transaction = context.transaction;
    const QString &type = change.entityType;
    if (type == u"note_links"_s) {
        SqliteNoteLinksSyncAdapter::deleteLink(transaction, change.syncId);
        return;
    }
    // This must run while the links still exist, and it runs ahead of the type's own guards.
    prepareCascadedNoteLinkDeletes(context, change);
    if (type == u"note_documents"_s) {
        SqliteNotesSyncAdapter::deleteDocument(transaction, change.syncId);
    } else if (type == u"note_folders"_s) {
        if (noteFolderHasChildren(transaction, change.syncId))
            throw detail::DeferredDeleteBlockedException(u"Not klasörünün bağlı kayıtları var."_s);
        deleteBySyncId(transaction, type, change.syncId);
    } else if (type == u"routine_completion_tokens"_s) {
        deleteRoutineCompletionToken(transaction, change.syncId);
    } else if (type == u"creator_idea_tasks"_s) {
        // The plain list also contains this type, so this branch has to stay above that one, or
        // the checks for child blocks, timers and recorded time would be skipped.
        deleteCreatorIdeaTask(transaction, change.syncId);
    } else if (plainDeleteTypes().contains(type)) {
        // The order matters: the guard comes first so that a blocked delete settles no links, then
        // the links are settled, and the row goes last because the link queries join through it.
        assertPlainDeleteAllowed(transaction, change);
        prepareCascadedCollaborationLinkDeletes(context, change);
        deleteBySyncId(transaction, type, change.syncId);
    } else if (const auto guard = dependantGuards().constFind(type); guard != dependantGuards().constEnd()) {
        assertNoLiveLocalDependants(transaction, type, change.syncId, guard->dependantTable, guard->column,
                                    guard->referencesSyncId);
        deleteBySyncId(transaction, type, change.syncId);
    } else if (type == u"task_recurrence_series"_s) {
        deleteRecurrenceSeries(transaction, change.syncId);
    } else if (type == u"categories"_s) {
        deleteCategory(transaction, change.syncId);
    } else if (type == u"routines"_s) {
        deleteRoutine(transaction, change.syncId);
    } else if (type == u"tasks"_s) {
        deleteTask(transaction, change.syncId);
    } else {
        // This is not one of the blocking exceptions, so an unsupported type reaches the caller as
        // an error and is not saved for later.
        throw SyncApplyException(u"Desteklenmeyen delete varlığı: "_s + type + u'.');
    }
}

void deferDelete(SyncApplyContext &context, const SyncChange &change)
{
    // On the deferral path of applyDeleteOrDefer this is a second call with the same arguments; a
    // direct call to deferDelete depends on it.
    CreatorDefinitionDeletionMemory::recordRemote(context.transaction, context.accountId, change.entityType,
                                                  change.syncId);
    Json record = Json::object();
    record["account_id"] = jsonString(context.accountId);
    record["device_id"] = jsonString(context.deviceId);
    record["entity_type"] = jsonString(change.entityType);
    record["sync_id"] = jsonString(change.syncId);
    record["entity_key"] = jsonString(change.entityKey);
    record["client_changed_at"] = jsonString(change.clientChangedAt.toUtc().toIsoString());
    record["server_event_id"] = change.serverEventId;
    // Missing source ids are written as empty text, so the record has the same keys for each
    // deferred delete.
    record["source_device_id"] = jsonString(change.sourceDeviceId.value_or(QString()));
    record["source_request_id"] = jsonString(change.sourceRequestId.value_or(QString()));
    // The key is built from account, device, type and sync id, so deferring the same delete again
    // uses the same setting.
    writeAppSetting(context.transaction,
                    syncSettingKey(kDeferredDeleteV2Prefix,
                                   {context.accountId, context.deviceId, change.entityType, change.syncId}),
                    writeJson(record));
}

// Performs the real delete only to see which guard stops it. A null result means that nothing
// blocked it; errors of other kinds are not caught and pass to the caller.
std::exception_ptr trialDeleteBlock(SyncApplyContext &context, const SyncChange &change)
{
    ApplySavepoint savepoint(context.transaction);
    std::exception_ptr block;
    try {
        applyDelete(context, change);
    } catch (const detail::DeferredDeleteBlockedException &) {
        block = std::current_exception();
    }
    // Runs after success and after a block alike, so the trial leaves no change in the database.
    savepoint.rollback();
    return block;
}

// Rethrowing is how the kind of a stored exception can be tested. The pointer must not be null, so
// a null result of trialDeleteBlock has to be handled before asking here.
bool isTimerBlock(const std::exception_ptr &block)
{
    try {
        std::rethrow_exception(block);
    } catch (const detail::ActiveTimerDeleteBlockedException &) {
        return true;
    } catch (...) {
        return false;
    }
}

DeleteDisposition applyDeleteOrDefer(SyncApplyContext &context, const SyncChange &change, bool deferDependants)
{
    // Recorded before the no-op test and outside the savepoint, so it is kept when the row is
    // already gone and when the delete is rolled back.
    CreatorDefinitionDeletionMemory::recordRemote(context.transaction, context.accountId, change.entityType,
                                                  change.syncId);
    if (!deleteTargetWouldChange(context.transaction, change))
        return DeleteDisposition::noop;
    ApplySavepoint savepoint(context.transaction);
    try {
        applyDelete(context, change);
        savepoint.release();
        // The three outcomes differ in what remains: noop found nothing to do, applied has kept
        // its changes, and deferred has undone them and saved the request. A tag that still has
        // links is deferred with deferDependants set and throws without it; a category with a
        // running timer is deferred either way.
        return DeleteDisposition::applied;
    } catch (const detail::ActiveTimerDeleteBlockedException &) {
    } catch (const detail::DeferredDeleteBlockedException &) {
        if (!deferDependants)
            throw;
    }
    // The cascaded links' queued changes stay: the delete has not happened yet.
    savepoint.rollback();
    // Has to follow the rollback, which would otherwise erase the saved request along with the
    // partial delete.
    deferDelete(context, change);
    return DeleteDisposition::deferred;
}

} // namespace orvel::remote_deletes
