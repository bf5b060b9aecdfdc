/*
 * Serves two steps of applying a change: finding out whether the rows a payload refers to exist,
 * and writing the payload. The first works on the JSON map, where a table of keys per entity type
 * drives payloadReferences, and dependenciesResolved looks up each result in the database. The
 * second, applyUpsert, works on the typed payload and passes it to the writer of its class. The
 * two do not call each other, so a caller that wants missing references found ahead of the write
 * has to ask dependenciesResolved first.
 */
#include "sync/apply/inbound_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"
#include "data/repositories/sqlite_note_links_sync.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "sync/apply/creator_upserts.h"
#include "sync/apply/custom_field_upserts.h"
#include "sync/apply/immutable_time_rows.h"
#include "sync/apply/planner_upserts.h"
#include "sync/apply/recurrence_upserts.h"
#include "sync/apply/routine_goal_budget_upserts.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/codec/creator_workspace_document_payload.h"
#include "sync/codec/note_payloads.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QHash>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel::inbound_upserts {
namespace {

// One reference a payload key holds: a sync id, a list of them, the platform of each
// attribution, a sync id inside the override's snapshot, or a target whose table another key
// names; resolved in `table`.
struct Reference {
    // The kind decides how payloadReferences reads the key. A snapshot key is looked up one level
    // down, and a target ignores `table`.
    enum Kind { single, list, attributions, snapshot, target };
    const char *key;
    // Empty for a target, whose table inboundTargetTable picks from the payload.
    QString table;
    // The default lets an ordinary reference be listed with just its key and table.
    Kind kind = single;
};

const QString kCategories = u"categories"_s;
const QString kPlatforms = u"creator_platforms"_s;
const QString kIdeas = u"creator_content_ideas"_s;
const QString kDevices = u"creator_devices"_s;
const QString kCollaborations = u"creator_collaborations"_s;
// Also compared by referencePresent, which has an extra condition for folders.
const QString kNoteFolders = u"note_folders"_s;

// The references of each entity type, by payload key. A new key that points to another entity has
// to be added here, or dependenciesResolved will report true while that row is still absent.
const QHash<QString, std::vector<Reference>> &references()
{
    using R = Reference;
    // Built once, on the first call, and shared afterwards. Types without an entry, such as tags,
    // have no references to wait for.
    static const QHash<QString, std::vector<Reference>> table = {
        {u"categories"_s, {R{"parent_sync_id", kCategories}}},
        {u"tasks"_s,
         {R{"parent_sync_id", u"tasks"_s}, R{"category_sync_id", kCategories}, R{"platform_sync_id", kPlatforms},
          R{"routine_sync_id", u"routines"_s}, R{"recurrence_series_sync_id", u"task_recurrence_series"_s}}},
        {u"task_recurrence_series"_s, {R{"category_sync_id", kCategories}, R{"platform_sync_id", kPlatforms}}},
        {u"task_recurrence_overrides"_s,
         {R{"series_sync_id", u"task_recurrence_series"_s}, R{"category_sync_id", kCategories, R::snapshot},
          R{"platform_sync_id", kPlatforms, R::snapshot}}},
        {u"task_recurrence_completion_tokens"_s, {R{"series_sync_id", u"task_recurrence_series"_s}}},
        {u"task_tag_links"_s, {R{"task_sync_id", u"tasks"_s}, R{"tag_sync_id", u"tags"_s}}},
        {u"task_saved_searches"_s, {R{"filter_sync_id", u"task_saved_filters"_s}}},
        {u"routines"_s, {R{"category_sync_id", kCategories}, R{"platform_sync_ids", kPlatforms, R::list}}},
        {u"routine_completion_tokens"_s, {R{"routine_sync_id", u"routines"_s}}},
        {u"time_entries"_s,
         {R{"task_sync_id", u"tasks"_s}, R{"category_sync_id", kCategories}, R{"platform_sync_id", kPlatforms}}},
        {u"routine_time_entries"_s,
         {R{"routine_sync_id", u"routines"_s}, R{"category_sync_id", kCategories},
          R{"platform_attributions", kPlatforms, R::attributions}}},
        {u"category_time_entries"_s, {R{"category_sync_id", kCategories}}},
        {u"platform_time_entries"_s, {R{"platform_sync_id", kPlatforms}}},
        {u"focus_weekly_goals"_s,
         {R{"category_sync_ids", kCategories, R::list}, R{"platform_sync_ids", kPlatforms, R::list},
          R{"limit_category_sync_ids", kCategories, R::list}, R{"limit_platform_sync_ids", kPlatforms, R::list}}},
        {u"creator_platform_goals"_s, {R{"platform_sync_id", kPlatforms}, R{"routine_sync_id", u"routines"_s}}},
        {u"creator_platform_goal_progress_events"_s, {R{"goal_sync_id", u"creator_platform_goals"_s}}},
        {u"creator_content_ideas"_s, {R{"production_stage_sync_id", u"creator_production_stages"_s}}},
        {u"creator_devices"_s, {R{"category_sync_id", u"creator_device_categories"_s}}},
        {u"creator_collaborations"_s, {R{"status_sync_id", u"creator_collaboration_statuses"_s}}},
        {u"creator_custom_field_values"_s,
         {R{"field_sync_id", u"creator_custom_field_definitions"_s}, R{"target_sync_id", {}, R::target}}},
        {u"creator_idea_tasks"_s, {R{"idea_sync_id", kIdeas}, R{"parent_task_sync_id", u"creator_idea_tasks"_s}}},
        {u"creator_time_entries"_s,
         {R{"idea_sync_id", kIdeas}, R{"target_sync_id", {}, R::target}, R{"category_sync_id", kCategories},
          R{"platform_attributions", kPlatforms, R::attributions}}},
        {u"creator_platform_devices"_s, {R{"platform_sync_id", kPlatforms}, R{"device_sync_id", kDevices}}},
        {u"creator_platform_ideas"_s, {R{"platform_sync_id", kPlatforms}, R{"idea_sync_id", kIdeas}}},
        {u"creator_device_ideas"_s, {R{"device_sync_id", kDevices}, R{"idea_sync_id", kIdeas}}},
        {u"creator_collaboration_ideas"_s, {R{"collaboration_sync_id", kCollaborations}, R{"idea_sync_id", kIdeas}}},
        {u"creator_collaboration_devices"_s,
         {R{"collaboration_sync_id", kCollaborations}, R{"device_sync_id", kDevices}}},
        {u"note_documents"_s, {R{"folder_sync_id", kNoteFolders}}},
        {u"note_folders"_s, {R{"parent_sync_id", kNoteFolders}}},
        {u"note_links"_s, {R{"note_sync_id", u"note_documents"_s}, R{"target_sync_id", {}, R::target}}},
    };
    return table;
}

// A missing key, a null and a value of another type all give nothing, so callers can compare the
// result directly without testing the shape first.
std::optional<QString> textAt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return jsonText(it->get<std::string>());
}

// The table of a target whose kind another key of the payload names.
QString inboundTargetTable(const QString &entityType, const Json &map)
{
    // Everything but "idea" leads to the idea tasks, the same choice upsertCreatorTimeEntry makes,
    // so the row checked here is the row the writer will look for.
    if (entityType == u"creator_time_entries"_s)
        return textAt(map, "target_type") == u"idea"_s ? kIdeas : u"creator_idea_tasks"_s;
    // A link that does not say "category" is taken to point to an idea.
    if (entityType == u"note_links"_s)
        return textAt(map, "target_type") == u"category"_s ? kCategories : kIdeas;
    // What remains are custom field values, whose scope names the kind of their owner.
    static const QHash<QString, QString> owners = {
        {u"inventory"_s, kDevices}, {u"idea"_s, kIdeas}, {u"collaboration"_s, kCollaborations}};
    // An unknown or missing scope gives an empty table name, which referencePresent reports as not
    // present.
    return owners.value(textAt(map, "scope").value_or(QString()));
}

// A category or platform of an override's snapshot: read only when present and not null, and
// then a non-blank text of at most 256 units.
std::optional<QString> snapshotSyncId(const Json &map, const char *key)
{
    // A missing snapshot is read as an empty object, so neither key is found and the override has
    // no such reference.
    const Json snapshot = map.value("snapshot", Json::object());
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null())
        return std::nullopt;
    // A value that is not a string becomes an empty text and so fails the blank test below: a
    // number 7 is an error, not an absent reference.
    const QString value = it->is_string() ? jsonText(it->get<std::string>()) : QString();
    if (value.trimmed().isEmpty() || value.size() > 256)
        throw SyncApplyException(u"task_recurrence_overrides/"_s + textAt(map, "sync_id").value_or(QString())
                                 + u".snapshot."_s + QLatin1StringView(key) + u" geçersiz."_s);
    return value;
}

} // namespace

// Lists the references in the order of the table above, each pair once. The map must have the
// shape of a valid payload, because the strings and lists below are read without testing their
// types.
std::vector<SyncReference> payloadReferences(const QString &entityType, const Json &map)
{
    std::vector<SyncReference> found;
    // Drops a repeated pair, so it is looked up only once. A weekly goal naming one category in
    // both category_sync_ids and limit_category_sync_ids yields a single reference.
    const auto add = [&](const QString &table, const QString &syncId) {
        const SyncReference reference{table, syncId};
        if (std::find(found.begin(), found.end(), reference) == found.end())
            found.push_back(reference);
    };
    const auto entries = references().constFind(entityType);
    if (entries == references().constEnd())
        return found;
    for (const Reference &reference : *entries) {
        // Handled ahead of the plain lookup, since these keys lie inside the snapshot; searched
        // for at the top level they would seem absent and the dependency would be lost.
        if (reference.kind == Reference::snapshot) {
            if (const std::optional<QString> syncId = snapshotSyncId(map, reference.key))
                add(reference.table, *syncId);
            continue;
        }
        // An absent or null key means that the optional relation is not set, which is no
        // dependency at all.
        const auto it = map.find(reference.key);
        if (it == map.end() || it->is_null())
            continue;
        switch (reference.kind) {
        case Reference::single:
            add(reference.table, jsonText(it->get<std::string>()));
            break;
        case Reference::target:
            // The same key can point to different tables, so the whole map is passed on for the
            // key that decides.
            add(inboundTargetTable(entityType, map), jsonText(it->get<std::string>()));
            break;
        case Reference::list:
            for (const Json &item : *it)
                add(reference.table, jsonText(item.get<std::string>()));
            break;
        // Each item is an object here, not a bare id. Its platform_sync_id is required: unlike an
        // absent key at the top level, a missing one is not passed over.
        case Reference::attributions:
            for (const Json &item : *it)
                add(reference.table, jsonText(item.at("platform_sync_id").get<std::string>()));
            break;
        // Already dealt with before the switch; listed so that the switch names each kind.
        case Reference::snapshot:
            break;
        }
    }
    return found;
}

bool referencePresent(SqlConnection &transaction, const SyncReference &reference)
{
    // No table could be chosen for the target, so the reference counts as unresolved instead of
    // producing a query without a table.
    if (reference.table.isEmpty())
        return false;
    // Note tables key their rows by text; only the sync id is common to every table.
    const QString open = reference.table == kNoteFolders ? u" AND trashed_at IS NULL"_s : QString();
    // A folder in the trash counts as absent, so a note or subfolder that names it stays
    // unresolved until it is restored. The sync id is bound as a parameter, but the table name is
    // joined into the text and has to come from the names in this code.
    return !transaction
                .query(u"SELECT 1 FROM "_s + reference.table + u" WHERE sync_id = ?"_s + open + u" LIMIT 1"_s,
                       {reference.syncId})
                .empty();
}

// Stops at the first missing row, and is true for a payload without references. The lookups run on
// the given connection, so rows written earlier in the same transaction already count. A new row
// that names itself as its parent is unresolved, because it is not stored yet.
bool dependenciesResolved(SqlConnection &transaction, const QString &entityType, const Json &map)
{
    for (const SyncReference &reference : payloadReferences(entityType, map))
        if (!referencePresent(transaction, reference))
            return false;
    return true;
}

namespace {

// Null when the payload is of another class, which is what lets applyUpsert try one class after
// the other.
template <class Payload>
const Payload *as(const CanonicalInboundPayload &payload)
{
    return dynamic_cast<const Payload *>(&payload);
}

} // namespace

// Chooses the writer by the payload's C++ class; `entityType` serves only the message at the end.
// Each branch returns, so the first match is the only writer that runs. No reference is checked
// here beyond what the chosen writer does itself.
void applyUpsert(SqlConnection &transaction, const QString &entityType, const CanonicalInboundPayload &payload)
{
    namespace p = planner_upserts;
    namespace t = immutable_time_rows;
    if (const auto *category = as<CanonicalCategoryPayload>(payload))
        return p::upsertCategory(transaction, category->fields());
    // The task writer takes the JSON map along with the typed fields, as do those of recurrence
    // overrides and routines; the others shown here work from one form of the payload.
    if (const auto *task = as<CanonicalTaskPayload>(payload))
        return p::upsertTask(transaction, task->fields(), task->toMap());
    if (const auto *tag = as<CanonicalTagPayload>(payload))
        return p::upsertTag(transaction, tag->fields());
    if (const auto *link = as<CanonicalTaskTagLinkPayload>(payload))
        return p::upsertTaskTagLink(transaction, link->fields());
    if (const auto *filter = as<CanonicalTaskSavedFilterPayload>(payload))
        return p::upsertTaskSavedFilter(transaction, filter->fields());
    if (const auto *search = as<CanonicalTaskSavedSearchPayload>(payload))
        return p::upsertTaskSavedSearch(transaction, search->fields());
    // The five kinds of time record go to writers that insert or compare. A second, different
    // version of a record is therefore refused there, where other entities may be updated.
    if (const auto *entry = as<CanonicalTaskTimeEntryPayload>(payload))
        return t::upsertTaskTimeEntry(transaction, entry->fields());
    if (const auto *entry = as<CanonicalRoutineTimeEntryPayload>(payload))
        return t::upsertRoutineTimeEntry(transaction, entry->fields());
    if (const auto *entry = as<CanonicalCategoryTimeEntryPayload>(payload))
        return t::upsertCategoryTimeEntry(transaction, entry->fields());
    if (const auto *entry = as<CanonicalPlatformTimeEntryPayload>(payload))
        return t::upsertPlatformTimeEntry(transaction, entry->fields());
    if (const auto *entry = as<CanonicalCreatorTimeEntryPayload>(payload))
        return t::upsertCreatorTimeEntry(transaction, entry->fields());
    namespace r = recurrence_upserts;
    if (const auto *series = as<CanonicalTaskRecurrenceSeriesPayload>(payload))
        return r::upsertTaskRecurrenceSeries(transaction, series->fields());
    if (const auto *override_ = as<CanonicalTaskRecurrenceOverridePayload>(payload))
        return r::upsertTaskRecurrenceOverride(transaction, override_->fields(), override_->toMap());
    if (const auto *token = as<CanonicalTaskRecurrenceCompletionTokenPayload>(payload))
        return r::upsertTaskRecurrenceCompletionToken(transaction, token->fields());
    namespace g = routine_goal_budget_upserts;
    if (const auto *routine = as<CanonicalRoutinePayload>(payload))
        return g::upsertRoutine(transaction, routine->fields(), routine->toMap());
    if (const auto *token = as<CanonicalRoutineCompletionTokenPayload>(payload))
        return g::upsertRoutineCompletionToken(transaction, token->fields());
    if (const auto *goal = as<CanonicalFocusWeeklyGoalPayload>(payload))
        return g::upsertFocusWeeklyGoal(transaction, goal->fields());
    if (const auto *category = as<CanonicalBudgetCategoryPayload>(payload))
        return g::upsertBudgetCategory(transaction, category->fields());
    if (const auto *entry = as<CanonicalBudgetEntryPayload>(payload))
        return g::upsertBudgetEntry(transaction, entry->fields());
    if (const auto *subscription = as<CanonicalBudgetSubscriptionPayload>(payload))
        return g::upsertBudgetSubscription(transaction, subscription->fields());
    namespace c = creator_upserts;
    if (const auto *link = as<CanonicalCreatorRelationPayload>(payload))
        return c::upsertCreatorRelation(transaction, link->fields());
    if (const auto *block = as<CanonicalCreatorIdeaTaskPayload>(payload))
        return c::upsertCreatorIdeaTask(transaction, block->fields());
    if (const auto *idea = as<CanonicalCreatorContentIdeaPayload>(payload))
        return c::upsertCreatorContentIdea(transaction, idea->fields());
    if (const auto *device = as<CanonicalCreatorDevicePayload>(payload))
        return c::upsertCreatorDevice(transaction, device->fields());
    if (const auto *category = as<CanonicalCreatorDeviceCategoryPayload>(payload))
        return c::upsertCreatorDeviceCategory(transaction, category->fields());
    if (const auto *platform = as<CanonicalCreatorPlatformPayload>(payload))
        return c::upsertCreatorPlatform(transaction, platform->fields());
    if (const auto *goal = as<CanonicalCreatorPlatformGoalPayload>(payload))
        return c::upsertCreatorPlatformGoal(transaction, goal->fields());
    if (const auto *event = as<CanonicalCreatorPlatformGoalProgressEventPayload>(payload))
        return c::upsertCreatorPlatformGoalProgressEvent(transaction, event->fields());
    if (const auto *stage = as<CanonicalCreatorProductionStagePayload>(payload))
        return c::upsertCreatorProductionStage(transaction, stage->fields());
    if (const auto *status = as<CanonicalCreatorCollaborationStatusPayload>(payload))
        return c::upsertCreatorCollaborationStatus(transaction, status->fields());
    if (const auto *collaboration = as<CanonicalCreatorCollaborationPayload>(payload))
        return c::upsertCreatorCollaboration(transaction, collaboration->fields());
    namespace f = custom_field_upserts;
    // These four writers take the payload object itself and not its fields.
    if (const auto *definition = as<CanonicalCreatorCustomFieldDefinitionPayload>(payload))
        return f::upsertCreatorCustomFieldDefinition(transaction, *definition);
    if (const auto *value = as<CanonicalCreatorCustomFieldValuePayload>(payload))
        return f::upsertCreatorCustomFieldValue(transaction, *value);
    if (const auto *package = as<CanonicalCreatorWorkflowPackagePayload>(payload))
        return f::upsertCreatorWorkflowPackage(transaction, *package);
    if (const auto *application = as<CanonicalCreatorWorkflowApplicationPayload>(payload))
        return f::upsertCreatorWorkflowApplication(transaction, *application);
    // The workspace document is written right here: its content becomes JSON text in one column
    // and its creation time UTC text, and the row is matched by sync id.
    if (const auto *document = as<CanonicalCreatorWorkspaceDocumentPayload>(payload))
        return sync_rows::upsertBySyncId(transaction, u"creator_workspace_documents"_s, document->syncId(),
                                         {{u"document_json"_s, writeJson(document->fields().document)},
                                          {u"package_seed"_s, document->fields().packageSeed},
                                          {u"created_at"_s, document->fields().createdAt.toUtc().toIsoString()}});
    // The note adapters belong to the repositories and take the wire form of the payload.
    // Documents and folders share one adapter, while links have their own.
    if (const auto *note = as<CanonicalNoteDocumentPayload>(payload))
        return SqliteNotesSyncAdapter::applyDocument(transaction, note->wire());
    if (const auto *link = as<CanonicalNoteLinkPayload>(payload))
        return SqliteNoteLinksSyncAdapter::apply(transaction, link->wire());
    if (const auto *folder = as<CanonicalNoteFolderPayload>(payload))
        return SqliteNotesSyncAdapter::applyFolder(transaction, folder->wire());
    // Reached by a payload class without a branch above. Throwing keeps the change from passing as
    // applied when nothing was written, so a new payload class needs a branch here, and an entry
    // in references() if it points to other entities.
    throw SyncApplyException(entityType + u'/' + payload.syncId()
                             + u" için bu kurulumda yerel yazıcı yok; değişiklik uygulanmadı."_s);
}

} // namespace orvel::inbound_upserts
