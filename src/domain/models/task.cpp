/*
 * Builds a task from a database row, writes one as a map of columns and derives changed copies.
 * fromDatabaseMap resolves its columns through one fixed list and then reads the cells by
 * position, using the TaskColumn enumerators and the readers of row_codec. copyWith edits a copy
 * of the fields and wraps it in a new task, so the source task keeps its values. The id and
 * sync_id are read but are not part of the map that toDatabaseMap returns.
 */
#include "domain/models/task.h"

#include "domain/models/row_codec.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The columns a task is read from, by their position in fromDatabaseMap's list.
struct TaskColumn {
    // The order must match the `columns` array in fromDatabaseMap: status is 4, and columns[4] is
    // "status". A name inserted in only one of them shifts the later reads to the wrong columns.
    // `count` stays last, so that it equals the number of columns, 23.
    enum : std::size_t {
        id, syncId, title, description, status, priority, estimatedMinutes, createdAt, updatedAt, completedAt,
        plannedDate, isMeaningful, sortOrder, isCurrentFocus, isPrioritized, parentId, categoryId, platformId,
        routineId, routineDate, dueDate, recurrenceSeriesId, recurrenceOccurrenceDate, count
    };
};

} // namespace

Task::Task(TaskFields fields) : _d(new Payload(std::move(fields))) {}

Task Task::fromDatabaseMap(const SqlColumns &row)
{
    // Static, so the names are built on the first call and not for each row. A name missing here
    // would still compile, leaving an empty name at the end of the array.
    static const std::array<QString, TaskColumn::count> columns{
        u"id"_s,
        u"sync_id"_s,
        u"title"_s,
        u"description"_s,
        u"status"_s,
        u"priority"_s,
        u"estimated_minutes"_s,
        u"created_at"_s,
        u"updated_at"_s,
        u"completed_at"_s,
        u"planned_date"_s,
        u"is_meaningful"_s,
        u"sort_order"_s,
        u"is_current_focus"_s,
        u"is_prioritized"_s,
        u"parent_id"_s,
        u"category_id"_s,
        u"platform_id"_s,
        u"routine_id"_s,
        u"routine_date"_s,
        u"due_date"_s,
        u"recurrence_series_id"_s,
        u"recurrence_occurrence_date"_s,
    };
    const SqlCells cells(row, columns);
    // The lambda holds `cells` by reference, so it has to run before this function returns. Fields
    // are read in the order written, so the first bad column is the one that throws. A NULL or
    // unknown status reads as active, a NULL priority as 1 and a NULL is_meaningful as true, while
    // the other two flags default to false.
    return Task(std::in_place, [&cells] {
        return TaskFields{
            .id = cells.optionalInteger(TaskColumn::id),
            .syncId = cells.optionalText(TaskColumn::syncId),
            .title = cells.text(TaskColumn::title),
            .description = cells.optionalText(TaskColumn::description).value_or(QString()),
            .status = fromCode<TaskStatus>(cells.optionalTextView(TaskColumn::status)).value_or(TaskStatus::active),
            .priority = cells.optionalInteger(TaskColumn::priority).value_or(1),
            .estimatedMinutes = cells.optionalInteger(TaskColumn::estimatedMinutes),
            .createdAt = readInstant(cells, TaskColumn::createdAt),
            .updatedAt = readInstant(cells, TaskColumn::updatedAt),
            .completedAt = readOptionalInstant(cells, TaskColumn::completedAt),
            .plannedDate = readOptionalDay(cells, TaskColumn::plannedDate),
            .isMeaningful = readFlag(cells, TaskColumn::isMeaningful, true),
            .sortOrder = cells.optionalReal(TaskColumn::sortOrder).value_or(0.0),
            .isCurrentFocus = readFlag(cells, TaskColumn::isCurrentFocus, false),
            .isPrioritized = readFlag(cells, TaskColumn::isPrioritized, false),
            .parentId = cells.optionalInteger(TaskColumn::parentId),
            .categoryId = cells.optionalInteger(TaskColumn::categoryId),
            .platformId = cells.optionalInteger(TaskColumn::platformId),
            .routineId = cells.optionalInteger(TaskColumn::routineId),
            .routineDate = readOptionalDay(cells, TaskColumn::routineDate),
            .dueDate = readOptionalDay(cells, TaskColumn::dueDate),
            .recurrenceSeriesId = cells.optionalInteger(TaskColumn::recurrenceSeriesId),
            .recurrenceOccurrenceDate = readOptionalDay(cells, TaskColumn::recurrenceOccurrenceDate),
        };
    });
}

SqlRow Task::toDatabaseMap() const
{
    // Absent instants and days become NULL, which the readers above turn back into empty
    // optionals. A completion time or day that is refused throws, so no partial map is returned.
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
    // Starting from a full copy keeps what the changes do not cover: syncId, createdAt, parentId,
    // routineId and routineDate always carry over.
    TaskFields f = fields();
    // An empty id in the changes means "keep", so a copy can replace the id but not clear it;
    // sortOrder below works the same way.
    f.id = c.id ? c.id : f.id;
    f.title = changed(c.title, f.title);
    f.description = changed(c.description, f.description);
    // Status and completedAt change independently: a new status does not set or clear the
    // completion time, so the caller must pass both.
    f.status = changed(c.status, f.status);
    f.priority = changed(c.priority, f.priority);
    // Fields that may be empty work out their new value from the old one through applyTo, not
    // through the "empty means keep" test used for id.
    f.estimatedMinutes = c.estimatedMinutes.applyTo(f.estimatedMinutes);
    // Not advanced by itself; without a new time in the changes, the copy keeps the old updatedAt.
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
