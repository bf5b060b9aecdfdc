/*
 * Maps each synchronised entity type to the pair of functions that encode its rows and decode its
 * payloads. Small adapters give the differently typed codecs one common shape, and the finished
 * table is built once, on the first lookup. The encoder and the decoder classes both go through
 * canonicalPayloadEntity, so a new entity becomes known to both with a single entry here. The
 * table also marks the entities whose encoded payload needs no further decoder check.
 */
#include "sync/codec/canonical_payload_dispatch.h"

#include "sync/codec/budget_category_payload.h"
#include "sync/codec/budget_entry_payload.h"
#include "sync/codec/budget_subscription_payload.h"
#include "sync/codec/category_payload.h"
#include "sync/codec/creator_collaboration_payload.h"
#include "sync/codec/creator_content_idea_payload.h"
#include "sync/codec/creator_custom_field_payloads.h"
#include "sync/codec/creator_device_payload.h"
#include "sync/codec/creator_idea_task_payload.h"
#include "sync/codec/creator_ordered_name_payloads.h"
#include "sync/codec/creator_platform_payloads.h"
#include "sync/codec/creator_relation_payload.h"
#include "sync/codec/creator_workflow_payloads.h"
#include "sync/codec/creator_workspace_document_payload.h"
#include "sync/codec/creator_time_entry_payload.h"
#include "sync/codec/focus_weekly_goal_payload.h"
#include "sync/codec/note_payloads.h"
#include "sync/codec/owner_time_entry_payloads.h"
#include "sync/codec/routine_completion_token_payload.h"
#include "sync/codec/routine_payload.h"
#include "sync/codec/routine_time_entry_payload.h"
#include "sync/codec/tag_payload.h"
#include "sync/codec/task_payload.h"
#include "sync/codec/task_recurrence_completion_token_payload.h"
#include "sync/codec/task_recurrence_override_payload.h"
#include "sync/codec/task_recurrence_series_payload.h"
#include "sync/codec/task_saved_filter_payload.h"
#include "sync/codec/task_saved_search_payload.h"
#include "sync/codec/task_tag_link_payload.h"
#include "sync/codec/task_time_entry_payload.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An entity whose decoder returns its typed payload by value.
template <class Payload>
CanonicalPayloadEntity entityOf(Json (*encode)(const SqlRow &, LocalSyncIdResolver &),
                                Payload (*decode)(const Json &))
{
    // The captured decode is a plain function pointer, so the adapter depends on no object's
    // lifetime. The declared return type matters: it turns the pointer to the concrete payload
    // into one to the const base, which every entity's decoder can share.
    return {encode, [decode](const Json &payload) -> std::unique_ptr<const CanonicalInboundPayload> {
                // The decoder runs before anything is allocated for its result, so a refusal
                // simply passes through. On success the value is moved into the heap object, which
                // the base's virtual destructor lets callers delete through the base pointer.
                return std::make_unique<Payload>(decode(payload));
            }};
}

// The creator relation tables share one encoder and one decoder that need the entity type as an
// extra argument. Their signatures therefore do not fit entityOf, and this adapter supplies the
// missing argument.
CanonicalPayloadEntity relationEntity(const QString &entityType)
{
    // Both lambdas capture the type by value. The parameter refers to a string that lives only
    // during the loop in entitiesByType, while the lambdas stay in the table long after it, so
    // capturing by reference would leave them dangling.
    return {[entityType](const SqlRow &row, LocalSyncIdResolver &resolver) {
                return encodeCreatorRelationPayload(entityType, row, resolver);
            },
            [entityType](const Json &payload) -> std::unique_ptr<const CanonicalInboundPayload> {
                // The result is one payload class for all relation types; the captured type tells
                // the shared decoder which relation it is reading.
                return std::make_unique<CanonicalCreatorRelationPayload>(
                    decodeCreatorRelationPayload(entityType, payload));
            }};
}

// Builds the table in three steps: the entities with codecs of their own, then the relations, then
// the decoder flags. The flags must come last because they change entries that already have to
// exist.
QHash<QString, CanonicalPayloadEntity> entitiesByType()
{
    // The keys are the entity type names that callers pass, matched exactly and with regard to
    // case. Some differ from the codec's name: "time_entries" holds the task time entries, while
    // routines, categories and platforms have their own keys. Neither adapter sets
    // encodesThroughDecoder, so an entry keeps the default until the last loop.
    QHash<QString, CanonicalPayloadEntity> entities{
        {u"note_links"_s, entityOf(encodeNoteLinkPayload, decodeNoteLinkPayload)},
        {u"note_folders"_s, entityOf(encodeNoteFolderPayload, decodeNoteFolderPayload)},
        {u"note_documents"_s, entityOf(encodeNoteDocumentPayload, decodeNoteDocumentPayload)},
        {u"categories"_s, entityOf(encodeCategoryPayload, decodeCategoryPayload)},
        {u"tasks"_s, entityOf(encodeTaskPayload, decodeTaskPayload)},
        {u"task_recurrence_series"_s, entityOf(encodeTaskRecurrenceSeriesPayload, decodeTaskRecurrenceSeriesPayload)},
        {u"task_recurrence_overrides"_s,
         entityOf(encodeTaskRecurrenceOverridePayload, decodeTaskRecurrenceOverridePayload)},
        {u"task_recurrence_completion_tokens"_s,
         entityOf(encodeTaskRecurrenceCompletionTokenPayload, decodeTaskRecurrenceCompletionTokenPayload)},
        {u"tags"_s, entityOf(encodeTagPayload, decodeTagPayload)},
        {u"task_tag_links"_s, entityOf(encodeTaskTagLinkPayload, decodeTaskTagLinkPayload)},
        {u"task_saved_filters"_s, entityOf(encodeTaskSavedFilterPayload, decodeTaskSavedFilterPayload)},
        {u"task_saved_searches"_s, entityOf(encodeTaskSavedSearchPayload, decodeTaskSavedSearchPayload)},
        {u"routines"_s, entityOf(encodeRoutinePayload, decodeRoutinePayload)},
        {u"routine_completion_tokens"_s,
         entityOf(encodeRoutineCompletionTokenPayload, decodeRoutineCompletionTokenPayload)},
        {u"time_entries"_s, entityOf(encodeTaskTimeEntryPayload, decodeTaskTimeEntryPayload)},
        {u"routine_time_entries"_s, entityOf(encodeRoutineTimeEntryPayload, decodeRoutineTimeEntryPayload)},
        {u"category_time_entries"_s, entityOf(encodeCategoryTimeEntryPayload, decodeCategoryTimeEntryPayload)},
        {u"platform_time_entries"_s, entityOf(encodePlatformTimeEntryPayload, decodePlatformTimeEntryPayload)},
        {u"budget_entries"_s, entityOf(encodeBudgetEntryPayload, decodeBudgetEntryPayload)},
        {u"budget_categories"_s, entityOf(encodeBudgetCategoryPayload, decodeBudgetCategoryPayload)},
        {u"budget_subscriptions"_s, entityOf(encodeBudgetSubscriptionPayload, decodeBudgetSubscriptionPayload)},
        {u"focus_weekly_goals"_s, entityOf(encodeFocusWeeklyGoalPayload, decodeFocusWeeklyGoalPayload)},
        {u"creator_platforms"_s, entityOf(encodeCreatorPlatformPayload, decodeCreatorPlatformPayload)},
        {u"creator_platform_goals"_s, entityOf(encodeCreatorPlatformGoalPayload, decodeCreatorPlatformGoalPayload)},
        {u"creator_platform_goal_progress_events"_s,
         entityOf(encodeCreatorPlatformGoalProgressEventPayload, decodeCreatorPlatformGoalProgressEventPayload)},
        {u"creator_device_categories"_s,
         entityOf(encodeCreatorDeviceCategoryPayload, decodeCreatorDeviceCategoryPayload)},
        {u"creator_collaboration_statuses"_s,
         entityOf(encodeCreatorCollaborationStatusPayload, decodeCreatorCollaborationStatusPayload)},
        {u"creator_production_stages"_s,
         entityOf(encodeCreatorProductionStagePayload, decodeCreatorProductionStagePayload)},
        {u"creator_workflow_packages"_s,
         entityOf(encodeCreatorWorkflowPackagePayload, decodeCreatorWorkflowPackagePayload)},
        {u"creator_workflow_applications"_s,
         entityOf(encodeCreatorWorkflowApplicationPayload, decodeCreatorWorkflowApplicationPayload)},
        {u"creator_custom_field_definitions"_s,
         entityOf(encodeCreatorCustomFieldDefinitionPayload, decodeCreatorCustomFieldDefinitionPayload)},
        {u"creator_custom_field_values"_s,
         entityOf(encodeCreatorCustomFieldValuePayload, decodeCreatorCustomFieldValuePayload)},
        {u"creator_collaborations"_s,
         entityOf(encodeCreatorCollaborationPayload, decodeCreatorCollaborationPayload)},
        {u"creator_devices"_s, entityOf(encodeCreatorDevicePayload, decodeCreatorDevicePayload)},
        {u"creator_content_ideas"_s, entityOf(encodeCreatorContentIdeaPayload, decodeCreatorContentIdeaPayload)},
        {u"creator_workspace_documents"_s,
         entityOf(encodeCreatorWorkspaceDocumentPayload, decodeCreatorWorkspaceDocumentPayload)},
        {u"creator_idea_tasks"_s, entityOf(encodeCreatorIdeaTaskPayload, decodeCreatorIdeaTaskPayload)},
        {u"creator_time_entries"_s, entityOf(encodeCreatorTimeEntryPayload, decodeCreatorTimeEntryPayload)},
    };
    // Each pass makes a separate entry bound to its own name, so "creator_device_ideas" and
    // "creator_platform_ideas" run the same functions with different types. A name already in the
    // table would have its entry replaced by insert.
    for (const QString &link : {u"creator_platform_devices"_s, u"creator_platform_ideas"_s, u"creator_device_ideas"_s,
                                u"creator_collaboration_ideas"_s, u"creator_collaboration_devices"_s})
        entities.insert(link, relationEntity(link));
    // For these seven types CanonicalPayloadCodec::encodeReadable returns the encoder's result at
    // once instead of decoding it again. Set the flag only for an encoder that already puts its
    // payload through the decoder; otherwise a payload that other devices refuse could leave this
    // one. Each name must also match a key above, because operator[] adds an entry without an
    // encoder or decoder for a missing key, and the lookup would then report that type as known.
    for (const QString &type : {u"note_links"_s, u"note_folders"_s, u"note_documents"_s,
                                u"creator_workflow_packages"_s, u"creator_workflow_applications"_s,
                                u"creator_custom_field_definitions"_s, u"creator_custom_field_values"_s})
        entities[type].encodesThroughDecoder = true;
    return entities;
}

} // namespace

// Gives null for an unknown type and leaves the error to the caller, since the encoder and the
// decoder throw different exceptions with different texts. For "tasks" it gives the task entry;
// for "Tasks" it gives null.
const CanonicalPayloadEntity *canonicalPayloadEntity(const QString &entityType)
{
    // Built on the first call, and C++ guarantees that concurrent first calls wait for one
    // construction. The table is const from then on, so later lookups only read it.
    static const QHash<QString, CanonicalPayloadEntity> entities = entitiesByType();
    const auto found = entities.constFind(entityType);
    // The pointer leads into the static table, which is not modified after it is built. It
    // therefore stays valid after the call, and callers must not delete it.
    return found == entities.constEnd() ? nullptr : &found.value();
}

} // namespace orvel
