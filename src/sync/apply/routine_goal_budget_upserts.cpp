/*
 * Turns decoded sync payloads into local rows for routines, completion tokens, weekly focus goals
 * and the budget. The writers run on the connection they are handed and open no transaction of
 * their own, so a throw partway leaves earlier statements for the caller to undo. Routine, token
 * and goal payloads name other rows by sync id; these are resolved to local integer ids before the
 * first write. Budget entries and subscriptions carry their category as plain text instead, which
 * is why a category rename has to reach into other rows.
 */
#include "sync/apply/routine_goal_budget_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "data/repositories/budget_category_storage.h"
#include "sync/apply/remote_deletes.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/failures/sync_store_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel::routine_goal_budget_upserts {
namespace {

// Packs local ids into JSON array text for a single column: ids 3 and 7 become an array of those
// two numbers, and no ids become an empty array rather than null.
QString idList(const std::vector<qint64> &ids)
{
    return writeJson(Json(ids));
}

} // namespace

// Both relation lookups come before the first write, and the platform links and tasks come after
// it because they need the local id of the routine.
void upsertRoutine(SqlConnection &transaction, const CanonicalRoutineFields &payload, const Json &map)
{
    const QString &syncId = payload.syncId;
    std::optional<qint64> id = sync_rows::entityId(transaction, u"routines"_s, syncId);
    const SqlValue category = sync_rows::requiredRelationId(transaction, u"categories"_s, payload.categorySyncId,
                                                            syncId + u".category_sync_id"_s);
    const std::vector<qint64> platforms = sync_rows::requiredRelationIds(
        transaction, u"creator_platforms"_s, payload.platformSyncIds, syncId + u".platform_sync_ids"_s);
    // An empty `id` means the routine is not stored yet. The target history is taken from the raw
    // `map`, not from the typed payload, so both arguments must describe the same change.
    sync_rows::writeById(transaction, u"routines"_s, id, syncId,
                         {{u"title"_s, payload.title},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"is_archived"_s, payload.isArchived},
                          {u"scheduled_weekdays"_s, writeJson(Json(payload.scheduledWeekdays))},
                          {u"completion_mode"_s, toCode(payload.completionMode)},
                          {u"completion_target"_s, payload.completionTarget},
                          {u"completion_target_history"_s, writeJson(memberOf(map, "completion_target_history"))},
                          {u"category_id"_s, category}});
    // A routine that was just inserted had no id before the write, so it is read back by sync id.
    // Without this, the dereferences of `id` below would have no value.
    if (!id)
        id = sync_rows::entityId(transaction, u"routines"_s, syncId);
    // Links are replaced as a whole, so a platform dropped on the other device disappears here
    // too. With links to 1 and 2 stored and 2 and 5 incoming, both old links go and 2 and 5 are
    // inserted; applying the same payload again ends in the same set.
    transaction.execute(u"DELETE FROM routine_platforms WHERE routine_id = ?"_s, {*id});
    for (const qint64 platform : platforms)
        transaction.insert(u"routine_platforms"_s, {{u"routine_id"_s, *id}, {u"platform_id"_s, platform}});
    // Tasks of a routine follow its category. Their own platform is cleared even when the routine
    // has platforms, since those live in routine_platforms.
    transaction.execute(u"UPDATE tasks SET category_id = ?, platform_id = NULL WHERE routine_id = ?"_s,
                        {category, *id});
}

// A token is written once and never updated: a sync id that is already stored is compared with the
// incoming values instead of being overwritten.
void upsertRoutineCompletionToken(SqlConnection &transaction, const CanonicalRoutineCompletionTokenFields &payload)
{
    const QString &syncId = payload.syncId;
    const qint64 routine = sync_rows::requiredRelationId(transaction, u"routines"_s, payload.routineSyncId,
                                                         syncId + u".routine_sync_id"_s)
                               .toInteger();
    const SqlRow incoming{{u"routine_id"_s, routine},
                          {u"date"_s, payload.date},
                          {u"completed_at"_s, sync_rows::utcText(payload.completedAt)}};
    const std::optional<SqlRow> stored =
        sync_rows::insertUnlessStored(transaction, u"routine_completion_tokens"_s, syncId, incoming);
    // The same token arriving again passes, but another routine, day or completion time under the
    // same sync id is refused. The time goes through sameTimestamp rather than the plain value
    // comparison used for the other two.
    if (stored
        && (stored->value(u"routine_id"_s) != SqlValue(routine) || stored->value(u"date"_s) != SqlValue(payload.date)
            || !sync_rows::sameTimestamp(stored->value(u"completed_at"_s), incoming.value(u"completed_at"_s))))
        throw detail::SyncChangeRefusedException(u"routine_completion_tokens/"_s + syncId
                                                 + u" değiştirilemez tamamlama geçmişiyle çakışıyor."_s);
    // Reached for a repeated token as well as a new one. It must follow the insert, so that the
    // rebuilt summary of that routine and day can take the new token in.
    remote_deletes::rebuildRoutineCompletionAggregate(transaction, routine, payload.date);
}

// A week holds one goal, whatever its sync id, so the week is checked before the usual write by
// sync id.
void upsertFocusWeeklyGoal(SqlConnection &transaction, const CanonicalFocusWeeklyGoalFields &payload)
{
    const QString &syncId = payload.syncId;
    const std::vector<SqlRow> ofWeek = transaction.query(
        u"SELECT id, sync_id FROM focus_weekly_goals WHERE week_start = ? LIMIT 1"_s, {payload.weekStart});
    // If the week is stored under goal "a", a payload for "a" goes on to update it, while one for
    // "b" is refused instead of being merged or replacing it. A week with no row passes.
    if (!ofWeek.empty() && ofWeek.front().value(u"sync_id"_s) != SqlValue(syncId))
        throw detail::SyncChangeRefusedException(
            u"focus_weekly_goals/"_s + payload.weekStart
            + u" farklı bir sync_id ile zaten mevcut; haftalık hedef çakışması sessizce birleştirilemez."_s);
    // Resolves one list of sync ids and labels it with the payload field for error reporting: goal
    // "g1" and ".category_sync_ids" give "g1.category_sync_ids".
    const auto ids = [&](const std::vector<QString> &syncIds, const QString &table, const char *key) {
        return idList(sync_rows::requiredRelationIds(transaction, table, syncIds, syncId + QLatin1StringView(key)));
    };
    const QString categories = ids(payload.categorySyncIds, u"categories"_s, ".category_sync_ids");
    const QString platforms = ids(payload.platformSyncIds, u"creator_platforms"_s, ".platform_sync_ids");
    const QString limitCategories = ids(payload.limitCategorySyncIds, u"categories"_s, ".limit_category_sync_ids");
    const QString limitPlatforms =
        ids(payload.limitPlatformSyncIds, u"creator_platforms"_s, ".limit_platform_sync_ids");
    sync_rows::upsertBySyncId(transaction, u"focus_weekly_goals"_s, syncId,
                              {{u"week_start"_s, payload.weekStart},
                               {u"target_seconds"_s, payload.targetSeconds},
                               {u"limit_seconds"_s, payload.limitSeconds},
                               {u"category_ids"_s, categories},
                               {u"platform_ids"_s, platforms},
                               {u"limit_category_ids"_s, limitCategories},
                               {u"limit_platform_ids"_s, limitPlatforms},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                               {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
}

void upsertBudgetCategory(SqlConnection &transaction, const CanonicalBudgetCategoryFields &payload)
{
    // The stored name must be read before the write below replaces it, because the rename at the
    // end finds its uses by the old name. No stored row means a new category, with nothing to
    // rename.
    const std::vector<SqlRow> stored = transaction.query(
        u"SELECT id, name FROM budget_categories WHERE sync_id = ? LIMIT 1"_s, {payload.syncId});
    // normalized_name is derived here from the incoming name, so the two columns cannot drift
    // apart.
    sync_rows::writeById(transaction, u"budget_categories"_s,
                         stored.empty() ? std::nullopt : std::optional(stored.front().integer(u"id"_s)),
                         payload.syncId,
                         {{u"name"_s, payload.name},
                          {u"normalized_name"_s, normalizeBudgetCategory(payload.name)},
                          {u"sort_order"_s, payload.sortOrder},
                          {u"created_at"_s, sync_rows::utcText(payload.createdAt)},
                          {u"updated_at"_s, sync_rows::utcText(payload.updatedAt)}});
    // Any change of the name, letter case included, reaches the entries, so they show the name
    // the other device now gives them.
    if (!stored.empty() && stored.front().text(u"name"_s) != payload.name)
        renameBudgetCategoryUses(transaction, stored.front().text(u"name"_s), payload.name);
}

// The payload carries a bare day; midnight is appended as text with no zone conversion, so the day
// cannot shift. created_at is a real instant and goes through utcText instead.
void upsertBudgetEntry(SqlConnection &transaction, const CanonicalBudgetEntryFields &payload)
{
    sync_rows::upsertBySyncId(transaction, u"budget_entries"_s, payload.syncId,
                              {{u"entry_type"_s, payload.entryType},
                               {u"title"_s, payload.title},
                               {u"amount_minor"_s, payload.amountMinor},
                               {u"category"_s, payload.category},
                               {u"entry_date"_s, payload.entryDate + u"T00:00:00.000"_s},
                               {u"note"_s, payload.note},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

// The next billing date is stored as a day at midnight, in the same way as the date of a budget
// entry.
void upsertBudgetSubscription(SqlConnection &transaction, const CanonicalBudgetSubscriptionFields &payload)
{
    sync_rows::upsertBySyncId(transaction, u"budget_subscriptions"_s, payload.syncId,
                              {{u"name"_s, payload.name},
                               {u"amount_minor"_s, payload.amountMinor},
                               {u"billing_cycle"_s, payload.billingCycle},
                               {u"next_billing_date"_s, payload.nextBillingDate + u"T00:00:00.000"_s},
                               {u"category"_s, payload.category},
                               {u"note"_s, payload.note},
                               {u"is_active"_s, payload.isActive},
                               {u"created_at"_s, sync_rows::utcText(payload.createdAt)}});
}

} // namespace orvel::routine_goal_budget_upserts
