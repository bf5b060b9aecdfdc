// The status changes and the trash of SqliteTaskRepository.
#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/database/record_trees.h"
#include "core/errors/errors.h"
#include "data/repositories/daily_record_upkeep.h"
#include "data/repositories/sqlite_task_repository.h"
#include "data/repositories/sqlite_task_sql.h"
#include "data/repositories/task_not_found.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Archived tasks outside routines whose parent is not such a task.
const QString &trashRootCondition()
{
    // Needs the outer alias `task` and the archived code bound as ?1, which serves both places.
    // With archived task 7 holding archived task 8, only 7 is a root; if 7 is open, 8 is one. A
    // task without a parent passes, since the subquery finds no row.
    static const QString condition = u"task.routine_id IS NULL AND task.status = ?1 AND NOT EXISTS ("
                                     "SELECT 1 FROM tasks AS parent WHERE parent.id = task.parent_id "
                                     "AND parent.routine_id IS NULL AND parent.status = ?1)"_s;
    return condition;
}

// Takes the connection instead of opening a read itself, so listArchivedPage can count inside the
// read that fetches its page.
qint64 countTrashRoots(SqlConnection &db)
{
    static const QString sql = u"SELECT COUNT(*) AS n FROM tasks AS task WHERE "_s + trashRootCondition();
    return db.query(sql, {task_sql::archivedCode()}).front().integer(u"n"_s);
}

} // namespace

// Completing and archiving have bookkeeping of their own (the completion day, the status to
// restore), so they branch off before this method enters its exclusive block. Any other status
// clears the completion time.
Task SqliteTaskRepository::setStatus(qint64 taskId, TaskStatus status)
{
    if (status == TaskStatus::completed)
        return complete(taskId);
    if (status == TaskStatus::archived)
        return archive(taskId);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task stored = _requireById(db, taskId);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::task, taskId);
        const Task candidate = stored.copyWith({.status = status, .updatedAt = _now(), .completedAt = nullptr});
        // Nothing has been written yet, so leaving without a commit loses nothing, and the caller
        // gets the stored task with its old update time.
        if (_sameTaskValues(stored, candidate))
            return stored;
        // The row is written before the day is recomputed, so that the recount no longer meets
        // this completion.
        _writeTask(db, taskId, candidate);
        // Reopened: the day it was completed on may have lost its only meaningful completion.
        if (stored.completedAt())
            recomputeDailyRecord(db, *stored.completedAt());
        transaction.commit();
        return candidate;
    });
}

// Writes the task and the daily record in one transaction, so neither can change without the
// other. The task also stops being the current focus.
Task SqliteTaskRepository::complete(qint64 taskId)
{
    // The moment the user acted, not the moment the write mutex is free.
    const Instant completedAt = _now();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task stored = _requireById(db, taskId);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::task, taskId);
        const Task candidate = stored.copyWith({.status = TaskStatus::completed,
                                                .updatedAt = completedAt,
                                                .completedAt = completedAt,
                                                .isCurrentFocus = false});
        if (!_sameTaskValues(stored, candidate))
            _writeTask(db, taskId, candidate);
        // Runs even if the task row needed no write. A task completed on 3 May and again on 5 May
        // marks 5 May and has 3 May recomputed; completing it twice on 5 May skips the recount.
        markCompletionDay(db, completedAt, stored.isMeaningful());
        // Completing again moves the completion; the day it leaves must be counted anew.
        if (stored.completedAt() && completionDayKey(*stored.completedAt()) != completionDayKey(completedAt))
            recomputeDailyRecord(db, *stored.completedAt());
        transaction.commit();
        return candidate;
    });
}

// Archives this one row; its children keep their status, unlike with archiveTree. The completion
// time is not touched either, so a completed task still has it after restoreTree.
Task SqliteTaskRepository::archive(qint64 taskId)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task stored = _requireById(db, taskId);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::task, taskId);
        // A second pass would store the archived code as the status before archiving, and
        // restoreTree would then fall back to 'active'.
        if (stored.status() == TaskStatus::archived)
            return stored;
        const Instant now = _now();
        db.execute(u"UPDATE tasks SET status_before_archive = ?, status = ?, is_current_focus = 0, updated_at = ? "
                   "WHERE id = ?"_s,
                   {toCode(stored.status()), task_sql::archivedCode(), now.toIsoString(), taskId});
        transaction.commit();
        // Built from the stored task rather than read back, so a column added to the UPDATE above
        // that Task also carries must be repeated here.
        return stored.copyWith({.status = TaskStatus::archived, .updatedAt = now, .isCurrentFocus = false});
    });
}

void SqliteTaskRepository::archiveTree(qint64 taskId)
{
    // SQL evaluates the right-hand sides against the old row, so `status_before_archive = status`
    // saves the earlier status although the same statement overwrites it. Rows already archived
    // are skipped to keep the status they saved at that time.
    static const QString sql = record_trees::taskTree()
        + u"UPDATE tasks SET status_before_archive = status, status = ?, is_current_focus = 0, updated_at = ? "
          "WHERE id IN (SELECT id FROM task_tree) AND status != ?"_s;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The check spans the subtree, because the timer may run on a descendant that this update
        // would archive.
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::taskWithSubtree, taskId);
        // The values follow the placeholders in the text: the root id for the tree query, the new
        // status, the time, then the status to skip.
        db.execute(sql, {taskId, task_sql::archivedCode(), _now().toIsoString(), task_sql::archivedCode()});
        transaction.commit();
    });
}

// Restores the archived rows of the subtree, including those archived on their own before the root
// was. A row archived while 'planned' becomes 'planned' again; a null or unlisted saved status
// gives 'active'. The saved status is cleared once used.
void SqliteTaskRepository::restoreTree(qint64 taskId)
{
    // Archived tasks cannot be timer targets, so a restore needs no timer check.
    static const QString sql =
        record_trees::taskTree()
        + u"UPDATE tasks SET status = CASE WHEN status_before_archive IN ('active', 'planned', 'completed') "
          "THEN status_before_archive ELSE 'active' END, status_before_archive = NULL, is_current_focus = 0, "
          "updated_at = ? WHERE id IN (SELECT id FROM task_tree) AND status = ?"_s;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        db.execute(sql, {taskId, _now().toIsoString(), task_sql::archivedCode()});
        transaction.commit();
    });
}

// There is no status filter: open descendants are deleted along with the archived ones, which is
// why the timer check covers the subtree.
void SqliteTaskRepository::deleteTree(qint64 taskId)
{
    static const QString sql = record_trees::taskTree() + u"DELETE FROM tasks WHERE id IN (SELECT id FROM task_tree)"_s;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::taskWithSubtree, taskId);
        db.execute(sql, {taskId});
        transaction.commit();
    });
}

void SqliteTaskRepository::emptyTrash()
{
    // Read in canonical order so that the children keep their relative order as they are numbered
    // anew among the roots.
    static const QString openChildrenOfPurged =
        u"SELECT id FROM tasks WHERE routine_id IS NULL AND status != ?1 AND parent_id IN "
        "(SELECT id FROM tasks WHERE routine_id IS NULL AND status = ?1) ORDER BY "_s
        + task_sql::canonicalOrder();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::archivedTasksOutsideRoutines,
                                      task_sql::archivedCode());
        // An open child of a purged task becomes a root, placed after the roots there are;
        // keeping the gone parent's id would leave it in no sibling group to reorder.
        const QString now = _now().toIsoString();
        // Counts up locally: if the next free order is 5, two children get 5 and 6. Only the
        // direct children are moved; what lies below them keeps its parent and moves along.
        double next = _nextSortOrder(db, std::nullopt, std::nullopt);
        for (const SqlRow &row : db.query(openChildrenOfPurged, {task_sql::archivedCode()}))
            db.execute(u"UPDATE tasks SET parent_id = NULL, sort_order = ?, updated_at = ? WHERE id = ?"_s,
                       {next++, now, row.integer(u"id"_s)});
        // Has to follow the loop, because the children are found through the parent rows deleted
        // here. Archived tasks that belong to a routine stay.
        db.execute(u"DELETE FROM tasks WHERE routine_id IS NULL AND status = ?"_s, {task_sql::archivedCode()});
        transaction.commit();
    });
}

// Counts roots, not tasks: an archived parent with three archived children counts as one, the same
// unit listArchivedPage pages by.
qint64 SqliteTaskRepository::countArchived()
{
    return _database.read([](SqlConnection &db) { return countTrashRoots(db); });
}

// Limit and offset count roots, and each root brings its archived descendants, so a page can hold
// more tasks than `rootLimit`.
ArchivedTaskPage SqliteTaskRepository::listArchivedPage(qint64 rootLimit, qint64 rootOffset)
{
    if (rootOffset < 0)
        throw ArgumentError(u"must not be negative"_s, u"rootOffset"_s, QString::number(rootOffset));
    if (rootLimit <= 0)
        throw ArgumentError(u"must be positive"_s, u"rootLimit"_s, QString::number(rootLimit));
    // The walk stops at an open child. With archived A over open B over archived C, C is not
    // listed under A but is a root itself. The id breaks ties between equal update times, which
    // keeps page borders stable, and the second join on `roots` keeps each tree together in that
    // order.
    static const QString sql =
        u"WITH RECURSIVE roots AS (SELECT task.id, task.updated_at FROM tasks AS task WHERE "_s
        + trashRootCondition()
        + u" ORDER BY task.updated_at DESC, task.id DESC LIMIT ?2 OFFSET ?3), "
          "task_tree(id, root_id) AS (SELECT id, id FROM roots UNION "
          "SELECT child.id, task_tree.root_id FROM tasks AS child JOIN task_tree ON child.parent_id = task_tree.id "
          "WHERE child.routine_id IS NULL AND child.status = ?1) "
          "SELECT tasks.* FROM task_tree JOIN tasks ON tasks.id = task_tree.id "
          "JOIN roots ON roots.id = task_tree.root_id "
          "ORDER BY roots.updated_at DESC, roots.id DESC, "_s
        + task_sql::qualifiedCanonicalOrder();
    return _database.read([&](SqlConnection &db) {
        const qint64 roots = countTrashRoots(db);
        ArchivedTaskPage page;
        for (const SqlRow &row : db.query(sql, {task_sql::archivedCode(), rootLimit, rootOffset}))
            page.tasks.push_back(Task::fromDatabaseMap(row));
        // With 45 roots and a limit of 20, offset 20 gives 40 < 45 and more to come; offset 40
        // gives 60 < 45, so that page is the last.
        page.hasMore = rootOffset + rootLimit < roots;
        return page;
    });
}

} // namespace orvel
