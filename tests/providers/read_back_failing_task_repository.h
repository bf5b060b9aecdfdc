#pragma once

#include "core/errors/errors.h"
#include "data/repositories/sqlite_task_repository.h"

#include <utility>

namespace orvel::testing {

// The program's task store, whose read of a task right after a status change fails while
// `failReadBack` is set, as a busy or damaged file would make it.
class ReadBackFailingTaskRepository final : public SqliteTaskRepository {
public:
    using SqliteTaskRepository::SqliteTaskRepository;

    Task setStatus(qint64 taskId, TaskStatus status) override
    {
        Task stored = SqliteTaskRepository::setStatus(taskId, status);
        _readBackFails = failReadBack;
        return stored;
    }
    std::optional<Task> findById(qint64 id) override
    {
        if (std::exchange(_readBackFails, false))
            throw StateError(QStringLiteral("Görev okunamadı."));
        return SqliteTaskRepository::findById(id);
    }

    bool failReadBack = false;

private:
    bool _readBackFails = false;
};

} // namespace orvel::testing
