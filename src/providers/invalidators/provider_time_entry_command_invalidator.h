#pragma once

#include "application/time_entries/time_entry_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The TimeEntryCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderTimeEntryCommandInvalidator final : public TimeEntryCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderTimeEntryCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateTaskTimeData() override;
    void invalidateCategoryTimeData() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
