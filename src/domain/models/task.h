#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/models/task_status.h"

#include <QString>
#include <optional>

namespace orvel {

// Everything a task holds. Calendar days are local midnights; instants keep their
// own kind (UTC or local) and are written back as they are.
struct TaskFields {
    std::optional<qint64> id{};
    std::optional<QString> syncId{};
    QString title{};
    QString description{};
    TaskStatus status = TaskStatus::active;
    qint64 priority = 1;
    std::optional<qint64> estimatedMinutes{};
    Instant createdAt{};
    Instant updatedAt{};
    std::optional<Instant> completedAt{};
    std::optional<Instant> plannedDate{};
    bool isMeaningful = false;
    // Absent: the store places the task after the existing ones on insert.
    std::optional<double> sortOrder{};
    bool isCurrentFocus = false;
    bool isPrioritized = false;
    std::optional<qint64> parentId{};
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    std::optional<qint64> routineId{};
    std::optional<Instant> routineDate{};
    std::optional<Instant> dueDate{};
    std::optional<qint64> recurrenceSeriesId{};
    std::optional<Instant> recurrenceOccurrenceDate{};
    bool operator==(const TaskFields &other) const = default;
};

// Unset keeps a field; the Nullable fields are cleared by null. The sync id, creation
// time, parent and routine never change through copyWith.
struct TaskChanges {
    std::optional<qint64> id{};
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<TaskStatus> status{};
    std::optional<qint64> priority{};
    Nullable<qint64> estimatedMinutes{};
    std::optional<Instant> updatedAt{};
    Nullable<Instant> completedAt{};
    Nullable<Instant> plannedDate{};
    std::optional<bool> isMeaningful{};
    std::optional<double> sortOrder{}; // giving it also marks the sort order as set
    std::optional<bool> isCurrentFocus{};
    std::optional<bool> isPrioritized{};
    Nullable<qint64> categoryId{};
    Nullable<qint64> platformId{};
    Nullable<Instant> dueDate{};
    Nullable<qint64> recurrenceSeriesId{};
    Nullable<Instant> recurrenceOccurrenceDate{};
};

// One row of `tasks`. It has no equality of its own: stores that need to know whether
// a change alters anything compare the fields.
class Task {
public:
    explicit Task(TaskFields fields);

    static Task fromDatabaseMap(const SqlColumns &row);
    // The columns of an insert or update; never `id`, `sync_id` or `status_before_archive`.
    SqlRow toDatabaseMap() const;
    Task copyWith(const TaskChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const QString &title() const { return _f.title; }
    const QString &description() const { return _f.description; }
    TaskStatus status() const { return _f.status; }
    qint64 priority() const { return _f.priority; }
    const std::optional<qint64> &estimatedMinutes() const { return _f.estimatedMinutes; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }
    const std::optional<Instant> &completedAt() const { return _f.completedAt; }
    const std::optional<Instant> &plannedDate() const { return _f.plannedDate; }
    bool isMeaningful() const { return _f.isMeaningful; }
    double sortOrder() const { return _f.sortOrder.value_or(0.0); }
    bool hasSortOrder() const { return _f.sortOrder.has_value(); }
    bool isCurrentFocus() const { return _f.isCurrentFocus; }
    bool isPrioritized() const { return _f.isPrioritized; }
    const std::optional<qint64> &parentId() const { return _f.parentId; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const std::optional<qint64> &platformId() const { return _f.platformId; }
    const std::optional<qint64> &routineId() const { return _f.routineId; }
    const std::optional<Instant> &routineDate() const { return _f.routineDate; }
    const std::optional<Instant> &dueDate() const { return _f.dueDate; }
    const std::optional<qint64> &recurrenceSeriesId() const { return _f.recurrenceSeriesId; }
    const std::optional<Instant> &recurrenceOccurrenceDate() const { return _f.recurrenceOccurrenceDate; }

    const TaskFields &fields() const { return _f; }

private:
    TaskFields _f;
};

} // namespace orvel
