#pragma once

#include "application/tasks/task_command_invalidator.h"
#include "providers/container/provider_ref.h"

#include <QtGlobal>

namespace orvel {

// The TaskCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderTaskCommandInvalidator final : public TaskCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderTaskCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateTasks(const TaskListInvalidation &lists) override;
    void invalidateTaskById(qint64 taskId) override;
    void invalidateFocusTask() override;
    void invalidateChainStats() override;
    void invalidateCalendarEvents() override;

private:
    void _patchWorkspace(qint64 taskId);

    ProviderRef _ref;
};

} // namespace orvel
