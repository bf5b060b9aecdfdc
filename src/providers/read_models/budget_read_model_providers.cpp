/*
 * Feeds the budget views by tying each provider to one repository call through storeCall or
 * storeCallByKey. Three families take a moment as key and hand it to the repository unchanged, so
 * nothing here rounds it to the start of its month. The other three take no key and are declared
 * with the autoDispose lifetime.
 */
#include "providers/read_models/budget_read_model_providers.h"

#include "providers/read_models/store_call.h"
#include "providers/store_providers.h"

namespace orvel {

const ProviderFamily<FutureProvider<std::vector<BudgetEntry>>, Instant> budgetEntriesProvider(
    "budgetEntriesProvider", storeCallByKey<Instant>(budgetEntryRepositoryProvider, [](BudgetEntryRepository &entries,
                                                                                        const Instant &month) {
        return entries.listForMonth(month);
    }));

// Covers expenses only; the income of the same month has its own family below, read by a separate
// call.
const ProviderFamily<FutureProvider<std::vector<BudgetCategorySpending>>, Instant> budgetCategorySpendingProvider(
    "budgetCategorySpendingProvider",
    storeCallByKey<Instant>(budgetEntryRepositoryProvider, [](BudgetEntryRepository &entries, const Instant &month) {
        return entries.categoryExpenseSpending(month);
    }));

// Income comes back in the same BudgetCategorySpending type as expenses, so the compiler will not
// notice if the two families are swapped.
const ProviderFamily<FutureProvider<std::vector<BudgetCategorySpending>>, Instant> budgetCategoryIncomeProvider(
    "budgetCategoryIncomeProvider",
    storeCallByKey<Instant>(budgetEntryRepositoryProvider, [](BudgetEntryRepository &entries, const Instant &month) {
        return entries.categoryIncomeSpending(month);
    }));

const FutureProvider<BudgetEntryTotals> budgetAllTimeTotalsProvider(
    "budgetAllTimeTotalsProvider",
    storeCall(budgetEntryRepositoryProvider, [](BudgetEntryRepository &entries) { return entries.allTimeTotals(); }),
    ProviderLifetime::autoDispose);

// The names are read through the entry repository, the same one that supplies the month lists and
// totals.
const FutureProvider<std::vector<QString>> budgetCategoriesProvider(
    "budgetCategoriesProvider",
    storeCall(budgetEntryRepositoryProvider, [](BudgetEntryRepository &entries) { return entries.listCategories(); }),
    ProviderLifetime::autoDispose);

// The only provider here that reads the subscription repository instead of the entries.
const FutureProvider<std::vector<BudgetSubscription>> budgetSubscriptionsProvider(
    "budgetSubscriptionsProvider",
    storeCall(budgetSubscriptionRepositoryProvider,
              [](BudgetSubscriptionRepository &subscriptions) { return subscriptions.list(); }),
    ProviderLifetime::autoDispose);

} // namespace orvel
