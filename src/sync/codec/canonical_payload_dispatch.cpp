#include "sync/codec/canonical_payload_dispatch.h"

#include "sync/codec/budget_category_payload.h"
#include "sync/codec/budget_entry_payload.h"
#include "sync/codec/budget_subscription_payload.h"
#include "sync/codec/category_payload.h"
#include "sync/codec/creator_relation_payload.h"
#include "sync/codec/creator_time_entry_payload.h"
#include "sync/codec/focus_weekly_goal_payload.h"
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
    return {encode, [decode](const Json &payload) -> std::unique_ptr<const CanonicalInboundPayload> {
                return std::make_unique<Payload>(decode(payload));
            }};
}

CanonicalPayloadEntity relationEntity(const QString &entityType)
{
    return {[entityType](const SqlRow &row, LocalSyncIdResolver &resolver) {
                return encodeCreatorRelationPayload(entityType, row, resolver);
            },
            [entityType](const Json &payload) -> std::unique_ptr<const CanonicalInboundPayload> {
                return std::make_unique<CanonicalCreatorRelationPayload>(
                    decodeCreatorRelationPayload(entityType, payload));
            }};
}

QHash<QString, CanonicalPayloadEntity> entitiesByType()
{
    QHash<QString, CanonicalPayloadEntity> entities{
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
        {u"creator_time_entries"_s, entityOf(encodeCreatorTimeEntryPayload, decodeCreatorTimeEntryPayload)},
    };
    for (const QString &link : {u"creator_platform_devices"_s, u"creator_platform_ideas"_s, u"creator_device_ideas"_s,
                                u"creator_collaboration_ideas"_s, u"creator_collaboration_devices"_s})
        entities.insert(link, relationEntity(link));
    return entities;
}

} // namespace

const CanonicalPayloadEntity *canonicalPayloadEntity(const QString &entityType)
{
    static const QHash<QString, CanonicalPayloadEntity> entities = entitiesByType();
    const auto found = entities.constFind(entityType);
    return found == entities.constEnd() ? nullptr : &found.value();
}

} // namespace orvel
