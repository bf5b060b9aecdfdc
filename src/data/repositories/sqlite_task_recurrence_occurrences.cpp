// The occurrence lifecycle of SqliteTaskRecurrenceRepository: the walk that materialises
// the next occurrence, skipping, completing and reopening.
#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/uuid.h"
#include "data/repositories/daily_record_upkeep.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Both statuses count as done for a series day: _materializeNext steps past a day whose row is in
// either and reuses a row in any other status.
bool isClosed(TaskStatus status) { return status == TaskStatus::completed || status == TaskStatus::archived; }

// The task row of one series day, of any status, or one whose status is open.
std::optional<Task> occurrenceTask(SqlConnection &transaction, qint64 seriesId, const QString &dayKey,
                                   bool openOnly = false)
{
    // Without a status filter the lookup also finds completed and archived rows. _materializeNext
    // depends on that: a closed row must make it move on, not insert a second task for the same
    // day.
    static const QString any =
        u"SELECT * FROM tasks WHERE recurrence_series_id = ? AND recurrence_occurrence_date = ? LIMIT 1"_s;
    // The open variant serves skipOverdueOccurrences, which may archive work that is still pending
    // but must leave a completed day alone.
    static const QString open = u"SELECT * FROM tasks WHERE recurrence_series_id = ? AND recurrence_occurrence_date = ? "
                                "AND status IN ('active', 'planned') LIMIT 1"_s;
    const auto rows = transaction.query(openOnly ? open : any, {seriesId, dayKey});
    if (rows.empty())
        return std::nullopt;
    return Task::fromDatabaseMap(rows.front());
}

// Tells whether the query yields at least one row. Callers end their SQL with LIMIT 1, since the
// row's content is not used.
bool hasRow(SqlConnection &transaction, const QString &sql, const std::vector<SqlValue> &arguments)
{
    return !transaction.query(sql, arguments).empty();
}

// Archives the series but leaves current_occurrence_date where it was. The flag is not final:
// reopenOccurrence clears it when the completion that ended the series is taken back.
void endSeries(SqlConnection &transaction, qint64 seriesId, const Instant &now)
{
    transaction.execute(u"UPDATE task_recurrence_series SET is_archived = 1, updated_at = ? WHERE id = ?"_s,
                        {utcInstantValue(now), seriesId});
}

// Reduces an optional date to its day key so that due dates compare by day and not by instant. Two
// missing dates compare equal, a missing and a present one do not.
std::optional<QString> dayKeyOf(const std::optional<Instant> &day)
{
    return day ? std::optional<QString>(dateKey(*day)) : std::nullopt;
}

} // namespace

// Returns the occurrence that takes over, or nothing when the series has ended, which is the
// outcome for each scope other than single. A completed task is refused, but an archived one is
// accepted and goes through _skipTask again.
std::optional<Task> SqliteTaskRecurrenceRepository::skipOccurrence(qint64 taskId, RecurrenceEditScope scope)
{
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task task = _requiredRecurringTask(db, taskId);
        if (task.status() == TaskStatus::completed)
            throw StateError(u"Tamamlanmış oluşum atlanamaz."_s);
        // The timer guard runs before the first write, so a task it refuses leaves the rows
        // untouched.
        _guardTask(db, taskId);
        const TaskRecurrenceSeries series = _requiredSeries(db, *task.recurrenceSeriesId());
        std::optional<Task> next = _skipTask(db, now, scope, series, task);
        transaction.commit();
        return next;
    });
}

// Skips open occurrences one at a time until the series' current day reaches limitDay, and returns
// how many it skipped. The limit day itself is kept. With a rule that falls on each day, a current
// day of 1 March and a limit of 4 March, it skips the 1st, 2nd and 3rd, leaves the 4th as current
// and returns 3.
qint64 SqliteTaskRecurrenceRepository::skipOverdueOccurrences(qint64 seriesId, const Instant &limitDay)
{
    const Instant limit = normalizeDate(limitDay);
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        TaskRecurrenceSeries series = _requiredSeries(db, seriesId);
        qint64 skipped = 0;
        // Three things end the loop here: the last skip found no further day and archived the
        // series, the current day is no longer before the limit, or kMaxOverdueSkips is reached.
        // In the last case a later call carries on from the stored current day.
        while (!series.isArchived() && series.currentOccurrenceDate().isBefore(limit) && skipped < kMaxOverdueSkips) {
            const std::optional<Task> task =
                occurrenceTask(db, seriesId, dateKey(series.currentOccurrenceDate()), /*openOnly=*/true);
            // With no open task on the current day there is nothing to skip, and the current day
            // would not move, so the loop has to stop.
            if (!task)
                break;
            _guardTask(db, *task->id());
            _skipTask(db, now, RecurrenceEditScope::single, series, *task);
            // _skipTask changes the stored row, not this object. Without the reload the next pass
            // would look up the day just archived, find no open task there and stop after one
            // skip.
            series = _requiredSeries(db, seriesId);
            ++skipped;
        }
        transaction.commit();
        return skipped;
    });
}

// Completes the task, records a token for its series day and brings in the next occurrence, all in
// one transaction. The result carries the completed task; the next one has to be read separately.
RecurrenceCompletionResult SqliteTaskRecurrenceRepository::completeOccurrence(qint64 taskId)
{
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task task = _requiredRecurringTask(db, taskId);
        if (task.status() == TaskStatus::completed)
            throw StateError(u"Bu tekrar oluşumu zaten tamamlandı."_s);
        if (task.status() == TaskStatus::archived)
            throw StateError(u"Arşivlenmiş tekrar oluşumu tamamlanamaz."_s);
        _guardTask(db, taskId);
        const TaskRecurrenceSeries series = _requiredSeries(db, *task.recurrenceSeriesId());
        const Task completed = task.copyWith(
            {.status = TaskStatus::completed, .updatedAt = now, .completedAt = now, .isCurrentFocus = false});
        _writeTask(db, completed);
        // The daily record is credited at the moment of completion, not on the occurrence's day,
        // so a task due on 1 March and finished on 3 March is marked with the time of the 3rd.
        markCompletionDay(db, now, task.isMeaningful());
        const Instant day = normalizeDate(*task.recurrenceOccurrenceDate());
        // The token records the completion apart from the task row. The walk and the calendar
        // projection both leave out a day that has one, and reopenOccurrence has to delete it
        // again.
        db.insert(u"task_recurrence_completion_tokens"_s, {
                                                              {u"series_id"_s, series.id()},
                                                              {u"occurrence_date"_s, dateKey(day)},
                                                              {u"completed_at"_s, utcInstantValue(now)},
                                                              {u"sync_id"_s, newUuidV4()},
                                                          });
        // The walk starts after the occurrence's own day, not after today. Finishing the 1 March
        // task on 5 March under a rule for each day therefore yields 2 March, still overdue, if
        // that day is free.
        _materializeNext(db, series, day, now);
        transaction.commit();
        return RecurrenceCompletionResult{completed};
    });
}

// Undoes completeOccurrence: removes the follow-up occurrence it generated, deletes the token,
// opens the task and moves the series back to this day. It refuses when the follow-up has been
// used, since that would discard work.
Task SqliteTaskRecurrenceRepository::reopenOccurrence(qint64 taskId)
{
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task task = _requiredRecurringTask(db, taskId);
        // completedAt is required as well as the status, because the daily record is recomputed
        // from it at the end.
        if (task.status() != TaskStatus::completed || !task.completedAt())
            throw StateError(u"Yalnız tamamlanmış tekrar oluşumu yeniden açılır."_s);
        const TaskRecurrenceSeries series = _requiredSeries(db, *task.recurrenceSeriesId());
        _guardTask(db, taskId);
        const Instant day = normalizeDate(*task.recurrenceOccurrenceDate());
        const QString key = dateKey(day);
        // A range of one day with a limit of 1 asks whether the rule still falls on this day. If
        // the rule was edited since, the series could not have this day as its current one.
        if (series.schedule().occurrencesInRange(day, day, 1).empty())
            throw StateError(u"Tekrar kuralı değiştiği için bu tamamlanma geri alınamaz."_s);
        // Dates are compared as text, so day keys must sort in calendar order.
        const auto later = db.query(u"SELECT * FROM tasks WHERE recurrence_series_id = ? "
                                    "AND recurrence_occurrence_date > ? AND status IN ('active', 'planned') "
                                    "ORDER BY recurrence_occurrence_date ASC"_s,
                                    {series.id(), key});
        // One open follow-up is what a completion leaves behind, and none is normal when the
        // series ended there. With two or more it is unclear which to remove, so the method stops.
        if (later.size() > 1)
            throw StateError(u"Seride birden fazla açık oluşum bulundu."_s);
        if (later.size() == 1) {
            const Task next = Task::fromDatabaseMap(later.front());
            _guardTask(db, *next.id());
            if (!_canDiscardGeneratedOccurrence(db, next, series))
                throw StateError(u"Sonraki oluşum kullanıldığı için bu tamamlanma geri alınamaz."_s);
            db.execute(u"DELETE FROM tasks WHERE id = ?"_s, {*next.id()});
        }
        // If the token stayed, the projection would go on treating the day as completed, and
        // completing the task again would insert a second token for it.
        db.execute(u"DELETE FROM task_recurrence_completion_tokens WHERE series_id = ? AND occurrence_date = ?"_s,
                   {series.id(), key});
        // The task returns to the template's status, not to the one it had before completion,
        // which is not stored. Assigning nullptr clears completedAt, whereas fields left out of
        // the list keep their values.
        const Task reopened =
            task.copyWith({.status = series.taskTemplate().status(), .updatedAt = now, .completedAt = nullptr});
        _writeTask(db, reopened);
        // Clearing is_archived matters when the completed day was the last one: completing it had
        // ended the series, and it must run again with this day as current.
        db.execute(u"UPDATE task_recurrence_series SET current_occurrence_date = ?, is_archived = 0, updated_at = ? "
                   "WHERE id = ?"_s,
                   {key, utcInstantValue(now), series.id()});
        // Uses the completion time of the task as loaded, since the reopened copy has none. It
        // follows _writeTask so that the row is already open at this point.
        recomputeDailyRecord(db, *task.completedAt());
        transaction.commit();
        return reopened;
    });
}

// Walks the rule's days after afterDay to the first one that is free, makes it the current
// occurrence and returns its task. With a skip on 4 March and a token on 5 March, a rule for each
// day walked from 3 March ends on the 6th. When no day is found the series is archived and nothing
// is returned. The caller must hold the transaction.
std::optional<Task> SqliteTaskRecurrenceRepository::_materializeNext(SqlConnection &transaction,
                                                                     const TaskRecurrenceSeries &series,
                                                                     const Instant &afterDay, const Instant &now)
{
    const RecurrenceSchedule &schedule = series.schedule();
    const qint64 seriesId = series.id();
    std::optional<Instant> candidate = schedule.nextOccurrenceAfter(afterDay);
    // Advancing the candidate in the loop header lets each continue below move on to the next day.
    // Reaching kMaxWalkCandidates has the same effect as running out of days: the series ends.
    for (int examined = 0; candidate && examined < kMaxWalkCandidates;
         ++examined, candidate = schedule.nextOccurrenceAfter(*candidate)) {
        const QString key = dateKey(*candidate);
        const std::optional<QString> boundary = _stopBoundary(transaction, seriesId);
        // The boundary day is itself excluded: with a stop on 10 March, the 9th can still be
        // materialised and the 10th cannot.
        if (boundary && key >= *boundary)
            break;
        if (hasRow(transaction,
                   u"SELECT id FROM task_recurrence_overrides WHERE series_id = ? AND occurrence_date = ? "
                   "AND scope = 'single' AND operation = 'skip' LIMIT 1"_s,
                   {seriesId, key}))
            continue;
        if (hasRow(transaction,
                   u"SELECT id FROM task_recurrence_completion_tokens WHERE series_id = ? AND occurrence_date = ? "
                   "LIMIT 1"_s,
                   {seriesId, key}))
            continue;
        // An open row already stored for the day is reused as it is, with its edits, and the
        // template is applied just to a newly inserted one.
        std::optional<Task> task = occurrenceTask(transaction, seriesId, key);
        if (task && isClosed(task->status()))
            continue;
        if (!task)
            task = _insertOccurrenceTask(transaction, now, *candidate, seriesId, series.syncId(), series.taskTemplate());
        // The current day moves together with the task, because skipOverdueOccurrences finds the
        // open occurrence through it.
        transaction.execute(u"UPDATE task_recurrence_series SET current_occurrence_date = ?, updated_at = ? "
                            "WHERE id = ?"_s,
                            {key, utcInstantValue(now), seriesId});
        return task;
    }
    endSeries(transaction, seriesId, now);
    return std::nullopt;
}

// Archives one occurrence and lets the scope decide the series' fate. Single records a skip and
// walks on; future records a stop from this day; all writes no override and simply ends the
// series. Callers run the timer guard and own the transaction.
std::optional<Task> SqliteTaskRecurrenceRepository::_skipTask(SqlConnection &transaction, const Instant &now,
                                                              RecurrenceEditScope scope,
                                                              const TaskRecurrenceSeries &series, const Task &task)
{
    const Instant day = normalizeDate(*task.recurrenceOccurrenceDate());
    if (scope == RecurrenceEditScope::single)
        _upsertOverride(transaction, now, day, RecurrenceOverrideOperation::skip, RecurrenceOverrideScope::single,
                        series, Json::object());
    else if (scope == RecurrenceEditScope::future)
        _upsertOverride(transaction, now, day, RecurrenceOverrideOperation::stop, RecurrenceOverrideScope::future,
                        series, Json::object());
    // An occurrence skipped before already holds the status it had before; archiving it
    // again would overwrite that with "archived".
    if (task.status() != TaskStatus::archived)
        transaction.execute(u"UPDATE tasks SET status_before_archive = ?, status = ?, is_current_focus = 0, "
                            "updated_at = ? WHERE id = ?"_s,
                            {toCode(task.status()), toCode(TaskStatus::archived), utcInstantValue(now), *task.id()});
    if (scope == RecurrenceEditScope::single)
        return _materializeNext(transaction, series, day, now);
    endSeries(transaction, series.id(), now);
    return std::nullopt;
}

// Finds the earliest day from which the series was stopped. With stops on 10 and 20 March it
// returns the 10th, and callers treat that day and those after it as outside the series.
std::optional<QString> SqliteTaskRecurrenceRepository::_stopBoundary(SqlConnection &connection, qint64 seriesId)
{
    const auto rows = connection.query(u"SELECT occurrence_date FROM task_recurrence_overrides WHERE series_id = ? "
                                       "AND scope = 'future' AND operation = 'stop' "
                                       "ORDER BY occurrence_date ASC LIMIT 1"_s,
                                       {seriesId});
    if (rows.empty())
        return std::nullopt;
    return rows.front().text(u"occurrence_date"_s);
}

// Decides whether reopenOccurrence may delete a follow-up task: the fields compared must still
// match the template, and no child task, time entry or tag link may refer to it.
bool SqliteTaskRecurrenceRepository::_canDiscardGeneratedOccurrence(SqlConnection &transaction, const Task &task,
                                                                    const TaskRecurrenceSeries &series)
{
    const TaskRecurrenceTemplate &generated = series.taskTemplate();
    if (task.status() != generated.status() || task.title() != generated.title()
        || task.description() != generated.description() || task.priority() != generated.priority()
        || task.estimatedMinutes() != generated.estimatedMinutes() || task.categoryId() != generated.categoryId()
        || task.platformId() != generated.platformId())
        return false;
    // The expected due day is worked out from the task's own planned date. A task without a
    // planned date cannot be checked this way and is kept.
    if (!task.plannedDate() || dayKeyOf(task.dueDate()) != dayKeyOf(generated.dueDateFor(*task.plannedDate())))
        return false;
    const std::vector<SqlValue> id{*task.id()};
    return !hasRow(transaction, u"SELECT id FROM tasks WHERE parent_id = ? LIMIT 1"_s, id)
        && !hasRow(transaction, u"SELECT id FROM time_entries WHERE task_id = ? LIMIT 1"_s, id)
        && !hasRow(transaction, u"SELECT id FROM task_tag_links WHERE task_id = ? LIMIT 1"_s, id);
}

} // namespace orvel
