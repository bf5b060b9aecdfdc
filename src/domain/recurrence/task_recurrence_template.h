#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/task.h"
#include "domain/models/task_status.h"
#include "domain/recurrence/recurrence_schedule.h"

#include <QString>
#include <optional>

namespace orvel {

struct TaskRecurrenceTemplateFields {
    QString title{};
    QString description{};
    TaskStatus status = TaskStatus::active;
    qint64 priority = 1;
    std::optional<qint64> estimatedMinutes{};
    // Days from an occurrence day to the due day of its task.
    std::optional<qint64> dueOffsetDays{};
    bool isMeaningful = false;
    double sortOrder = 0;
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
};

// The task that every occurrence of a recurring series creates.
class TaskRecurrenceTemplate {
public:
    static constexpr int kMaxTitleLength = 500;
    static constexpr int kMaxDescriptionLength = 100000;

    // Stores title and description trimmed; ArgumentError for the first broken rule.
    explicit TaskRecurrenceTemplate(TaskRecurrenceTemplateFields fields);

    // The template of an existing task whose series starts on `startDate`; the task's due
    // day becomes the due offset. ArgumentError when the task is due before the start.
    static TaskRecurrenceTemplate fromTask(const Task &task, const Instant &startDate);

    // The due day of the task of one occurrence (a recurrence day), or none without offset.
    std::optional<Instant> dueDateFor(const Instant &occurrenceDate) const;

    // The values an override row keeps of the template, in a fixed key order; the four
    // schedule keys follow only when a schedule is given. Null values stay as null.
    Json toOverrideSnapshot(const std::optional<QString> &categorySyncId, const std::optional<QString> &platformSyncId,
                            const std::optional<RecurrenceSchedule> &schedule = std::nullopt) const;

    const QString &title() const { return _f.title; }
    const QString &description() const { return _f.description; }
    TaskStatus status() const { return _f.status; }
    qint64 priority() const { return _f.priority; }
    const std::optional<qint64> &estimatedMinutes() const { return _f.estimatedMinutes; }
    const std::optional<qint64> &dueOffsetDays() const { return _f.dueOffsetDays; }
    bool isMeaningful() const { return _f.isMeaningful; }
    double sortOrder() const { return _f.sortOrder; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const std::optional<qint64> &platformId() const { return _f.platformId; }

private:
    TaskRecurrenceTemplateFields _f;
};

} // namespace orvel
