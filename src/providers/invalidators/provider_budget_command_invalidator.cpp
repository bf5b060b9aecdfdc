#include "providers/invalidators/provider_budget_command_invalidator.h"

namespace orvel {

void ProviderBudgetCommandInvalidator::invalidateBudgetData()
{
    _ref.invalidate({"budgetEntriesProvider", "budgetAllTimeTotalsProvider", "budgetCategoriesProvider",
                     "budgetCategorySpendingProvider", "budgetCategoryIncomeProvider", "budgetSubscriptionsProvider",
                     "calendarEventsProvider"});
}

} // namespace orvel
