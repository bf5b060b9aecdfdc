#pragma once

#include "application/timer_history/timer_history_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The TimerHistoryCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderTimerHistoryCommandInvalidator final : public TimerHistoryCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderTimerHistoryCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateTimerHistoryData() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
