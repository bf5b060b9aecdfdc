/*
 * Supplies the category lists, the usage counts and the time history of a single category. The
 * lists and the history come from repositories, the counts from a reader built on the database.
 * None of these providers names a lifetime, so they all take the default one.
 */
#include "providers/read_models/category_read_model_providers.h"

#include "providers/core_providers.h"
#include "providers/read_models/store_call.h"
#include "providers/store_providers.h"

namespace orvel {

const FutureProvider<std::vector<Category>> categoriesProvider(
    "categoriesProvider", storeCall(categoryRepositoryProvider, [](CategoryRepository &categories) { return categories.list(); }));

// The true argument asks for the deleted categories as well, which the plain list() call above
// leaves out.
const FutureProvider<std::vector<Category>> allCategoriesProvider(
    "allCategoriesProvider",
    storeCall(categoryRepositoryProvider, [](CategoryRepository &categories) { return categories.list(true); }));

// Watches the database so that a replaced database leads to a new reader.
const Provider<std::shared_ptr<SqliteCategoryUsageReader>> categoryUsageReaderProvider(
    "categoryUsageReaderProvider",
    [](ProviderRef &ref) { return std::make_shared<SqliteCategoryUsageReader>(*ref.watch(appDatabaseProvider)); });

const FutureProvider<CategoryUsageCounts> categoryUsageCountsProvider(
    "categoryUsageCountsProvider",
    storeCall(categoryUsageReaderProvider, [](SqliteCategoryUsageReader &reader) { return reader.load(); }));

const ProviderFamily<FutureProvider<CategoryTimeEntryHistory>, qint64> categoryTimeEntryHistoryProvider(
    "categoryTimeEntryHistoryProvider",
    storeCallByKey<qint64>(categoryTimeEntryRepositoryProvider, [](CategoryTimeEntryRepository &entries, qint64 categoryId) {
        // The database serialises the two reads; either failing fails the history.
        std::vector<CategoryTimeEntry> listed = entries.listForCategory(categoryId);
        // The total comes from its own query and is not summed from the listed entries.
        return CategoryTimeEntryHistory{std::move(listed), entries.totalSecondsForCategory(categoryId)};
    }));

} // namespace orvel
