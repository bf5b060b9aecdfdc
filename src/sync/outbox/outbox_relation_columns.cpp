/*
 * Maps an entity type to the columns of its local row that hold local ids of other rows, with the
 * table those ids point into and the form they are stored in. One constant table carries the whole
 * mapping: a lookup by type hands out a reference into it, and a second function walks it to
 * collect the distinct tables an id resolver has to cover. A new entry therefore reaches both
 * without further edits. Only a timer target needs more, because its ids can point into a second
 * table that its entry does not name.
 */
#include "sync/outbox/outbox_relation_columns.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using K = RelationColumnKind;

const QHash<QString, std::vector<RelationColumn>> &relationTable()
{
    // Built on the first call, once even when threads race for it, and never changed afterwards,
    // so references into it stay valid. An entry without a third value is a single id. A routines
    // row with category_id 3 and platform_ids [4,9] thus names categories row 3 and
    // creator_platforms rows 4 and 9.
    static const QHash<QString, std::vector<RelationColumn>> table = {
        {u"categories"_s, {{u"parent_id"_s, u"categories"_s}}},
        {u"focus_weekly_goals"_s,
         {{u"category_ids"_s, u"categories"_s, K::list},
          {u"platform_ids"_s, u"creator_platforms"_s, K::list},
          {u"limit_category_ids"_s, u"categories"_s, K::list},
          {u"limit_platform_ids"_s, u"creator_platforms"_s, K::list}}},
        {u"creator_devices"_s, {{u"category_id"_s, u"creator_device_categories"_s}}},
        {u"creator_custom_field_values"_s,
         {{u"device_id"_s, u"creator_devices"_s},
          {u"idea_id"_s, u"creator_content_ideas"_s},
          {u"collaboration_id"_s, u"creator_collaborations"_s}}},
        {u"creator_platform_goals"_s, {{u"platform_id"_s, u"creator_platforms"_s}, {u"routine_id"_s, u"routines"_s}}},
        {u"creator_platform_goal_progress_events"_s, {{u"goal_id"_s, u"creator_platform_goals"_s}}},
        {u"creator_idea_tasks"_s,
         {{u"idea_id"_s, u"creator_content_ideas"_s}, {u"parent_id"_s, u"creator_idea_tasks"_s}}},
        {u"creator_time_entries"_s,
         {{u"idea_id"_s, u"creator_content_ideas"_s},
          {u"target_id"_s, u"creator_content_ideas"_s, K::creatorTimerTarget},
          {u"category_id"_s, u"categories"_s},
          {u"platform_attributions"_s, u"creator_platforms"_s, K::platformAttributions}}},
        {u"creator_platform_devices"_s,
         {{u"platform_id"_s, u"creator_platforms"_s}, {u"device_id"_s, u"creator_devices"_s}}},
        {u"creator_platform_ideas"_s,
         {{u"platform_id"_s, u"creator_platforms"_s}, {u"idea_id"_s, u"creator_content_ideas"_s}}},
        {u"creator_device_ideas"_s,
         {{u"device_id"_s, u"creator_devices"_s}, {u"idea_id"_s, u"creator_content_ideas"_s}}},
        {u"creator_collaboration_ideas"_s,
         {{u"collaboration_id"_s, u"creator_collaborations"_s}, {u"idea_id"_s, u"creator_content_ideas"_s}}},
        {u"creator_collaboration_devices"_s,
         {{u"collaboration_id"_s, u"creator_collaborations"_s}, {u"device_id"_s, u"creator_devices"_s}}},
        {u"tasks"_s,
         {{u"parent_id"_s, u"tasks"_s},
          {u"category_id"_s, u"categories"_s},
          {u"platform_id"_s, u"creator_platforms"_s},
          {u"routine_id"_s, u"routines"_s},
          {u"recurrence_series_id"_s, u"task_recurrence_series"_s}}},
        {u"task_recurrence_series"_s,
         {{u"category_id"_s, u"categories"_s}, {u"platform_id"_s, u"creator_platforms"_s}}},
        {u"task_recurrence_overrides"_s, {{u"series_id"_s, u"task_recurrence_series"_s}}},
        {u"task_recurrence_completion_tokens"_s, {{u"series_id"_s, u"task_recurrence_series"_s}}},
        {u"task_tag_links"_s, {{u"task_id"_s, u"tasks"_s}, {u"tag_id"_s, u"tags"_s}}},
        {u"routines"_s,
         {{u"category_id"_s, u"categories"_s}, {u"platform_ids"_s, u"creator_platforms"_s, K::list}}},
        {u"routine_completion_tokens"_s, {{u"routine_id"_s, u"routines"_s}}},
        {u"time_entries"_s,
         {{u"task_id"_s, u"tasks"_s}, {u"category_id"_s, u"categories"_s}, {u"platform_id"_s, u"creator_platforms"_s}}},
        {u"routine_time_entries"_s,
         {{u"routine_id"_s, u"routines"_s},
          {u"category_id"_s, u"categories"_s},
          {u"platform_attributions"_s, u"creator_platforms"_s, K::platformAttributions}}},
        {u"category_time_entries"_s, {{u"category_id"_s, u"categories"_s}}},
        {u"platform_time_entries"_s, {{u"platform_id"_s, u"creator_platforms"_s}}},
    };
    return table;
}

} // namespace

const std::vector<RelationColumn> &relationColumnsOf(const QString &entityType)
{
    // Static because the function returns a reference: a type without an entry, such as "tags",
    // gets this empty list, which outlives the call.
    static const std::vector<RelationColumn> none;
    const auto found = relationTable().constFind(entityType);
    // Both branches are const lvalues of one type, so the result refers to the stored vector
    // itself; a branch of another type would make a temporary and leave the caller a dangling
    // reference.
    return found == relationTable().constEnd() ? none : *found;
}

std::vector<QString> referencedRelationTables()
{
    // A set, since tables such as categories are named by many columns; the order of the returned
    // list is therefore unspecified.
    QSet<QString> tables;
    for (const std::vector<RelationColumn> &columns : relationTable()) {
        for (const RelationColumn &column : columns) {
            tables.insert(column.table);
            // The entry's table covers only targets of type "idea"; ids of the other target type
            // are looked up in creator_idea_tasks.
            if (column.kind == RelationColumnKind::creatorTimerTarget)
                tables.insert(u"creator_idea_tasks"_s);
        }
    }
    return {tables.begin(), tables.end()};
}

} // namespace orvel
