#pragma once

#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "domain/recurrence/recurrence_override_operation.h"
#include "domain/recurrence/recurrence_override_scope.h"
#include "domain/repositories/task_recurrence_repository.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;

// Recurring task series in `task_recurrence_series`, their per-day overrides and their
// completion tokens, turned into ordinary rows of `tasks`. Reads run on the read
// connection; every write runs under AppDatabase::exclusive in one transaction. The store
// stamps rows with the current time in UTC, taken once per operation before the write
// waits for the database. A completion counts for the local calendar day it happened on.
class SqliteTaskRecurrenceRepository : public TaskRecurrenceRepository {
public:
    explicit SqliteTaskRecurrenceRepository(AppDatabase &database, Clock clock = systemClock);

    Task createSeries(const RecurrenceSchedule &schedule, const TaskRecurrenceTemplate &taskTemplate) override;
    Task convertTaskToSeries(qint64 taskId, const RecurrenceSchedule &schedule,
                             const TaskRecurrenceTemplate &taskTemplate) override;
    Task updateOccurrence(qint64 taskId, const std::optional<RecurrenceSchedule> &schedule, RecurrenceEditScope scope,
                          const TaskRecurrenceTemplate &taskTemplate) override;
    std::optional<TaskRecurrenceSeries> findSeries(qint64 seriesId) override;
    std::vector<TaskRecurrenceSeries> listSeries() override;

    // The occurrence lifecycle (sqlite_task_recurrence_occurrences.cpp).
    std::optional<Task> skipOccurrence(qint64 taskId, RecurrenceEditScope scope) override;
    qint64 skipOverdueOccurrences(qint64 seriesId, const Instant &limitDay) override;
    RecurrenceCompletionResult completeOccurrence(qint64 taskId) override;
    Task reopenOccurrence(qint64 taskId) override;

    // The calendar projection (sqlite_task_recurrence_projection.cpp).
    std::vector<RecurrenceCalendarOccurrence> occurrencesInRange(const Instant &from, const Instant &to) override;

    // The most candidate days one materialisation walk examines, and the most occurrences
    // one call of skipOverdueOccurrences skips.
    static constexpr int kMaxWalkCandidates = 256;
    static constexpr int kMaxOverdueSkips = 256;

private:
    Instant _nowUtc() const { return _clock().toUtc(); }

    // The occurrence task, or a state error when the task is missing or not an occurrence.
    static Task _requiredRecurringTask(SqlConnection &transaction, qint64 taskId);
    static TaskRecurrenceSeries _requiredSeries(SqlConnection &transaction, qint64 seriesId);
    // Refuses a write to the task that the running focus timer measures.
    static void _guardTask(SqlConnection &transaction, qint64 taskId);
    static void _validateAssignment(SqlConnection &transaction, std::optional<qint64> categoryId,
                                    std::optional<qint64> platformId);
    struct AssignmentSyncIds {
        std::optional<QString> category;
        std::optional<QString> platform;
    };
    static AssignmentSyncIds _assignmentSyncIds(SqlConnection &transaction, const TaskRecurrenceTemplate &taskTemplate);
    static void _requireScheduledOccurrence(const RecurrenceSchedule &schedule, const Instant &day);
    // Writes the one override of a day and scope, replacing an earlier one but keeping its creation time.
    static void _upsertOverride(SqlConnection &transaction, const Instant &now, const Instant &day,
                                RecurrenceOverrideOperation operation, RecurrenceOverrideScope scope,
                                const TaskRecurrenceSeries &series, const Json &snapshot);
    static Task _insertOccurrenceTask(SqlConnection &transaction, const Instant &now, const Instant &day,
                                      qint64 seriesId, const QString &seriesSyncId,
                                      const TaskRecurrenceTemplate &taskTemplate);
    // The task with the template's values for the occurrence `day`; id, sync id, creation
    // time, focus and the prioritised flag stay.
    static Task _withTemplate(const Task &task, const TaskRecurrenceTemplate &taskTemplate, const Instant &day,
                              const Instant &now);
    static void _writeTask(SqlConnection &transaction, const Task &task);

    // Gives the series' next usable occurrence after `afterDay` an open task and makes it the
    // current day; without one the series ends.
    static std::optional<Task> _materializeNext(SqlConnection &transaction, const TaskRecurrenceSeries &series,
                                                const Instant &afterDay, const Instant &now);
    static std::optional<Task> _skipTask(SqlConnection &transaction, const Instant &now, RecurrenceEditScope scope,
                                         const TaskRecurrenceSeries &series, const Task &task);
    // The earliest day of a (future, stop) override: the series ends before it.
    static std::optional<QString> _stopBoundary(SqlConnection &connection, qint64 seriesId);
    // Day keys of the series' (single, skip) overrides and of its completion tokens in the range.
    static std::set<QString> _singleSkipDates(SqlConnection &connection, qint64 seriesId, const QString &from,
                                              const QString &to);
    static std::set<QString> _completionDates(SqlConnection &connection, qint64 seriesId, const QString &from,
                                              const QString &to);
    // Whether the open next occurrence is still what the template made and nothing refers to it.
    static bool _canDiscardGeneratedOccurrence(SqlConnection &transaction, const Task &task,
                                               const TaskRecurrenceSeries &series);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
