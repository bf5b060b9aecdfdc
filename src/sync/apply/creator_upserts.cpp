/*
 * Writes decoded creator payloads into their SQLite tables, one function for each kind of record.
 * References to parent records arrive as sync ids and are resolved through sync_rows before the
 * row is written, so a parent has to be looked up first. Plain records go straight to
 * upsertBySyncId, while links, idea tasks, device categories and progress events are first
 * compared with what is stored and may be refused by an exception. No function here begins or
 * commits a transaction; they work on the connection the caller passes in.
 */
#include "sync/apply/creator_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvel::creator_upserts {
namespace {

// A link table's two parent columns and the tables they are resolved in.
struct LinkTable {
    // These names are joined into SQL text as they are, so they have to be fixed identifiers and
    // not values taken from a payload.
    QString firstColumn;
    QString firstTable;
    QString secondColumn;
    QString secondTable;
};

// Returns a pointer into a static table, valid for the life of the program, or null for an unknown
// type. The lookup also limits which entityType can reach the SQL text of upsertCreatorRelation,
// where it serves as the table name.
const LinkTable *linkTable(const QString &entityType)
{
    static const QString platforms = u"creator_platforms"_s;
    static const QString devices = u"creator_devices"_s;
    static const QString ideas = u"creator_content_ideas"_s;
    static const QString collaborations = u"creator_collaborations"_s;
    static const QHash<QString, LinkTable> tables = {
        {u"creator_platform_devices"_s, {u"platform_id"_s, platforms, u"device_id"_s, devices}},
        {u"creator_platform_ideas"_s, {u"platform_id"_s, platforms, u"idea_id"_s, ideas}},
        {u"creator_device_ideas"_s, {u"device_id"_s, devices, u"idea_id"_s, ideas}},
        {u"creator_collaboration_ideas"_s, {u"collaboration_id"_s, collaborations, u"idea_id"_s, ideas}},
        {u"creator_collaboration_devices"_s, {u"collaboration_id"_s, collaborations, u"device_id"_s, devices}},
    };
    const auto found = tables.constFind(entityType);
    return found == tables.constEnd() ? nullptr : &*found;
}

// Whether `parentId` is the block `id` or one of its descendants.
bool blockWouldCycle(SqlConnection &transaction, qint64 id, qint64 parentId)
{
    // Collects the block and everything below it, then looks for the proposed parent in that set.
    // With 1 above 2 above 3, moving 1 under 3 finds 3 in {1, 2, 3} and is a cycle; moving 3 under
    // 1 searches only {3} and is not. The block itself is in the set, so it can't become its own
    // parent. UNION drops ids already seen, which ends the recursion even if the stored rows form
    // a loop.
    return !transaction
                .query(u"WITH RECURSIVE subtree(id) AS (SELECT ? UNION SELECT t.id FROM creator_idea_tasks t "
                       u"JOIN subtree s ON t.parent_id = s.id) SELECT 1 FROM subtree WHERE id = ? LIMIT 1"_s,
                       {id, parentId})
                .empty();
}

} // namespace

// A link is never updated here: it is inserted once, accepted silently when the same link arrives
// again, or refused when its sync id or its parent pair belongs to another link.
void upsertCreatorRelation(SqlConnection &transaction, const CanonicalCreatorRelationFields &payload)
{
    const LinkTable *link = linkTable(payload.entityType);
    if (!link)
        throw SyncApplyException(u"Desteklenmeyen Creator ilişki türü: "_s + payload.entityType + u'.');
    const QString &syncId = payload.syncId;
    // The link row stores resolved references and not sync ids, so both parents are resolved
    // before any comparison with stored columns.
    const SqlValue first =
        sync_rows::relationOfKey(transaction, link->firstTable, syncId, payload.firstParentSyncId, "first_parent_sync_id");
    const SqlValue second =
        sync_rows::relationOfKey(transaction, link->secondTable, syncId, payload.secondParentSyncId, "second_parent_sync_id");
    const QString columns = link->firstColumn + u", "_s + link->secondColumn;
    // First lookup, by identity: a row with this sync id must already join the same two parents.
    // If link A joins 1 and 2, a payload for A that joins 1 and 3 is refused.
    const std::vector<SqlRow> bySyncId = transaction.query(
        u"SELECT "_s + columns + u" FROM "_s + payload.entityType + u" WHERE sync_id = ? LIMIT 1"_s, {syncId});
    if (!bySyncId.empty()
        && (bySyncId.front().value(link->firstColumn) != first || bySyncId.front().value(link->secondColumn) != second))
        throw detail::SyncChangeRefusedException(payload.entityType + u'/' + syncId + u" farklı üst kayıtlara bağlı."_s);
    // Second lookup, by content: the same two parents may not be joined under another sync id. If
    // link A joins 1 and 2, a payload for B with the same pair is refused.
    const std::vector<SqlRow> byParents =
        transaction.query(u"SELECT sync_id FROM "_s + payload.entityType + u" WHERE "_s + link->firstColumn
                              + u" = ? AND "_s + link->secondColumn + u" = ? LIMIT 1"_s,
                          {first, second});
    if (!byParents.empty() && byParents.front().value(u"sync_id"_s) != SqlValue(syncId))
        throw detail::SyncChangeRefusedException(payload.entityType
                                                 + u" üst kayıt çifti farklı bir sync_id ile mevcut."_s);
    // Reached with a stored row only when that row agrees with the payload, so a repeated delivery
    // writes nothing.
    if (bySyncId.empty() && byParents.empty())
        transaction.insert(payload.entityType,
                           {{link->firstColumn, first}, {link->secondColumn, second}, {u"sync_id"_s, syncId}});
}

// Writes one block of an idea's document. Fields the payload marks as not sent are filled from the
// stored row where there is one, then the combined result is checked, and only then is it written.
// Checking the payload alone would miss conflicts with the values that are kept.
void upsertCreatorIdeaTask(SqlConnection &transaction, const CanonicalCreatorIdeaTaskFields &payload)
{
    const QString &syncId = payload.syncId;
    const QString label = u"creator_idea_tasks/"_s + syncId;
    const SqlValue idea = sync_rows::relationOfKey(transaction, u"creator_content_ideas"_s, syncId, payload.ideaSyncId, "idea_sync_id");
    const SqlValue parent =
        sync_rows::relationOfKey(transaction, u"creator_idea_tasks"_s, syncId, payload.parentTaskSyncId, "parent_task_sync_id");
    // Empty for a block that is not stored yet; the id decides below whether stored values are
    // merged and whether a cycle is possible.
    const std::optional<qint64> id = sync_rows::entityId(transaction, u"creator_idea_tasks"_s, syncId);

    // For a new block the payload's format and table are used as they come, since there is nothing
    // to merge with.
    DocumentTextFormat format = payload.textFormat;
    SqlValue table = payload.table ? payload.table->toDatabaseValue() : SqlValue();
    if (id) {
        const SqlRow stored = transaction
                                  .query(u"SELECT idea_id, title, text_format, text_style, table_data "
                                         u"FROM creator_idea_tasks WHERE id = ?"_s,
                                         {*id})
                                  .front();
        // A stored block stays with its idea; moving it to another parent block is allowed only
        // within that idea.
        if (stored.value(u"idea_id"_s) != idea)
            throw SyncApplyException(label + u" farklı bir içerik fikrine taşınamaz."_s);
        // A missing table field keeps the stored table, while a field that was sent without a
        // table leaves the value null and clears it.
        if (!payload.hasTableData)
            table = stored.value(u"table_data"_s);
        const QString storedTitle = stored.text(u"title"_s);
        // The stored format belongs to the stored title, so it is rebased onto the incoming title
        // before use. The style already in the payload's format is put back, because only the
        // format was missing.
        if (!payload.hasTextFormat)
            format = DocumentTextFormat::fromDatabaseValue(stored.value(u"text_format"_s), storedTitle)
                         .rebaseText(storedTitle, payload.title)
                         .withStyle(format.style());
        // The same rebasing for a style that was not sent; it replaces just the style and keeps
        // the format settled above.
        if (!payload.hasTextStyle)
            format = format.withStyle(DocumentTextStyle::fromDatabaseValue(stored.value(u"text_style"_s), storedTitle)
                                          .rebaseText(storedTitle, payload.title));
    }
    // Tests the merged table and not the payload's. A sender that omits table data but marks the
    // block completed is therefore refused if the stored block holds a table.
    if (!table.isNull() && (payload.blockType != u"paragraph"_s || payload.isCompleted))
        throw SyncApplyException(u"Tablo içeren blok düz görevle değiştirilemez."_s);
    if (!parent.isNull()) {
        // The parent was resolved from this same table, so its row is expected to exist and the
        // first result is taken directly.
        const SqlValue parentIdea =
            transaction.query(u"SELECT idea_id FROM creator_idea_tasks WHERE id = ?"_s, {parent}).front().value(u"idea_id"_s);
        if (parentIdea != idea)
            throw SyncApplyException(label + u" üst bloğu aynı içerik fikrine ait olmalıdır."_s);
        // Only a stored block can have descendants, so a new one needs no cycle test.
        if (id && blockWouldCycle(transaction, *id, parent.toInteger()))
            throw SyncApplyException(u"Creator çalışma bloğu döngüsü reddedildi: "_s + syncId + u'.');
    }
    SqlRow columns{{u"idea_id"_s, idea},
                   {u"parent_id"_s, parent},
                   {u"title"_s, payload.title},
                   {u"text_format"_s, format.toDatabaseValue()},
                   {u"text_style"_s, format.style().toDatabaseValue()},
                   {u"table_data"_s, table},
                   {u"is_completed"_s, payload.isCompleted},
                   {u"block_type"_s, payload.blockType}};
    // Priority and planned date are added only when they were sent; otherwise the write doesn't
    // name the column at all, unlike the text and table fields, which are merged by hand above.
    if (payload.hasPriority)
        columns.set(u"priority"_s, payload.priority);
    if (payload.hasPlannedDate)
        columns.set(u"planned_date"_s, payload.plannedDate);
    columns.set(u"sort_order"_s, payload.sortOrder);
    columns.set(u"created_at"_s, sync_rows::utcText(payload.createdAt));
    // The id found earlier is passed on, empty for a new block, together with the sync id that
    // identifies it.
    sync_rows::writeById(transaction, u"creator_idea_tasks"_s, id, syncId, columns);
}

// Writes an idea. Its production stage is kept as a sync id and needs care, because a payload may
// not mention stages while it still changes the status the stage goes with.
void upsertCreatorContentIdea(SqlConnection &transaction, const CanonicalCreatorContentIdeaFields &payload)
{
    SqlValue stage = payload.productionStageSyncId;
    if (!payload.hasProductionStageSyncId) {
        // An older device says nothing of stages: the stored stage stays while the status does.
        const std::vector<SqlRow> stored = transaction.query(
            u"SELECT status, is_completed, production_stage_sync_id FROM creator_content_ideas "
            u"WHERE sync_id = ? LIMIT 1"_s,
            {payload.syncId});
        // Completion overrides the status text on both sides of the comparison. A stored idea with
        // is_completed 1 thus matches an incoming completed idea even if their status texts
        // differ.
        const QString incoming = payload.isCompleted ? u"completed"_s : payload.status;
        // The stage is cleared unless the comparison below keeps it, so a new idea, or one whose
        // status changed, ends with no stage.
        stage = SqlValue();
        if (!stored.empty()) {
            const SqlRow &row = stored.front();
            const QString local =
                row.value(u"is_completed"_s) == SqlValue(1) ? u"completed"_s : row.value(u"status"_s).toText();
            if (local == incoming)
                stage = row.value(u"production_stage_sync_id"_s);
        }
    }
    sync_rows::upsertBySyncId(transaction, u"creator_content_ideas"_s, payload.syncId,
                              {{u"title"_s, payload.title},
                               {u"markdown_body"_s, payload.markdownBody},
                               {u"production_stage_sync_id"_s, stage},
                               {u"status"_s, payload.status},
                               {u"planned_date"_s, payload.plannedDate},
                               {u"is_completed"_s, payload.isCompleted},
                               {u"is_critical"_s, payload.isCritical},
                               {u"is_deleted"_s, payload.isDeleted},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

void upsertCreatorDevice(SqlConnection &transaction, const CanonicalCreatorDeviceFields &payload)
{
    // The payload names the category by sync id, while category_id holds the resolved reference.
    const SqlValue category =
        sync_rows::relationOfKey(transaction, u"creator_device_categories"_s, payload.syncId, payload.categorySyncId, "category_sync_id");
    sync_rows::upsertBySyncId(transaction, u"creator_devices"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"due_date"_s, payload.dueDate},
                               {u"received_date"_s, payload.receivedDate},
                               {u"category_id"_s, category},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

void upsertCreatorDeviceCategory(SqlConnection &transaction, const CanonicalCreatorDeviceCategoryFields &payload)
{
    // Names are compared without regard to ASCII case, so "Camera" and "camera" collide. The row
    // with the payload's own sync id is left out, which lets a category be sent again or change
    // only the case of its name. The conflict has its own exception type and is raised before
    // anything is written.
    if (!transaction
             .query(u"SELECT 1 FROM creator_device_categories WHERE name = ? COLLATE NOCASE AND sync_id != ? LIMIT 1"_s,
                    {payload.name, payload.syncId})
             .empty())
        throw CreatorCategoryNameConflictException(payload.name);
    sync_rows::upsertBySyncId(transaction, u"creator_device_categories"_s, payload.syncId,
                              {{u"package_seed"_s, payload.packageSeed},
                               {u"name"_s, payload.name},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

// A platform refers to no other record, so it is written without any lookup.
void upsertCreatorPlatform(SqlConnection &transaction, const CanonicalCreatorPlatformFields &payload)
{
    sync_rows::upsertBySyncId(transaction, u"creator_platforms"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"priority"_s, payload.priority},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

void upsertCreatorPlatformGoal(SqlConnection &transaction, const CanonicalCreatorPlatformGoalFields &payload)
{
    // A goal refers to two records, its platform and its routine, and both are resolved before the
    // write.
    const SqlValue platform =
        sync_rows::relationOfKey(transaction, u"creator_platforms"_s, payload.syncId, payload.platformSyncId, "platform_sync_id");
    const SqlValue routine = sync_rows::relationOfKey(transaction, u"routines"_s, payload.syncId, payload.routineSyncId, "routine_sync_id");
    sync_rows::upsertBySyncId(transaction, u"creator_platform_goals"_s, payload.syncId,
                              {{u"platform_id"_s, platform},
                               {u"name"_s, payload.name},
                               {u"period"_s, payload.period},
                               {u"target_count"_s, payload.targetCount},
                               {u"routine_id"_s, routine},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

// Progress events are append-only: one with a known sync id must repeat the stored goal, period
// start and delta. Only its creation time may still be adjusted.
void upsertCreatorPlatformGoalProgressEvent(SqlConnection &transaction,
                                            const CanonicalCreatorPlatformGoalProgressEventFields &payload)
{
    const QString &syncId = payload.syncId;
    const SqlValue goal = sync_rows::relationOfKey(transaction, u"creator_platform_goals"_s, syncId, payload.goalSyncId, "goal_sync_id");
    const SqlRow incoming{{u"goal_id"_s, goal},
                          {u"period_start"_s, payload.periodStart},
                          {u"delta"_s, payload.delta},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)}};
    // Gives back the stored row if the sync id was already there, and nothing if the event was
    // inserted just now, which ends the work.
    const std::optional<SqlRow> stored =
        sync_rows::insertUnlessStored(transaction, u"creator_platform_goal_progress_events"_s, syncId, incoming);
    if (!stored)
        return;
    // Compared through sameTimestamp and not as plain column values. The result doesn't cause a
    // refusal by itself; it is reported in the message and decides whether the time is updated.
    const bool sameMoment = sync_rows::sameTimestamp(stored->value(u"created_at"_s), incoming.value(u"created_at"_s));
    if (stored->value(u"goal_id"_s) != goal || stored->value(u"period_start"_s) != incoming.value(u"period_start"_s)
        || stored->value(u"delta"_s) != incoming.value(u"delta"_s))
        throw detail::SyncChangeRefusedException(
            u"creator_platform_goal_progress_events/"_s + syncId
            + u" değiştirilemez ilerleme olayıyla çakışıyor (timestamp eşleşmesi: "_s
            + (sameMoment ? u"true"_s : u"false"_s) + u")."_s);
    // The event is otherwise identical, so the incoming time replaces the stored one. If the
    // moments match, the stored text is left untouched.
    if (!sameMoment)
        transaction.execute(u"UPDATE creator_platform_goal_progress_events SET created_at = ? WHERE sync_id = ?"_s,
                            {incoming.value(u"created_at"_s), syncId});
}

// The base status is an enum in the payload and is stored as the code toCode gives for it.
void upsertCreatorProductionStage(SqlConnection &transaction, const CanonicalCreatorProductionStageFields &payload)
{
    sync_rows::upsertBySyncId(transaction, u"creator_production_stages"_s, payload.syncId,
                              {{u"package_seed"_s, payload.packageSeed},
                               {u"name"_s, payload.name},
                               {u"base_status"_s, toCode(payload.baseStatus)},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"is_archived"_s, payload.isArchived},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertCreatorCollaborationStatus(SqlConnection &transaction,
                                      const CanonicalCreatorCollaborationStatusFields &payload)
{
    sync_rows::upsertBySyncId(transaction, u"creator_collaboration_statuses"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"sort_order"_s, payload.sortOrder},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertCreatorCollaboration(SqlConnection &transaction, const CanonicalCreatorCollaborationFields &payload)
{
    // The resolved reference is not used, because the row keeps the status by its sync id. That
    // differs from category_id or platform_id, which hold the resolved value.
    sync_rows::relationOfKey(transaction, u"creator_collaboration_statuses"_s, payload.syncId, payload.statusSyncId, "status_sync_id");
    SqlRow columns{{u"title"_s, payload.title}, {u"status_sync_id"_s, payload.statusSyncId}};
    // Without details in the payload the column is left out of the write, so no empty document is
    // sent in its place.
    if (payload.details)
        columns.set(u"details_json"_s, writeJson(payload.details->toMap()));
    columns.set(u"created_at"_s, sync_rows::utcText(payload.createdAt));
    columns.set(u"updated_at"_s, sync_rows::utcText(payload.updatedAt));
    sync_rows::upsertBySyncId(transaction, u"creator_collaborations"_s, payload.syncId, columns);
}

} // namespace orvel::creator_upserts
