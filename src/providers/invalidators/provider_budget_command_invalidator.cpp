/*
 * Drops the budget entries, totals, categories and subscriptions in one call, together with the
 * calendar events, so a budget write reaches the calendar as well as the budget views.
 */
#include "providers/invalidators/provider_budget_command_invalidator.h"

#include "providers/read_models/budget_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"

namespace orvel {

void ProviderBudgetCommandInvalidator::invalidateBudgetData()
{
    _ref.invalidate(budgetEntriesProvider, budgetAllTimeTotalsProvider, budgetCategoriesProvider,
                    budgetCategorySpendingProvider, budgetCategoryIncomeProvider, budgetSubscriptionsProvider,
                    calendarEventsProvider);
}

} // namespace orvel
