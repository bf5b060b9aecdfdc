#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "core/utils/payload_blocks.h"
#include "domain/models/task_status.h"

#include <QSharedData>
#include <QString>
#include <optional>
#include <utility>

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
// a change alters anything compare the fields. The fields are shared and never change, so
// a copy is a pointer copy: the lists, trees and maps of a page hold one payload per task.
class Task {
public:
    explicit Task(TaskFields fields);

    static Task fromDatabaseMap(const SqlColumns &row);
    // The columns of an insert or update; never `id`, `sync_id` or `status_before_archive`.
    SqlRow toDatabaseMap() const;
    Task copyWith(const TaskChanges &changes) const;

    const std::optional<qint64> &id() const { return fields().id; }
    const std::optional<QString> &syncId() const { return fields().syncId; }
    const QString &title() const { return fields().title; }
    const QString &description() const { return fields().description; }
    TaskStatus status() const { return fields().status; }
    qint64 priority() const { return fields().priority; }
    const std::optional<qint64> &estimatedMinutes() const { return fields().estimatedMinutes; }
    const Instant &createdAt() const { return fields().createdAt; }
    const Instant &updatedAt() const { return fields().updatedAt; }
    const std::optional<Instant> &completedAt() const { return fields().completedAt; }
    const std::optional<Instant> &plannedDate() const { return fields().plannedDate; }
    bool isMeaningful() const { return fields().isMeaningful; }
    double sortOrder() const { return fields().sortOrder.value_or(0.0); }
    bool hasSortOrder() const { return fields().sortOrder.has_value(); }
    bool isCurrentFocus() const { return fields().isCurrentFocus; }
    bool isPrioritized() const { return fields().isPrioritized; }
    const std::optional<qint64> &parentId() const { return fields().parentId; }
    const std::optional<qint64> &categoryId() const { return fields().categoryId; }
    const std::optional<qint64> &platformId() const { return fields().platformId; }
    const std::optional<qint64> &routineId() const { return fields().routineId; }
    const std::optional<Instant> &routineDate() const { return fields().routineDate; }
    const std::optional<Instant> &dueDate() const { return fields().dueDate; }
    const std::optional<qint64> &recurrenceSeriesId() const { return fields().recurrenceSeriesId; }
    const std::optional<Instant> &recurrenceOccurrenceDate() const { return fields().recurrenceOccurrenceDate; }

    const TaskFields &fields() const { return _d->fields; }

private:
    struct Payload : QSharedData {
        // A workspace read makes one per row, thousands at a time.
        static void *operator new(std::size_t size) { return PayloadBlocks<Payload>::allocate(size); }
        static void operator delete(void *payload) { PayloadBlocks<Payload>::deallocate(payload); }

        explicit Payload(TaskFields &&f) : fields(std::move(f)) {}
        // The fields `make` returns, built where the payload keeps them: a decoded row's values
        // are written once instead of built beside the payload and moved in.
        template <class Make>
        Payload(std::in_place_t, Make &&make) : fields(make())
        {
        }
        const TaskFields fields;
    };

    template <class Make>
    Task(std::in_place_t, Make &&make) : _d(new Payload(std::in_place, std::forward<Make>(make)))
    {
    }

    QExplicitlySharedDataPointer<const Payload> _d;
};

} // namespace orvel
