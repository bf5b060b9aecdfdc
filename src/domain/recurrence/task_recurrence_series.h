#pragma once

#include "core/utils/instant.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"

#include <QString>

namespace orvel {

struct TaskRecurrenceSeriesFields {
    qint64 id = 0;
    QString syncId{};
    TaskRecurrenceTemplate taskTemplate;
    RecurrenceSchedule schedule;
    // The day of the occurrence that is current; must be an occurrence of the schedule.
    Instant currentOccurrenceDate{};
    bool isArchived = false;
    Instant createdAt{};
    Instant updatedAt{};
};

// One row of `task_recurrence_series`: the template each occurrence creates, the rule
// and the occurrence that is current.
class TaskRecurrenceSeries {
public:
    static constexpr int kMaxSyncIdLength = 256;

    // Trims the sync id and normalizes the current day; ArgumentError for the first broken rule.
    explicit TaskRecurrenceSeries(TaskRecurrenceSeriesFields fields);

    qint64 id() const { return _f.id; }
    const QString &syncId() const { return _f.syncId; }
    const TaskRecurrenceTemplate &taskTemplate() const { return _f.taskTemplate; }
    const RecurrenceSchedule &schedule() const { return _f.schedule; }
    const Instant &currentOccurrenceDate() const { return _f.currentOccurrenceDate; }
    bool isArchived() const { return _f.isArchived; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

private:
    static QString _requiredSyncId(const QString &syncId);

    TaskRecurrenceSeriesFields _f;
};

} // namespace orvel
