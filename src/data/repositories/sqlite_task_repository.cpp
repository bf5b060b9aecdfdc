/*
 * Reads, creates, edits, focuses and reorders tasks. Each write reads the stored state first,
 * checks the request against it, and only then changes rows. Several of them return early when the
 * stored state already matches, so an unchanged task keeps its update time. Manual order rests on
 * numeric keys per sibling group: a new or moved task gets a key after the group's largest, while
 * deferring and dragging compare the current group with a wanted order and write only the planned
 * keys. Setting the focus mark first clears it from the rows that hold it.
 */
#include "data/repositories/sqlite_task_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/database/record_trees.h"
#include "core/errors/errors.h"
#include "data/repositories/record_edit_merge.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/sqlite_task_sql.h"
#include "data/repositories/stable_order.h"
#include "data/repositories/task_not_found.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Ids and keys of the non-archived siblings outside routines under `parentId`, in manual order.
struct SiblingGroup {
    // Runs parallel to `keys`: position i in both vectors describes the same task, and
    // _applyStableOrder relies on that.
    std::vector<qint64> ids;
    std::vector<std::optional<double>> keys;
};

// Two statements are needed because SQL's `parent_id = NULL` matches no row, so root tasks must be
// selected with IS NULL. The order of `ids` is the order that deferToEnd and reorderSiblings treat
// as current.
SiblingGroup readSiblingGroup(SqlConnection &transaction, std::optional<qint64> parentId)
{
    static const QString children =
        u"SELECT id, sort_order FROM tasks WHERE parent_id = ? AND routine_id IS NULL AND status != ? ORDER BY "_s
        + task_sql::canonicalOrder();
    static const QString roots =
        u"SELECT id, sort_order FROM tasks WHERE parent_id IS NULL AND routine_id IS NULL AND status != ? ORDER BY "_s
        + task_sql::canonicalOrder();
    SqlStatement statement = transaction.prepare(parentId ? children : roots);
    // The child statement has two placeholders, parent then status, and the root statement only
    // the status, so the bound lists must differ in the same way.
    if (parentId)
        statement.bindAll({*parentId, task_sql::archivedCode()});
    else
        statement.bindAll({task_sql::archivedCode()});
    SiblingGroup group;
    while (statement.step()) {
        group.ids.push_back(statement.column(0).toInteger());
        const SqlValue key = statement.column(1);
        // A NULL key stays empty instead of becoming 0, so the order planning can tell a task
        // without a key from one whose key is 0.
        group.keys.push_back(key.isNull() ? std::nullopt : std::optional<double>(key.toReal()));
    }
    return group;
}

const QString kTaskChangedElsewhere = u"Görev başka yerde değişti. Güncel kaydı yeniden açın."_s;

// Shared by update, which drops the mark for such a status, and setCurrentFocus, which refuses it.
bool closesFocus(TaskStatus status) { return status == TaskStatus::completed || status == TaskStatus::archived; }

} // namespace

SqliteTaskRepository::SqliteTaskRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::optional<Task> SqliteTaskRepository::findById(qint64 id)
{
    return _database.read([&](SqlConnection &db) { return _findById(db, id); });
}

std::optional<Task> SqliteTaskRepository::currentFocus()
{
    return _database.read([&](SqlConnection &db) -> std::optional<Task> {
        // The status filter matters even with a mark present: a completed or archived row that
        // still carries the mark is not reported as the focus.
        const auto rows = db.query(u"SELECT * FROM tasks WHERE is_current_focus = 1 AND status != ? AND status != ? "
                                   "LIMIT 1"_s,
                                   {toCode(TaskStatus::completed), task_sql::archivedCode()});
        if (rows.empty())
            return std::nullopt;
        return Task::fromDatabaseMap(rows.front());
    });
}

std::vector<Task> SqliteTaskRepository::listWorkspace()
{
    // Descending order on the flag puts the focused task (1) ahead of the rest (0); the manual
    // order decides among the others. Completed tasks stay in the list, since only the archived
    // status is excluded.
    static const QString sql = u"SELECT * FROM tasks WHERE routine_id IS NULL AND status != ? "
                               "ORDER BY is_current_focus DESC, "_s
        + task_sql::canonicalOrder();
    return _database.read([&](SqlConnection &db) {
        return db.queryRecords(sql, {task_sql::archivedCode()}, &Task::fromDatabaseMap);
    });
}

std::vector<Task> SqliteTaskRepository::listRoutineTasks()
{
    static const QString sql =
        u"SELECT * FROM tasks WHERE routine_id IS NOT NULL AND status != ? ORDER BY routine_id ASC, "_s
        + task_sql::canonicalOrder();
    return _database.read([&](SqlConnection &db) {
        return db.queryRecords(sql, {task_sql::archivedCode()}, &Task::fromDatabaseMap);
    });
}

std::vector<Task> SqliteTaskRepository::listTree(qint64 rootId)
{
    // The join makes `id` ambiguous between tasks and task_tree, which is why both the selected
    // columns and the ordering are qualified. The root id fills the placeholder inside the tree
    // clause.
    static const QString sql = record_trees::taskTree()
        + u"SELECT tasks.* FROM tasks JOIN task_tree ON tasks.id = task_tree.id ORDER BY "_s
        + task_sql::qualifiedCanonicalOrder();
    return _database.read(
        [&](SqlConnection &db) { return db.queryRecords(sql, {rootId}, &Task::fromDatabaseMap); });
}

Task SqliteTaskRepository::create(const Task &task)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        _validateAssignment(db, task.categoryId(), task.platformId());
        // A task not yet stored has no id and no descendants, so passing no own id skips the
        // self-parent and cycle checks.
        _validateParent(db, task.parentId(), task.routineId(), std::nullopt);
        // A key set by the caller is kept as it is; otherwise the task goes to the end of its
        // group.
        const double sortOrder = task.hasSortOrder() ? task.sortOrder() : _nextSortOrder(db, task.parentId(), task.routineId());
        // Must run before the insert: run afterwards, it would also take the mark from the new
        // row.
        if (task.isCurrentFocus())
            db.execute(u"UPDATE tasks SET is_current_focus = 0 WHERE is_current_focus = 1"_s);
        const Task placed = task.copyWith({.sortOrder = sortOrder});
        const qint64 id = db.insert(u"tasks"_s, placed.toDatabaseMap());
        transaction.commit();
        return placed.copyWith({.id = id});
    });
}

// Works with three versions of the task: `opened` as the caller first saw it, `edited` as the
// caller wants it, and the row stored now. The checks and the write after the merge use the merged
// task, not `edited`, because its parent, routine or assignment may differ from what the caller
// passed.
Task SqliteTaskRepository::update(const Task &edited, const Task &opened)
{
    if (!edited.id())
        throw ArgumentError(u"Kimlik bilgisi olmayan görev güncellenemez."_s);
    if (opened.id() != edited.id())
        throw ArgumentError(u"The edited task is not the task that was opened."_s);
    const qint64 id = *edited.id();
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const std::optional<SqlRow> row = _findRowById(db, id);
        if (!row)
            throw taskNotFound(id);
        const Task stored = Task::fromDatabaseMap(*row);
        // The update time is the store's to stamp.
        const Task task = withEditApplied(*row, opened, edited, kTaskChangedElsewhere, {u"updated_at"_s});
        ensureActiveTimerDoesNotMatch(db, ActiveTimerCondition::task, id);
        _validateAssignment(db, task.categoryId(), task.platformId());
        _validateParent(db, task.parentId(), task.routineId(), id);
        // A sort key has meaning only within one sibling group. After a change of parent or
        // routine the old key could land anywhere among the new siblings, so the task is given a
        // fresh key at the end instead.
        const bool moved = task.parentId() != stored.parentId() || task.routineId() != stored.routineId();
        // A completed or archived task cannot hold the mark, so asking for it must not
        // take the mark away from the task that has it.
        const bool keepsFocus = task.isCurrentFocus() && !closesFocus(task.status());
        if (keepsFocus)
            db.execute(u"UPDATE tasks SET is_current_focus = 0 WHERE is_current_focus = 1 AND id != ?"_s, {id});
        const double sortOrder = moved ? _nextSortOrder(db, task.parentId(), task.routineId()) : task.sortOrder();
        const Task candidate =
            task.copyWith({.updatedAt = _now(), .sortOrder = sortOrder, .isCurrentFocus = keepsFocus});
        // The candidate always carries a new update time, so the comparison must ignore that
        // field. On a match the row is not rewritten and the stored task, with its old time, is
        // returned. The commit is still needed, because the statement above may have cleared the
        // mark from another row.
        if (_sameTaskValues(stored, candidate)) {
            transaction.commit();
            return stored;
        }
        _writeTask(db, id, candidate);
        transaction.commit();
        return candidate;
    });
}

Task SqliteTaskRepository::setAssignment(qint64 taskId, std::optional<qint64> categoryId,
                                         std::optional<qint64> platformId)
{
    // IS NOT compares NULL as a value. With `!=`, a task without a category would not match when
    // category 3 is assigned, since NULL != 3 yields NULL, and it would be left out of the update.
    static const QString differing = u"id IN (SELECT id FROM task_tree) AND (category_id IS NOT ? OR platform_id IS NOT ?)"_s;
    static const QString countSql = record_trees::taskTree() + u"SELECT COUNT(*) AS n FROM tasks WHERE "_s + differing;
    static const QString updateSql = record_trees::taskTree()
        + u"UPDATE tasks SET category_id = ?, platform_id = ?, updated_at = ? WHERE "_s + differing;
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task stored = _requireById(db, taskId);
        // Counts over the whole subtree, not just the root, so a root that already matches still
        // passes the assignment on to descendants that differ. At zero nothing has been written,
        // and leaving without a commit loses nothing.
        const qint64 differingRows =
            db.query(countSql, {taskId, categoryId, platformId}).front().integer(u"n"_s);
        if (differingRows == 0)
            return stored;
        _validateAssignment(db, categoryId, platformId);
        const Instant now = _now();
        // The root id of the tree comes first, then the new values, then the comparison.
        db.execute(updateSql, {taskId, categoryId, platformId, now.toIsoString(), categoryId, platformId});
        transaction.commit();
        // The update touches only differing rows. If the root already had category 3 and just a
        // child had 4, the root's row kept its old update time, so the unchanged task is the
        // accurate result.
        if (stored.categoryId() == categoryId && stored.platformId() == platformId)
            return stored;
        return stored.copyWith({.updatedAt = now, .categoryId = categoryId, .platformId = platformId});
    });
}

Task SqliteTaskRepository::setPrioritized(qint64 taskId, bool prioritized)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const Task stored = _requireById(db, taskId);
        // Asking for the value already stored leaves the row and its update time alone.
        if (stored.isPrioritized() == prioritized)
            return stored;
        const Task changed = stored.copyWith({.updatedAt = _now(), .isPrioritized = prioritized});
        _writeTask(db, taskId, changed);
        transaction.commit();
        return changed;
    });
}

// An empty id clears the focus. With an id, a missing task is refused by the lookup before any
// mark is touched.
void SqliteTaskRepository::setCurrentFocus(std::optional<qint64> taskId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        if (taskId && closesFocus(_requireById(db, *taskId).status()))
            throw StateError(u"Arşivlenmiş veya tamamlanmış görevler güncel odak olamaz."_s);
        std::vector<qint64> marked;
        for (const SqlRow &row : db.query(u"SELECT id FROM tasks WHERE is_current_focus = 1"_s))
            marked.push_back(row.integer(u"id"_s));
        // Satisfied means exactly the wanted set of marks. If tasks 4 and 9 were both marked and 4
        // is requested, the size check fails, and the steps below clear both and mark 4 alone.
        const bool satisfied = taskId ? (marked.size() == 1 && marked.front() == *taskId) : marked.empty();
        if (satisfied)
            return;
        // Tasks losing the mark keep their update time; only the task that receives it is stamped.
        db.execute(u"UPDATE tasks SET is_current_focus = 0 WHERE is_current_focus = 1"_s);
        if (taskId)
            db.execute(u"UPDATE tasks SET is_current_focus = 1, updated_at = ? WHERE id = ?"_s,
                       {_now().toIsoString(), *taskId});
        transaction.commit();
    });
}

void SqliteTaskRepository::deferToEnd(qint64 taskId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows =
            db.query(u"SELECT parent_id, routine_id, status FROM tasks WHERE id = ? LIMIT 1"_s, {taskId});
        if (rows.empty())
            throw taskNotFound(taskId);
        if (!rows.front().value(u"routine_id"_s).isNull())
            throw StateError(u"Rutin görevi ertelenemiyor."_s);
        const SiblingGroup group = readSiblingGroup(db, rows.front().optionalInteger(u"parent_id"_s));
        // The emptiness test must come first, because back() on an empty vector is undefined. The
        // group is empty when the task is archived and has no other open sibling. A task already
        // last needs no write.
        if (!group.ids.empty() && group.ids.back() == taskId)
            return;
        if (std::find(group.ids.begin(), group.ids.end(), taskId) == group.ids.end())
            return; // archived: not in the group
        std::vector<qint64> desired;
        desired.reserve(group.ids.size());
        // Keeps the relative order of the others: deferring 4 in [4, 7, 9] gives [7, 9] here and
        // [7, 9, 4] after the append.
        std::copy_if(group.ids.begin(), group.ids.end(), std::back_inserter(desired),
                     [&](qint64 id) { return id != taskId; });
        desired.push_back(taskId);
        _applyStableOrder(db, group.ids, group.keys, desired, taskId);
        transaction.commit();
    });
}

// Takes the order the caller started from and the one it wants. Different members raise an
// argument error, while the same members in an order other than the expected one raise a state
// error, so a concurrent reorder is not overwritten.
void SqliteTaskRepository::reorderSiblings(const std::vector<qint64> &expectedOrder,
                                           const std::vector<qint64> &newOrder, std::optional<qint64> parentId)
{
    if (newOrder.empty())
        return;
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const SiblingGroup group = readSiblingGroup(db, parentId);
        const std::unordered_set<qint64> stored(group.ids.begin(), group.ids.end());
        std::unordered_set<qint64> seen;
        // Equal size, membership of each id and no repeats together prove a permutation. For the
        // group [1, 2, 3], a new order of [1, 1, 2] has the right size but fails when the second 1
        // cannot be inserted into `seen`.
        bool permutation = newOrder.size() == group.ids.size();
        for (std::size_t i = 0; permutation && i < newOrder.size(); ++i)
            permutation = stored.count(newOrder[i]) && seen.insert(newOrder[i]).second;
        if (!permutation)
            throw ArgumentError(u"Görev sıralaması güncel görev listesiyle eşleşmiyor."_s);
        if (expectedOrder != group.ids)
            throw StateError(u"Görev sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."_s);
        _applyStableOrder(db, group.ids, group.keys, newOrder, singleStableMoveId(group.ids, newOrder));
        transaction.commit();
    });
}

std::optional<SqlRow> SqliteTaskRepository::_findRowById(SqlConnection &transaction, qint64 id)
{
    auto rows = transaction.query(u"SELECT * FROM tasks WHERE id = ? LIMIT 1"_s, {id});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<Task> SqliteTaskRepository::_findById(SqlConnection &transaction, qint64 id)
{
    const std::optional<SqlRow> row = _findRowById(transaction, id);
    if (!row)
        return std::nullopt;
    return Task::fromDatabaseMap(*row);
}

Task SqliteTaskRepository::_requireById(SqlConnection &transaction, qint64 id)
{
    std::optional<Task> task = _findById(transaction, id);
    if (!task)
        throw taskNotFound(id);
    return std::move(*task);
}

// MAX skips NULL keys, so a group that is empty or has no keys at all yields 0 and the first key
// is 1. With keys 2 and 4.5 the result is 5.5. Archived tasks do not count towards the maximum.
double SqliteTaskRepository::_nextSortOrder(SqlConnection &transaction, std::optional<qint64> parentId,
                                           std::optional<qint64> routineId)
{
    QString sql = u"SELECT COALESCE(MAX(sort_order), 0) AS max_order FROM tasks WHERE "_s;
    std::vector<SqlValue> arguments;
    // The arguments are appended in the same order as their placeholders; a new condition must
    // extend both together.
    if (parentId) {
        sql += u"parent_id = ?"_s;
        arguments.emplace_back(*parentId);
    } else {
        sql += u"parent_id IS NULL"_s;
    }
    if (routineId) {
        sql += u" AND routine_id = ?"_s;
        arguments.emplace_back(*routineId);
    } else {
        sql += u" AND routine_id IS NULL"_s;
    }
    sql += u" AND status != ?"_s;
    arguments.emplace_back(task_sql::archivedCode());
    const SqlValue maximum = transaction.query(sql, arguments).front().value(u"max_order"_s);
    return (maximum.isNull() ? 0.0 : maximum.toReal()) + 1.0;
}

// The parent must exist and belong to the same routine as the task. Two empty routine ids compare
// equal, so a task outside routines can only go under another one outside routines.
void SqliteTaskRepository::_validateParent(SqlConnection &transaction, std::optional<qint64> parentId,
                                           std::optional<qint64> routineId, std::optional<qint64> ownId)
{
    if (!parentId)
        return;
    if (ownId && *ownId == *parentId)
        throw StateError(u"Görev kendisinin alt görevi olamaz."_s);
    const auto parent = transaction.query(u"SELECT id, routine_id FROM tasks WHERE id = ? LIMIT 1"_s, {*parentId});
    if (parent.empty())
        throw StateError(u"Üst görev bulunamadı."_s);
    if (parent.front().optionalInteger(u"routine_id"_s) != routineId)
        throw StateError(u"Rutin görevi yalnızca aynı rutinin altında bulunabilir."_s);
    if (!ownId)
        return;
    // Walks the tree below the task itself and looks for the proposed parent in it, hence the own
    // id is bound first. If 5 has the child 8, moving 5 under 8 finds 8 in the tree of 5 and is
    // refused; otherwise the two would become each other's ancestors and lose their link to a
    // root.
    static const QString cycle = record_trees::taskTree() + u"SELECT 1 AS found FROM task_tree WHERE id = ? LIMIT 1"_s;
    if (!transaction.query(cycle, {*ownId, *parentId}).empty())
        throw StateError(u"Görev kendi alt görevinin altına taşınamaz."_s);
}

// Category and platform exclude each other; leaving both empty is valid and means the task is
// unassigned.
void SqliteTaskRepository::_validateAssignment(SqlConnection &transaction, std::optional<qint64> categoryId,
                                               std::optional<qint64> platformId)
{
    if (categoryId && platformId)
        throw ArgumentError(u"Görev aynı anda kategori ve platforma atanamaz."_s);
    if (platformId
        && transaction.query(u"SELECT id FROM creator_platforms WHERE id = ? LIMIT 1"_s, {*platformId}).empty())
        throw ArgumentError(QString::number(*platformId) + u" kimlikli platform bulunamadı."_s);
}

bool SqliteTaskRepository::_sameTaskValues(const Task &stored, const Task &candidate)
{
    TaskFields a = stored.fields();
    TaskFields b = candidate.fields();
    // Copying these fields from one side to the other makes them equal, so the comparison below
    // covers the remaining fields without listing them.
    a.id = b.id;
    a.syncId = b.syncId;
    a.updatedAt = b.updatedAt;
    // Only the key counts, not whether it was set explicitly.
    a.sortOrder = stored.sortOrder();
    b.sortOrder = candidate.sortOrder();
    return a == b;
}

void SqliteTaskRepository::_writeTask(SqlConnection &transaction, qint64 id, const Task &task)
{
    updateRow(transaction, u"tasks"_s, task.toDatabaseMap(), u"id = ?"_s, {id});
}

// `groupIds` and `groupKeys` must have equal length and matching positions, as readSiblingGroup
// delivers them. `movedId` names the one task known to have moved, if there is one. Only sort keys
// are written; update times stay as they are.
void SqliteTaskRepository::_applyStableOrder(SqlConnection &transaction, const std::vector<qint64> &groupIds,
                                             const std::vector<std::optional<double>> &groupKeys,
                                             const std::vector<qint64> &wanted, std::optional<qint64> movedId)
{
    StableOrderKeys current;
    current.reserve(groupIds.size());
    for (std::size_t i = 0; i < groupIds.size(); ++i)
        current.emplace(groupIds[i], groupKeys[i]);
    const StableOrderPlan plan = planStableOrder(current, wanted, movedId);
    // Runs before the first key is written, so a plan it refuses leaves the order untouched.
    guardStableOrderPlan(transaction, plan);
    if (plan.updates.empty())
        return;
    SqlStatement statement = transaction.prepare(u"UPDATE tasks SET sort_order = ? WHERE id = ?"_s);
    for (const auto &[id, key] : plan.updates) {
        statement.bindAll({key, id});
        while (statement.step()) {
        }
        // The one prepared statement serves all updates, and SQLite does not accept new bindings
        // on a statement that has been stepped until it is reset.
        statement.reset();
    }
}

} // namespace orvel
