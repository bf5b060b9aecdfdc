/*
 * Creates recurring series, turns existing tasks into them, edits open occurrences and reads
 * series back. A series row holds the rule, the template and the current day, while each
 * occurrence is a row in `tasks` tied to it by series id and day. The writing methods take one
 * timestamp, then check, write and commit inside a single exclusive transaction, so series and
 * task change together. Template values reach a task through _withTemplate, whether it is new,
 * converted or edited. The private helpers expect the caller to have the connection and
 * transaction open.
 */
#include "data/repositories/sqlite_task_recurrence_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/uuid.h"
#include "data/repositories/assignment_rows.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/task_not_found.h"
#include "data/repositories/task_recurrence_series_codec.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Converts a due day from the recurrence rule's form to the form task rows use, the same
// conversion planned and occurrence dates get, and passes a missing date through.
std::optional<Instant> optionalTaskDay(const std::optional<Instant> &recurrenceDay)
{
    return recurrenceDay ? std::optional<Instant>(taskDayOf(*recurrenceDay)) : std::nullopt;
}

// The sync id of an assigned row; the derived override snapshot names rows by it.
std::optional<QString> assignedSyncId(SqlConnection &transaction, const QString &table, const QString &sql,
                                      const std::optional<qint64> &id)
{
    // No assignment is a valid state and gives no sync id, unlike an assignment whose row cannot
    // be named, which fails below.
    if (!id)
        return std::nullopt;
    const auto rows = transaction.query(sql, {*id});
    // A snapshot without the sync id would silently drop the assignment, so a missing row or a
    // sync id that is not text aborts the edit.
    if (rows.empty() || !rows.front().value(u"sync_id"_s).isText())
        throw StateError(table + u'/' + QString::number(*id) + u" Sync kimliği bulunamadı."_s);
    return rows.front().text(u"sync_id"_s);
}

} // namespace

SqliteTaskRecurrenceRepository::SqliteTaskRecurrenceRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

// Stores the series and its first occurrence together and returns that task with its new id. Later
// occurrences are not created here; they follow one by one as each is completed or skipped.
Task SqliteTaskRecurrenceRepository::createSeries(const RecurrenceSchedule &schedule,
                                                  const TaskRecurrenceTemplate &taskTemplate)
{
    const Instant now = _nowUtc();
    const Instant first = schedule.firstOccurrence();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        _validateAssignment(db, taskTemplate.categoryId(), taskTemplate.platformId());
        // One sync id goes into both the series row and the derivation of the first task's sync
        // id, so the two must come from the same value.
        const QString syncId = newUuidV4();
        // The series goes in first because the task row needs its id.
        const qint64 seriesId = db.insert(u"task_recurrence_series"_s,
                                          taskRecurrenceSeriesValues(now, first, schedule, syncId, taskTemplate, now));
        const Task task = _insertOccurrenceTask(db, now, first, seriesId, syncId, taskTemplate);
        transaction.commit();
        return task;
    });
}

// Turns an open root task into the first occurrence of a new series. The row is updated in place,
// so it keeps its id and whatever refers to that id, such as time entries and tag links.
Task SqliteTaskRecurrenceRepository::convertTaskToSeries(qint64 taskId, const RecurrenceSchedule &schedule,
                                                         const TaskRecurrenceTemplate &taskTemplate)
{
    const Instant now = _nowUtc();
    const Instant first = schedule.firstOccurrence();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = db.query(u"SELECT * FROM tasks WHERE id = ? LIMIT 1"_s, {taskId});
        if (rows.empty())
            throw taskNotFound(taskId);
        const Task task = Task::fromDatabaseMap(rows.front());
        // Either field alone is enough to refuse: a task with half a link to a series must not be
        // given a second one.
        if (task.recurrenceSeriesId() || task.recurrenceOccurrenceDate())
            throw StateError(u"Görev zaten bir tekrar serisine bağlı."_s);
        if (task.parentId())
            throw StateError(u"Alt görevler tekrarlı göreve dönüştürülemez."_s);
        if (task.routineId())
            throw StateError(u"Rutin görevleri tekrarlı göreve dönüştürülemez."_s);
        if (task.status() != TaskStatus::active && task.status() != TaskStatus::planned)
            throw StateError(u"Yalnız açık veya planlanmış görevler tekrarlı göreve dönüştürülebilir."_s);
        // _withTemplate copies the template's status onto the task, so a differing status would
        // change the task as a side effect of converting it.
        if (taskTemplate.status() != task.status())
            throw ArgumentError(u"Dönüşüm görev durumunu değiştiremez."_s);
        _guardTask(db, taskId);
        _validateAssignment(db, taskTemplate.categoryId(), taskTemplate.platformId());
        const qint64 seriesId =
            db.insert(u"task_recurrence_series"_s,
                      taskRecurrenceSeriesValues(now, first, schedule, newUuidV4(), taskTemplate, now));
        // The task moves to the rule's first day. If it was planned for 3 March and the rule first
        // falls on 5 March, both its planned and its occurrence date become the 5th.
        const Task converted = _withTemplate(task, taskTemplate, first, now)
                                   .copyWith({.recurrenceSeriesId = seriesId,
                                              .recurrenceOccurrenceDate = taskDayOf(first)});
        _writeTask(db, converted);
        transaction.commit();
        return converted;
    });
}

// Edits one open occurrence, with the scope deciding what else changes. Single writes an override
// beside the task, all rewrites the series row, and future does both. The task itself is updated
// in each case and stays on its day.
Task SqliteTaskRecurrenceRepository::updateOccurrence(qint64 taskId, const std::optional<RecurrenceSchedule> &schedule,
                                                      RecurrenceEditScope scope,
                                                      const TaskRecurrenceTemplate &taskTemplate)
{
    const Instant now = _nowUtc();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task task = _requiredRecurringTask(db, taskId);
        if (task.status() == TaskStatus::completed || task.status() == TaskStatus::archived)
            throw StateError(u"Tamamlanmış veya arşivlenmiş oluşum düzenlenemez."_s);
        _guardTask(db, taskId);
        _validateAssignment(db, taskTemplate.categoryId(), taskTemplate.platformId());
        const TaskRecurrenceSeries series = _requiredSeries(db, *task.recurrenceSeriesId());
        // Without a new schedule the series' own rule stays in force and is written back unchanged
        // when the scope reaches the series.
        const RecurrenceSchedule inForce = schedule.value_or(series.schedule());
        const Instant day = normalizeDate(*task.recurrenceOccurrenceDate());
        // The occurrence keeps its day, so the rule has to fall on it. Moving a Monday
        // occurrence's series to Tuesdays is refused here, before the first write.
        _requireScheduledOccurrence(inForce, day);
        if (scope != RecurrenceEditScope::all) {
            // Snapshots name category and platform by sync id, since local row ids mean nothing
            // outside this database. The lookup can throw, and it is done just for the scopes that
            // write a snapshot.
            const AssignmentSyncIds syncIds = _assignmentSyncIds(db, taskTemplate);
            const bool future = scope == RecurrenceEditScope::future;
            // The rule is put in the snapshot for future edits alone. For a single edit a schedule
            // passed in is checked above but not stored.
            _upsertOverride(db, now, day, RecurrenceOverrideOperation::update,
                            future ? RecurrenceOverrideScope::future : RecurrenceOverrideScope::single, series,
                            taskTemplate.toOverrideSnapshot(syncIds.category, syncIds.platform,
                                                            future ? std::optional(inForce) : std::nullopt));
        }
        // The creation time and the sync id are carried over from the old row. The sync id must
        // not change, because those of overrides and occurrence tasks are derived from it.
        if (scope != RecurrenceEditScope::single)
            updateRow(db, u"task_recurrence_series"_s,
                      taskRecurrenceSeriesValues(series.createdAt(), day, inForce, series.syncId(), taskTemplate, now),
                      u"id = ?"_s, {series.id()});
        // Built from the occurrence's day, so a planned date that had been moved by hand returns
        // to that day.
        const Task edited = _withTemplate(task, taskTemplate, day, now);
        _writeTask(db, edited);
        transaction.commit();
        return edited;
    });
}

// Finds archived series as well, unlike listSeries, and reports an unknown id as an empty result
// instead of throwing.
std::optional<TaskRecurrenceSeries> SqliteTaskRecurrenceRepository::findSeries(qint64 seriesId)
{
    return _database.read([&](SqlConnection &db) -> std::optional<TaskRecurrenceSeries> {
        const auto rows = db.query(u"SELECT * FROM task_recurrence_series WHERE id = ? LIMIT 1"_s, {seriesId});
        if (rows.empty())
            return std::nullopt;
        return taskRecurrenceSeriesFromRow(rows.front());
    });
}

// Lists the running series in their sort order. Creation time and then id settle ties, which keeps
// the order stable between calls.
std::vector<TaskRecurrenceSeries> SqliteTaskRecurrenceRepository::listSeries()
{
    return _database.read([](SqlConnection &db) {
        std::vector<TaskRecurrenceSeries> series;
        for (const SqlRow &row : db.query(u"SELECT * FROM task_recurrence_series WHERE is_archived = 0 "
                                          "ORDER BY sort_order ASC, created_at ASC, id ASC"_s))
            series.push_back(taskRecurrenceSeriesFromRow(row));
        return series;
    });
}

// Guarantees that the series id and the occurrence date are both set. Callers dereference the two
// without checking, so a task of a series should be loaded through here.
Task SqliteTaskRecurrenceRepository::_requiredRecurringTask(SqlConnection &transaction, qint64 taskId)
{
    const auto rows = transaction.query(u"SELECT * FROM tasks WHERE id = ? LIMIT 1"_s, {taskId});
    if (rows.empty())
        throw taskNotFound(taskId);
    Task task = Task::fromDatabaseMap(rows.front());
    if (!task.recurrenceSeriesId() || !task.recurrenceOccurrenceDate())
        throw StateError(u"Görev bir tekrar serisine bağlı değil."_s);
    return task;
}

// A task that points to a series which is not there is an error for the editing methods, so this
// throws where findSeries returns nothing.
TaskRecurrenceSeries SqliteTaskRecurrenceRepository::_requiredSeries(SqlConnection &transaction, qint64 seriesId)
{
    const auto rows = transaction.query(u"SELECT * FROM task_recurrence_series WHERE id = ? LIMIT 1"_s, {seriesId});
    if (rows.empty())
        throw StateError(QString::number(seriesId) + u" kimlikli tekrar serisi bulunamadı."_s);
    return taskRecurrenceSeriesFromRow(rows.front());
}

// Checks the task against the active timer. Callers place it ahead of their writes, so that a
// refusal happens before the rows change.
void SqliteTaskRecurrenceRepository::_guardTask(SqlConnection &transaction, qint64 taskId)
{
    ensureActiveTimerDoesNotMatch(transaction, ActiveTimerCondition::task, taskId);
}

// A task may have a category or a platform or neither, but not both. The chosen ids are then
// checked against their tables before they are written.
void SqliteTaskRecurrenceRepository::_validateAssignment(SqlConnection &transaction, std::optional<qint64> categoryId,
                                                         std::optional<qint64> platformId)
{
    if (categoryId && platformId)
        throw ArgumentError(u"Kategori ve platform birlikte seçilemez."_s);
    requireAssignmentRows(transaction, categoryId, platformId);
}

// Resolves both assignments, though _validateAssignment has let at most one through, so at least
// one of the two results is empty.
SqliteTaskRecurrenceRepository::AssignmentSyncIds
SqliteTaskRecurrenceRepository::_assignmentSyncIds(SqlConnection &transaction,
                                                   const TaskRecurrenceTemplate &taskTemplate)
{
    return AssignmentSyncIds{
        .category = assignedSyncId(transaction, u"categories"_s,
                                   u"SELECT sync_id FROM categories WHERE id = ? LIMIT 1"_s, taskTemplate.categoryId()),
        .platform = assignedSyncId(transaction, u"creator_platforms"_s,
                                   u"SELECT sync_id FROM creator_platforms WHERE id = ? LIMIT 1"_s,
                                   taskTemplate.platformId()),
    };
}

// Asks the rule for the occurrences of a range that starts and ends on the same day. An empty
// answer means the rule does not fall on it.
void SqliteTaskRecurrenceRepository::_requireScheduledOccurrence(const RecurrenceSchedule &schedule,
                                                                 const Instant &day)
{
    if (schedule.occurrencesInRange(day, day, 1).empty())
        throw ArgumentError(u"Açık oluşum yeni tekrar kuralına uymuyor."_s);
}

// Keeps one override for each series, day and scope. The operation is not part of that key: a
// single edit of 4 March followed by a single skip of the same day leaves one row, whose operation
// is now skip and whose snapshot is the new one.
void SqliteTaskRecurrenceRepository::_upsertOverride(SqlConnection &transaction, const Instant &now,
                                                     const Instant &day, RecurrenceOverrideOperation operation,
                                                     RecurrenceOverrideScope scope, const TaskRecurrenceSeries &series,
                                                     const Json &snapshot)
{
    // The id is derived and not random, so the same series, day and scope lead back to the same
    // row.
    const QString syncId = RecurrenceSchedule::overrideSyncId(series.syncId(), day, scope);
    SqlRow row{
        {u"series_id"_s, series.id()},
        {u"occurrence_date"_s, dateKey(day)},
        {u"scope"_s, toCode(scope)},
        {u"operation"_s, toCode(operation)},
        {u"snapshot_json"_s, writeCanonicalJson(snapshot)},
        {u"created_at"_s, utcInstantValue(now)},
        {u"updated_at"_s, utcInstantValue(now)},
        {u"sync_id"_s, syncId},
    };
    const auto found = transaction.query(
        u"SELECT id, created_at FROM task_recurrence_overrides WHERE sync_id = ? LIMIT 1"_s, {syncId});
    if (found.empty()) {
        transaction.insert(u"task_recurrence_overrides"_s, row);
        return;
    }
    // The existing row's creation time replaces the new one before the update, so created_at keeps
    // telling when the override first appeared while updated_at moves on.
    row.set(u"created_at"_s, found.front().value(u"created_at"_s));
    updateRow(transaction, u"task_recurrence_overrides"_s, row, u"id = ?"_s, {found.front().integer(u"id"_s)});
}

// Creates the task row for one day of a series and returns it with its id. The sync id is derived
// from the series' sync id and the day, so generating the same day again gives the same identity.
// The caller must have checked that the day has no row yet.
Task SqliteTaskRecurrenceRepository::_insertOccurrenceTask(SqlConnection &transaction, const Instant &now,
                                                           const Instant &day, qint64 seriesId,
                                                           const QString &seriesSyncId,
                                                           const TaskRecurrenceTemplate &taskTemplate)
{
    const Task task = _withTemplate(Task(TaskFields{
                                        .syncId = RecurrenceSchedule::occurrenceTaskSyncId(seriesSyncId, day),
                                        .createdAt = now,
                                        .recurrenceSeriesId = seriesId,
                                        .recurrenceOccurrenceDate = taskDayOf(day),
                                    }),
                                    taskTemplate, day, now);
    SqlRow row = task.toDatabaseMap();
    // Set explicitly, so the inserted row carries the derived sync id whatever the map built from
    // the task contains.
    row.set(u"sync_id"_s, *task.syncId());
    const qint64 id = transaction.insert(u"tasks"_s, row);
    return task.copyWith({.id = id});
}

// Returns a copy with the template's values, planned for the given day and due on the day the
// template derives from it. Fields not listed keep their values, among them the id, the creation
// time and the link to the series. Nothing is stored; the caller writes the result.
Task SqliteTaskRecurrenceRepository::_withTemplate(const Task &task, const TaskRecurrenceTemplate &taskTemplate,
                                                   const Instant &day, const Instant &now)
{
    return task.copyWith({
        .title = taskTemplate.title(),
        .description = taskTemplate.description(),
        .status = taskTemplate.status(),
        .priority = taskTemplate.priority(),
        .estimatedMinutes = taskTemplate.estimatedMinutes(),
        .updatedAt = now,
        .plannedDate = taskDayOf(day),
        .isMeaningful = taskTemplate.isMeaningful(),
        .sortOrder = taskTemplate.sortOrder(),
        .categoryId = taskTemplate.categoryId(),
        .platformId = taskTemplate.platformId(),
        .dueDate = optionalTaskDay(taskTemplate.dueDateFor(day)),
    });
}

// Writes the whole task back to its row by id, so the task has to be stored already and should
// come from a copy loaded in the same transaction, or newer values would be overwritten.
void SqliteTaskRecurrenceRepository::_writeTask(SqlConnection &transaction, const Task &task)
{
    updateRow(transaction, u"tasks"_s, task.toDatabaseMap(), u"id = ?"_s, {*task.id()});
}

} // namespace orvel
