#pragma once

#include "application/tasks/task_recurrence_command_invalidator.h"
#include "providers/container/provider_ref.h"

#include <QtGlobal>
#include <optional>

namespace orvel {

// The TaskRecurrenceCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderTaskRecurrenceCommandInvalidator final : public TaskRecurrenceCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderTaskRecurrenceCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateRecurrenceData(std::optional<qint64> taskId) override;

private:
    ProviderRef _ref;
};

} // namespace orvel
