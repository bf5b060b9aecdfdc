#pragma once

#include "application/budget/budget_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The BudgetCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderBudgetCommandInvalidator final : public BudgetCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderBudgetCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateBudgetData() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
