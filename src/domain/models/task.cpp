#include "domain/models/task.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

Task::Task(TaskFields fields) : _d(new Payload(std::move(fields))) {}

Task Task::fromDatabaseMap(const SqlColumns &row)
{
    return Task(std::in_place, [&row] {
        return TaskFields{
            .id = row.optionalInteger(u"id"_s),
            .syncId = row.optionalText(u"sync_id"_s),
            .title = row.text(u"title"_s),
            .description = row.optionalText(u"description"_s).value_or(QString()),
            .status = fromCode<TaskStatus>(row.optionalTextView(u"status"_s)).value_or(TaskStatus::active),
            .priority = row.optionalInteger(u"priority"_s).value_or(1),
            .estimatedMinutes = row.optionalInteger(u"estimated_minutes"_s),
            .createdAt = readInstant(row, u"created_at"_s),
            .updatedAt = readInstant(row, u"updated_at"_s),
            .completedAt = readOptionalInstant(row, u"completed_at"_s),
            .plannedDate = readOptionalDay(row, u"planned_date"_s),
            .isMeaningful = readFlag(row, u"is_meaningful"_s, true),
            .sortOrder = row.optionalReal(u"sort_order"_s).value_or(0.0),
            .isCurrentFocus = readFlag(row, u"is_current_focus"_s, false),
            .isPrioritized = readFlag(row, u"is_prioritized"_s, false),
            .parentId = row.optionalInteger(u"parent_id"_s),
            .categoryId = row.optionalInteger(u"category_id"_s),
            .platformId = row.optionalInteger(u"platform_id"_s),
            .routineId = row.optionalInteger(u"routine_id"_s),
            .routineDate = readOptionalDay(row, u"routine_date"_s),
            .dueDate = readOptionalDay(row, u"due_date"_s),
            .recurrenceSeriesId = row.optionalInteger(u"recurrence_series_id"_s),
            .recurrenceOccurrenceDate = readOptionalDay(row, u"recurrence_occurrence_date"_s),
        };
    });
}

SqlRow Task::toDatabaseMap() const
{
    const TaskFields &f = fields();
    return SqlRow{
        {u"title"_s, f.title},
        {u"description"_s, f.description},
        {u"status"_s, toCode(f.status)},
        {u"priority"_s, f.priority},
        {u"estimated_minutes"_s, f.estimatedMinutes},
        {u"created_at"_s, f.createdAt.toIsoString()},
        {u"updated_at"_s, f.updatedAt.toIsoString()},
        {u"completed_at"_s, instantValue(f.completedAt)},
        {u"planned_date"_s, dayValue(f.plannedDate)},
        {u"is_meaningful"_s, flagValue(f.isMeaningful)},
        {u"is_current_focus"_s, flagValue(f.isCurrentFocus)},
        {u"is_prioritized"_s, flagValue(f.isPrioritized)},
        {u"sort_order"_s, sortOrder()},
        {u"parent_id"_s, f.parentId},
        {u"category_id"_s, f.categoryId},
        {u"platform_id"_s, f.platformId},
        {u"routine_id"_s, f.routineId},
        {u"routine_date"_s, dayValue(f.routineDate)},
        {u"due_date"_s, dayValue(f.dueDate)},
        {u"recurrence_series_id"_s, f.recurrenceSeriesId},
        {u"recurrence_occurrence_date"_s, dayValue(f.recurrenceOccurrenceDate)},
    };
}

Task Task::copyWith(const TaskChanges &c) const
{
    TaskFields f = fields();
    f.id = c.id ? c.id : f.id;
    f.title = changed(c.title, f.title);
    f.description = changed(c.description, f.description);
    f.status = changed(c.status, f.status);
    f.priority = changed(c.priority, f.priority);
    f.estimatedMinutes = c.estimatedMinutes.applyTo(f.estimatedMinutes);
    f.updatedAt = changed(c.updatedAt, f.updatedAt);
    f.completedAt = c.completedAt.applyTo(f.completedAt);
    f.plannedDate = c.plannedDate.applyTo(f.plannedDate);
    f.isMeaningful = changed(c.isMeaningful, f.isMeaningful);
    f.sortOrder = c.sortOrder ? c.sortOrder : f.sortOrder;
    f.isCurrentFocus = changed(c.isCurrentFocus, f.isCurrentFocus);
    f.isPrioritized = changed(c.isPrioritized, f.isPrioritized);
    f.categoryId = c.categoryId.applyTo(f.categoryId);
    f.platformId = c.platformId.applyTo(f.platformId);
    f.dueDate = c.dueDate.applyTo(f.dueDate);
    f.recurrenceSeriesId = c.recurrenceSeriesId.applyTo(f.recurrenceSeriesId);
    f.recurrenceOccurrenceDate = c.recurrenceOccurrenceDate.applyTo(f.recurrenceOccurrenceDate);
    return Task(std::move(f));
}

} // namespace orvel
