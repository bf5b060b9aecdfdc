/*
 * Holds the catalogue that says how sync treats each persistent table, and answers lookups on it.
 * buildDescriptors lists the rows through entity, for types pushed on their own, and table, for
 * the rest; descriptors keeps that list for the life of the process. The map by name, the
 * capability map and the ordered entity types are derived from it on first use, and
 * isCanonicalEntityType builds its set from the ordered list. A change to the one list therefore
 * reaches all the lookups.
 */
#include "sync/sync_entity_registry.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using C = SyncEntityClassification;

// An entity type of its own, pushed at `rank`, with the capability it needs or none.
SyncPersistentTableDescriptor entity(const char16_t *table, int rank, const char16_t *description,
                                     const char16_t *capability = nullptr)
{
    // Values go in by position, so their order must match the descriptor's fields. A null
    // capability has to become an empty optional: an empty string would count as a requirement and
    // put the type into requiredCapabilityByEntityType.
    return {QString::fromUtf16(table), C::canonicalCapability, QString::fromUtf16(description), rank,
            capability ? std::optional<QString>(QString::fromUtf16(capability)) : std::nullopt};
}

// A table with neither rank nor capability. It can be found by name but stays out of the ordered
// entity types, so isCanonicalEntityType answers false for it whatever its classification.
SyncPersistentTableDescriptor table(const char16_t *name, C classification, const char16_t *description)
{
    return {QString::fromUtf16(name), classification, QString::fromUtf16(description), std::nullopt, std::nullopt};
}

// The rank, not the classification, makes a table an entity type. note_blocks and
// routine_platforms are classed canonicalCapability like the ranked tables, yet they are built
// with table because their content travels inside other payloads; a rank would list them as types
// of their own. The other unranked rows are blocked, derived or device-local.
std::vector<SyncPersistentTableDescriptor> buildDescriptors()
{
    // Capabilities named by more than one entity are constants, so the tables that share one
    // cannot drift apart: organization covers tags, task_tag_links, task_saved_filters and
    // task_saved_searches. One needed by a single entity is written in its row. note_links names
    // notes-links-v1 and not the constant notes, so it is a separate requirement from the one on
    // note_folders and note_documents.
    const char16_t *const organization = u"task-organization-v1";
    const char16_t *const recurrence = u"task-recurrence-v1";
    const char16_t *const collaborations = u"creator-collaborations-v1";
    const char16_t *const collaborationLinks = u"creator-collaboration-links-v1";
    const char16_t *const workflowPackages = u"creator-workflow-packages-v1";
    const char16_t *const customFields = u"creator-custom-fields-v1";
    const char16_t *const notes = u"notes-v1";
    // Ranks run from 0 to 42 without gaps or repeats, and only the number counts, since the
    // ordered list is sorted by it. tags is 4 and tasks 18, so task_tag_links at 19 comes after
    // both ends of its relation; note_folders, note_documents and note_links follow one another at
    // 40, 41 and 42 in the same way. A new type that existing ones depend on needs a lower rank
    // than theirs, which means renumbering the rows after it.
    return {
        entity(u"categories", 0, u"Core category tree and ordering state."),
        entity(u"creator_device_categories", 1, u"Canonical Creator inventory taxonomy and ordering state."),
        entity(u"creator_devices", 2, u"Canonical Creator inventory records and category relation."),
        entity(u"creator_platforms", 3, u"Canonical Creator platform identity and priority."),
        entity(u"tags", 4, u"Canonical task tag identity, name and ordering state.", organization),
        entity(u"task_recurrence_series", 5, u"Canonical recurrence rule and task-template state.", recurrence),
        entity(u"routines", 6, u"Core routine definitions with category relations."),
        entity(u"creator_platform_goals", 7, u"Canonical Creator platform target metadata."),
        entity(u"creator_platform_goal_progress_events", 8,
               u"Immutable manual target progress events merge concurrent changes."),
        entity(u"creator_production_stages", 9, u"Optional user-defined production stages with legacy base states.",
               u"creator-production-stages-v1"),
        entity(u"creator_content_ideas", 10, u"Canonical Creator idea metadata and legacy Markdown document body."),
        entity(u"creator_idea_tasks", 11, u"Canonical Creator paragraph/todo block graph with stable identity."),
        entity(u"creator_time_entries", 12,
               u"Canonical immutable Creator idea/task timer history with category and platform attribution."),
        entity(u"creator_platform_devices", 13, u"Canonical Creator platform-to-device relation graph."),
        entity(u"creator_platform_ideas", 14, u"Canonical Creator platform-to-idea relation graph."),
        entity(u"creator_device_ideas", 15, u"Canonical Creator device-to-idea relation graph."),
        entity(u"focus_weekly_goals", 16, u"Canonical weekly focus targets, limits and category/platform scopes."),
        entity(u"routine_completion_tokens", 17, u"Independent completion events used to merge concurrent counts."),
        entity(u"tasks", 18, u"Core task tree and task state."),
        entity(u"task_tag_links", 19, u"Canonical deterministic task-to-tag relation.", organization),
        entity(u"task_recurrence_overrides", 20, u"Canonical single and future recurrence exceptions.", recurrence),
        entity(u"task_recurrence_completion_tokens", 21, u"Immutable recurrence occurrence completion events.",
               recurrence),
        entity(u"task_saved_filters", 22, u"Canonical named smart-filter definitions.", organization),
        entity(u"task_saved_searches", 23, u"Canonical named searches and optional filter references.", organization),
        entity(u"category_time_entries", 24, u"Direct category time history."),
        entity(u"routine_time_entries", 25, u"Core routine time history."),
        entity(u"time_entries", 26, u"Core task time history."),
        entity(u"budget_entries", 27, u"Canonical budget income and expense records."),
        entity(u"budget_categories", 28, u"Canonical named budget taxonomy and ordering state."),
        entity(u"budget_subscriptions", 29, u"Canonical recurring budget obligations."),
        entity(u"creator_collaboration_statuses", 30,
               u"Canonical reusable, user-defined Creator collaboration statuses.", collaborations),
        entity(u"creator_collaborations", 31, u"Canonical Creator collaboration records with optional status.",
               collaborations),
        entity(u"creator_workspace_documents", 32,
               u"Canonical Creator workspace template/layout documents with stable cross-device identity.",
               u"creator-workspace-v1"),
        entity(u"platform_time_entries", 33, u"Direct Creator platform time, independent of content ideas.",
               u"creator-platform-time-v1"),
        entity(u"creator_collaboration_ideas", 34,
               u"Explicit collaboration-to-content links; no implicit platform links.", collaborationLinks),
        entity(u"creator_collaboration_devices", 35, u"Explicit collaboration-to-inventory links.",
               collaborationLinks),
        entity(u"creator_workflow_packages", 36, u"Independent user-defined workflow recipe snapshots.",
               workflowPackages),
        entity(u"creator_workflow_applications", 37,
               u"Independent application history survives recipe and target removal.", workflowPackages),
        entity(u"creator_custom_field_definitions", 38,
               u"User-defined fields with stable scope, type and option identities.", customFields),
        entity(u"creator_custom_field_values", 39, u"Independent per-field values; null clears without deleting identity.",
               customFields),
        entity(u"note_folders", 40, u"Independent Notes folder tree.", notes),
        entity(u"note_documents", 41, u"Complete independent Notes document including ordered content.", notes),
        entity(u"note_links", 42, u"Optional independent note-to-category/content relationship.", u"notes-links-v1"),

        table(u"note_blocks", C::canonicalCapability, u"Transported atomically inside note_documents, never independently."),
        table(u"routine_platforms", C::canonicalCapability,
              u"Routine-to-platform relation is transported inside canonical routine payloads."),
        table(u"focus_sessions", C::blockedLocalOnly, u"Legacy focus-session storage; no V1 canonical payload."),
        table(u"timer_entry_trash", C::blockedLocalOnly,
              u"Recoverable local timer deletions; restoring creates a new canonical timer snapshot."),
        table(u"daily_records", C::derived, u"Daily chain/meaningful-task summary rebuilt from core events."),
        table(u"routine_completions", C::derived, u"Legacy aggregate rebuilt from routine completion tokens."),
        table(u"focus_daily_totals", C::derived, u"Incremental daily Focus rollup rebuilt from time history."),
        table(u"focus_daily_allocations", C::derived,
              u"Device-local per-entry/day allocation projection rebuilt from canonical timer history."),
        table(u"focus_task_totals", C::derived, u"Task Focus rollup rebuilt from time history."),
        table(u"focus_task_category_totals", C::derived, u"Task/category Focus rollup rebuilt from time history."),
        table(u"focus_task_platform_totals", C::derived, u"Task/platform Focus rollup rebuilt from time history."),
        table(u"focus_routine_entry_totals", C::derived, u"Routine Focus rollup rebuilt from canonical timer history."),
        table(u"focus_category_entry_totals", C::derived, u"Category Focus rollup rebuilt from canonical timer history."),
        table(u"creator_platform_entry_totals", C::derived,
              u"Creator platform summary rollup rebuilt from canonical timer history."),
        table(u"focus_weekly_scope_totals", C::derived, u"Completed-week scope totals rebuilt from canonical history."),
        table(u"creator_content_ideas_fts", C::derived, u"SQLite full-text search index rebuilt from Creator ideas."),
        table(u"note_content_identities", C::deviceLocal, u"Retained content ownership including recoverable retired IDs."),
        table(u"local_note_revisions", C::deviceLocal, u"Local canonical and unapplied-remote Notes recovery history."),
        table(u"local_note_drafts", C::deviceLocal, u"Account/editor-instance scoped private recovery drafts."),
        table(u"local_document_recovery_scope", C::deviceLocal,
              u"Stable local database identity for document recovery sessions."),
        table(u"local_document_drafts", C::deviceLocal, u"Uncommitted per-session document drafts, never canonical mutations."),
        table(u"local_document_revisions", C::deviceLocal,
              u"Immutable local document checkpoints retained with the database."),
        table(u"local_document_sync_conflicts", C::deviceLocal,
              u"Durable local and incoming document conflict copies; no Sync payloads."),
        table(u"local_document_snapshot_blobs", C::deviceLocal,
              u"Content-addressed bodies of local revisions and conflict copies."),
        table(u"app_settings", C::deviceLocal, u"Presentation and device preferences."),
        table(u"creator_definition_deletions", C::deviceLocal,
              u"Account-scoped observed deletion memory for additive Creator packages; retained in backups, never "
              u"transported."),
        table(u"active_timer", C::deviceLocal, u"Single active timer belongs to one running installation."),
        table(u"sync_metadata", C::deviceLocal, u"Installation identity, account binding and cursor state."),
        table(u"sync_outbox", C::deviceLocal, u"Local mutation transport queue and retry state."),
        table(u"local_sync_ack_receipts", C::deviceLocal,
              u"Bounded installation-local fingerprints that bridge push ACKs to exact own pull echoes."),
        table(u"sync_conflicts", C::deviceLocal, u"Local conflict review and resolution history."),
        table(u"sync_snapshot_state", C::deviceLocal, u"In-progress local bootstrap snapshot cursor."),
        table(u"sync_snapshot_items", C::deviceLocal, u"In-progress local bootstrap snapshot items."),
        table(u"sync_inbox_page", C::deviceLocal, u"Durably staged pull-page envelope awaiting atomic apply."),
        table(u"sync_inbox_items", C::deviceLocal, u"Durably staged pull mutations awaiting atomic apply."),
        table(u"focus_daily_rollup_deferral", C::deviceLocal,
              u"Row that holds the daily Focus triggers back inside one restore's transaction; empty otherwise."),
        table(u"local_schema_maintenance", C::deviceLocal,
              u"Local marker that prevents completed schema maintenance from running on every startup."),
    };
}

} // namespace

// Puts the enum's name and a dot before the code from toCode, so the result is not interchangeable
// with the bare code.
QString describe(SyncEntityClassification classification)
{
    return u"SyncEntityClassification."_s + toCode(classification);
}

// Built on the first call and not changed afterwards, so pointers into the vector stay valid,
// which canonicalEntityTypesInDependencyOrder relies on while it sorts. C++ initialises a local
// static once even when several threads arrive together, so callers need no lock for it.
const std::vector<SyncPersistentTableDescriptor> &SyncPersistentTableRegistry::descriptors()
{
    static const std::vector<SyncPersistentTableDescriptor> all = buildDescriptors();
    return all;
}

// Covers ranked and unranked rows alike, so a hit means that the table is catalogued, not that it
// is synced: active_timer is found here just as tasks is.
const QHash<QString, SyncPersistentTableDescriptor> &SyncPersistentTableRegistry::byTableName()
{
    static const QHash<QString, SyncPersistentTableDescriptor> map = [] {
        QHash<QString, SyncPersistentTableDescriptor> byName;
        // QHash::insert replaces an existing entry, so a table name listed twice would keep only
        // its last row here while the vector still held both.
        for (const SyncPersistentTableDescriptor &descriptor : descriptors())
            byName.insert(descriptor.tableName, descriptor);
        return byName;
    }();
    return map;
}

// Only types that name a capability have an entry. tags maps to task-organization-v1 and
// categories is absent, so a missing key means either no requirement or a name that is no entity
// type; isCanonicalEntityType tells the two apart.
const QHash<QString, QString> &SyncPersistentTableRegistry::requiredCapabilityByEntityType()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> capabilities;
        for (const SyncPersistentTableDescriptor &descriptor : descriptors()) {
            if (descriptor.requiredCapability)
                capabilities.insert(descriptor.tableName, *descriptor.requiredCapability);
        }
        return capabilities;
    }();
    return map;
}

// Gives the ranked names from categories, rank 0, to note_links, rank 42. Tables without a rank
// are left out, note_blocks among them.
const std::vector<QString> &SyncPersistentTableRegistry::canonicalEntityTypesInDependencyOrder()
{
    static const std::vector<QString> names = [] {
        std::vector<const SyncPersistentTableDescriptor *> ranked;
        // The loop variable has to stay a reference: the pointers collected here must point into
        // the static vector, and the address of a copy would dangle after each pass.
        for (const SyncPersistentTableDescriptor &descriptor : descriptors()) {
            if (descriptor.dependencyRank)
                ranked.push_back(&descriptor);
        }
        // The key dereferences the rank, which is allowed only because unranked rows were filtered
        // out above. std::ranges::sort is not stable, so two types with the same rank would come
        // out in an unspecified order; ranks must stay distinct.
        std::ranges::sort(ranked, {}, [](const auto *descriptor) { return *descriptor->dependencyRank; });
        std::vector<QString> ordered;
        for (const SyncPersistentTableDescriptor *descriptor : ranked)
            ordered.push_back(descriptor->tableName);
        return ordered;
    }();
    return names;
}

// Compares the exact, case-sensitive table name: tasks and note_documents give true, while
// note_blocks, app_settings and an unknown name give false.
bool SyncPersistentTableRegistry::isCanonicalEntityType(const QString &entityType)
{
    // A set makes each test one hash lookup instead of a scan of the list. Its first use builds
    // the ordered list and, through it, the descriptors; that chain must stay one-way, because
    // entering a local static again during its own initialisation is undefined behaviour.
    static const QSet<QString> set = [] {
        const std::vector<QString> &ordered = canonicalEntityTypesInDependencyOrder();
        return QSet<QString>(ordered.begin(), ordered.end());
    }();
    return set.contains(entityType);
}

} // namespace orvel
