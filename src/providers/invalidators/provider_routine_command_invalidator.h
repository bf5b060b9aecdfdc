#pragma once

#include "application/routines/routine_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The RoutineCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderRoutineCommandInvalidator final : public RoutineCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderRoutineCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateRoutineData() override;
    void invalidateRoutineCompletions(qint64 routineId) override;

private:
    ProviderRef _ref;
};

} // namespace orvel
