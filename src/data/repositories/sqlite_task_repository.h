#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/task_repository.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The tasks of table `tasks`. Reads run on the read connection; every write runs under
// AppDatabase::exclusive in one transaction, so a failed write leaves nothing behind.
// Times it writes are local, without a zone suffix; a completion counts for the local
// calendar day it falls on.
class SqliteTaskRepository : public TaskRepository {
public:
    explicit SqliteTaskRepository(AppDatabase &database, Clock clock = systemClock);

    std::optional<Task> findById(qint64 id) override;
    std::optional<Task> currentFocus() override;
    std::vector<Task> listWorkspace() override;
    std::vector<Task> listRoutineTasks() override;
    std::vector<Task> listTree(qint64 rootId) override;

    Task create(const Task &task) override;
    Task update(const Task &edited, const Task &opened) override;
    Task setAssignment(qint64 taskId, std::optional<qint64> categoryId, std::optional<qint64> platformId) override;
    Task setPrioritized(qint64 taskId, bool prioritized) override;
    void setCurrentFocus(std::optional<qint64> taskId) override;
    void deferToEnd(qint64 taskId) override;
    void reorderSiblings(const std::vector<qint64> &expectedOrder, const std::vector<qint64> &newOrder,
                         std::optional<qint64> parentId) override;

    // Status changes and the trash (sqlite_task_lifecycle.cpp).
    Task setStatus(qint64 taskId, TaskStatus status) override;
    Task complete(qint64 taskId) override;
    Task archive(qint64 taskId) override;
    void archiveTree(qint64 taskId) override;
    void restoreTree(qint64 taskId) override;
    void deleteTree(qint64 taskId) override;
    void emptyTrash() override;
    qint64 countArchived() override;
    ArchivedTaskPage listArchivedPage(qint64 rootLimit, qint64 rootOffset) override;

private:
    Instant _now() const { return _clock().toLocal(); }

    static std::optional<SqlRow> _findRowById(SqlConnection &transaction, qint64 id);
    static std::optional<Task> _findById(SqlConnection &transaction, qint64 id);
    // The stored task, or the not-found state error.
    static Task _requireById(SqlConnection &transaction, qint64 id);
    // The key after the last open task of the sibling group of `parentId` within `routineId`.
    static double _nextSortOrder(SqlConnection &transaction, std::optional<qint64> parentId,
                                 std::optional<qint64> routineId);
    static void _validateParent(SqlConnection &transaction, std::optional<qint64> parentId,
                                std::optional<qint64> routineId, std::optional<qint64> ownId);
    static void _validateAssignment(SqlConnection &transaction, std::optional<qint64> categoryId,
                                    std::optional<qint64> platformId);
    // Equal in every stored field but the id, the sync id and the update time.
    static bool _sameTaskValues(const Task &stored, const Task &candidate);
    static void _writeTask(SqlConnection &transaction, qint64 id, const Task &task);
    // Moves the sibling group of `parentId` (outside routines) into `wanted` order.
    static void _applyStableOrder(SqlConnection &transaction, const std::vector<qint64> &groupIds,
                                  const std::vector<std::optional<double>> &groupKeys,
                                  const std::vector<qint64> &wanted, std::optional<qint64> movedId);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
