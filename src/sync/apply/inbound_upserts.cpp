#include "sync/apply/inbound_upserts.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/utils/json.h"
#include "data/repositories/sqlite_note_links_sync.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "sync/apply/immutable_time_rows.h"
#include "sync/apply/planner_upserts.h"
#include "sync/apply/sync_row_lookup.h"
#include "sync/codec/creator_workspace_document_payload.h"
#include "sync/codec/note_payloads.h"
#include "sync/failures/sync_store_exceptions.h"

#include <QHash>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel::inbound_upserts {
namespace {

// One reference a payload key holds: a sync id, a list of them, or the platform of each
// attribution; resolved in `table`.
struct Reference {
    enum Kind { single, list, attributions };
    const char *key;
    QString table;
    Kind kind = single;
};

const QHash<QString, std::vector<Reference>> &references()
{
    using R = Reference;
    static const QString categories = u"categories"_s;
    static const QString platforms = u"creator_platforms"_s;
    static const QString ideas = u"creator_content_ideas"_s;
    static const QString devices = u"creator_devices"_s;
    static const QString collaborations = u"creator_collaborations"_s;
    static const QHash<QString, std::vector<Reference>> table = {
        {u"categories"_s, {R{"parent_sync_id", categories}}},
        {u"tasks"_s,
         {R{"parent_sync_id", u"tasks"_s}, R{"category_sync_id", categories}, R{"platform_sync_id", platforms},
          R{"routine_sync_id", u"routines"_s}, R{"recurrence_series_sync_id", u"task_recurrence_series"_s}}},
        {u"task_recurrence_series"_s, {R{"category_sync_id", categories}, R{"platform_sync_id", platforms}}},
        {u"task_recurrence_completion_tokens"_s, {R{"series_sync_id", u"task_recurrence_series"_s}}},
        {u"task_tag_links"_s, {R{"task_sync_id", u"tasks"_s}, R{"tag_sync_id", u"tags"_s}}},
        {u"task_saved_searches"_s, {R{"filter_sync_id", u"task_saved_filters"_s}}},
        {u"routines"_s, {R{"category_sync_id", categories}, R{"platform_sync_ids", platforms, R::list}}},
        {u"routine_completion_tokens"_s, {R{"routine_sync_id", u"routines"_s}}},
        {u"time_entries"_s,
         {R{"task_sync_id", u"tasks"_s}, R{"category_sync_id", categories}, R{"platform_sync_id", platforms}}},
        {u"routine_time_entries"_s,
         {R{"routine_sync_id", u"routines"_s}, R{"category_sync_id", categories},
          R{"platform_attributions", platforms, R::attributions}}},
        {u"category_time_entries"_s, {R{"category_sync_id", categories}}},
        {u"platform_time_entries"_s, {R{"platform_sync_id", platforms}}},
        {u"focus_weekly_goals"_s,
         {R{"category_sync_ids", categories, R::list}, R{"limit_category_sync_ids", categories, R::list},
          R{"platform_sync_ids", platforms, R::list}, R{"limit_platform_sync_ids", platforms, R::list}}},
        {u"creator_platform_goals"_s, {R{"platform_sync_id", platforms}, R{"routine_sync_id", u"routines"_s}}},
        {u"creator_platform_goal_progress_events"_s, {R{"goal_sync_id", u"creator_platform_goals"_s}}},
        {u"creator_devices"_s, {R{"category_sync_id", u"creator_device_categories"_s}}},
        {u"creator_collaborations"_s, {R{"status_sync_id", u"creator_collaboration_statuses"_s}}},
        {u"creator_content_ideas"_s, {R{"production_stage_sync_id", u"creator_production_stages"_s}}},
        {u"creator_idea_tasks"_s, {R{"idea_sync_id", ideas}, R{"parent_task_sync_id", u"creator_idea_tasks"_s}}},
        {u"creator_platform_devices"_s, {R{"platform_sync_id", platforms}, R{"device_sync_id", devices}}},
        {u"creator_platform_ideas"_s, {R{"platform_sync_id", platforms}, R{"idea_sync_id", ideas}}},
        {u"creator_device_ideas"_s, {R{"device_sync_id", devices}, R{"idea_sync_id", ideas}}},
        {u"creator_collaboration_ideas"_s, {R{"collaboration_sync_id", collaborations}, R{"idea_sync_id", ideas}}},
        {u"creator_collaboration_devices"_s,
         {R{"collaboration_sync_id", collaborations}, R{"device_sync_id", devices}}},
    };
    return table;
}

std::optional<QString> textAt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return jsonText(it->get<std::string>());
}

bool present(SqlConnection &transaction, const QString &table, const QString &syncId)
{
    return sync_rows::entityId(transaction, table, syncId).has_value();
}

bool openNoteFolder(SqlConnection &transaction, const std::optional<QString> &folder)
{
    return !folder
        || !transaction
                .query(u"SELECT 1 FROM note_folders WHERE sync_id = ? AND trashed_at IS NULL LIMIT 1"_s, {*folder})
                .empty();
}

bool resolves(SqlConnection &transaction, const Reference &reference, const Json &map)
{
    const auto it = map.find(reference.key);
    if (it == map.end() || it->is_null())
        return true;
    switch (reference.kind) {
    case Reference::single:
        return present(transaction, reference.table, jsonText(it->get<std::string>()));
    case Reference::list:
        for (const Json &item : *it)
            if (!present(transaction, reference.table, jsonText(item.get<std::string>())))
                return false;
        return true;
    case Reference::attributions:
        for (const Json &item : *it)
            if (!present(transaction, reference.table, jsonText(item.at("platform_sync_id").get<std::string>())))
                return false;
        return true;
    }
    return true;
}

bool overrideSnapshotResolved(SqlConnection &transaction, const Json &map)
{
    const QString syncId = textAt(map, "sync_id").value_or(QString());
    const Json snapshot = map.value("snapshot", Json::object());
    const std::pair<const char *, QString> keys[] = {{"category_sync_id", u"categories"_s},
                                                     {"platform_sync_id", u"creator_platforms"_s}};
    for (const auto &[key, table] : keys) {
        const auto it = snapshot.find(key);
        if (it == snapshot.end() || it->is_null())
            continue;
        const QString value = it->is_string() ? jsonText(it->get<std::string>()) : QString();
        if (value.trimmed().isEmpty() || value.size() > 256)
            throw SyncApplyException(u"task_recurrence_overrides/"_s + syncId + u".snapshot."_s
                                     + QLatin1StringView(key) + u" geçersiz."_s);
        if (!present(transaction, table, value))
            return false;
    }
    return true;
}

// The references whose table depends on another key of the payload.
bool targetResolved(SqlConnection &transaction, const QString &entityType, const Json &map)
{
    const std::optional<QString> target = textAt(map, "target_sync_id");
    if (entityType == u"creator_time_entries"_s) {
        const QString type = textAt(map, "target_type").value_or(QString());
        return present(transaction, type == u"idea"_s ? u"creator_content_ideas"_s : u"creator_idea_tasks"_s,
                       target.value_or(QString()));
    }
    if (entityType == u"creator_custom_field_values"_s) {
        static const QHash<QString, QString> owners = {{u"inventory"_s, u"creator_devices"_s},
                                                       {u"idea"_s, u"creator_content_ideas"_s},
                                                       {u"collaboration"_s, u"creator_collaborations"_s}};
        const QString owner = owners.value(textAt(map, "scope").value_or(QString()));
        return !owner.isEmpty() && present(transaction, owner, target.value_or(QString()));
    }
    if (entityType == u"note_links"_s) {
        const bool category = textAt(map, "target_type") == u"category"_s;
        return present(transaction, category ? u"categories"_s : u"creator_content_ideas"_s,
                       target.value_or(QString()));
    }
    return true;
}

template <class Payload>
const Payload *as(const CanonicalInboundPayload &payload)
{
    return dynamic_cast<const Payload *>(&payload);
}

} // namespace

bool dependenciesResolved(SqlConnection &transaction, const QString &entityType, const Json &map)
{
    if (const auto found = references().constFind(entityType); found != references().constEnd())
        for (const Reference &reference : *found)
            if (!resolves(transaction, reference, map))
                return false;
    if (entityType == u"task_recurrence_overrides"_s)
        return present(transaction, u"task_recurrence_series"_s, textAt(map, "series_sync_id").value_or(QString()))
            && overrideSnapshotResolved(transaction, map);
    if (entityType == u"creator_time_entries"_s)
        return present(transaction, u"creator_content_ideas"_s, textAt(map, "idea_sync_id").value_or(QString()))
            && targetResolved(transaction, entityType, map) && resolves(transaction, {"category_sync_id", u"categories"_s}, map)
            && resolves(transaction, {"platform_attributions", u"creator_platforms"_s, Reference::attributions}, map);
    if (entityType == u"creator_custom_field_values"_s)
        return present(transaction, u"creator_custom_field_definitions"_s,
                       textAt(map, "field_sync_id").value_or(QString()))
            && targetResolved(transaction, entityType, map);
    if (entityType == u"note_documents"_s)
        return openNoteFolder(transaction, textAt(map, "folder_sync_id"));
    if (entityType == u"note_folders"_s)
        return openNoteFolder(transaction, textAt(map, "parent_sync_id"));
    if (entityType == u"note_links"_s)
        return present(transaction, u"note_documents"_s, textAt(map, "note_sync_id").value_or(QString()))
            && targetResolved(transaction, entityType, map);
    return true;
}

void applyUpsert(SqlConnection &transaction, const QString &entityType, const CanonicalInboundPayload &payload)
{
    namespace p = planner_upserts;
    namespace t = immutable_time_rows;
    if (const auto *category = as<CanonicalCategoryPayload>(payload))
        return p::upsertCategory(transaction, category->fields());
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
    if (const auto *document = as<CanonicalCreatorWorkspaceDocumentPayload>(payload))
        return sync_rows::upsertBySyncId(transaction, u"creator_workspace_documents"_s, document->syncId(),
                                         {{u"document_json"_s, writeJson(document->fields().document)},
                                          {u"package_seed"_s, document->fields().packageSeed},
                                          {u"created_at"_s, document->fields().createdAt.toUtc().toIsoString()}});
    if (const auto *note = as<CanonicalNoteDocumentPayload>(payload))
        return SqliteNotesSyncAdapter::applyDocument(transaction, note->wire());
    if (const auto *link = as<CanonicalNoteLinkPayload>(payload))
        return SqliteNoteLinksSyncAdapter::apply(transaction, link->wire());
    if (const auto *folder = as<CanonicalNoteFolderPayload>(payload))
        return SqliteNotesSyncAdapter::applyFolder(transaction, folder->wire());
    throw SyncApplyException(entityType + u'/' + payload.syncId()
                             + u" için bu kurulumda yerel yazıcı yok; değişiklik uygulanmadı."_s);
}

} // namespace orvel::inbound_upserts
