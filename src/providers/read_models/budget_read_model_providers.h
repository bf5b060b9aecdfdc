/*
 * Declares the budget reads that views can watch: three families with one value per month key, and
 * three single providers that cover all months. The definitions bind them to the budget
 * repositories, and the full refresh of persisted data drops all six.
 */
#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider_family.h"
#include "core/utils/instant.h"
#include "domain/models/budget_category_spending.h"
#include "domain/models/budget_entry.h"
#include "domain/models/budget_entry_totals.h"
#include "domain/models/budget_subscription.h"

#include <QString>
#include <vector>

namespace orvel {

// The month families are keyed by a moment of the month.
extern const ProviderFamily<FutureProvider<std::vector<BudgetEntry>>, Instant> budgetEntriesProvider;
extern const ProviderFamily<FutureProvider<std::vector<BudgetCategorySpending>>, Instant> budgetCategorySpendingProvider;
// Holds income, although its element type is named for spending.
extern const ProviderFamily<FutureProvider<std::vector<BudgetCategorySpending>>, Instant> budgetCategoryIncomeProvider;
// Has no month key, unlike the families above.
extern const FutureProvider<BudgetEntryTotals> budgetAllTimeTotalsProvider;
// The budget category names.
extern const FutureProvider<std::vector<QString>> budgetCategoriesProvider;
extern const FutureProvider<std::vector<BudgetSubscription>> budgetSubscriptionsProvider;

} // namespace orvel
