/*
 * Declares the category data that views and other providers watch; the focus providers, for
 * instance, use both lists and rebuild when either reloads. The history family keeps one value per
 * category, so categories are cached apart from each other.
 */
#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/provider_family.h"
#include "providers/read_models/category_time_entry_history.h"
#include "data/read_models/sqlite_category_usage_reader.h"
#include "domain/models/category.h"
#include "domain/models/category_usage_counts.h"

#include <memory>
#include <vector>

namespace orvel {

// The categories without the deleted ones, and with them.
extern const FutureProvider<std::vector<Category>> categoriesProvider;
extern const FutureProvider<std::vector<Category>> allCategoriesProvider;
// The reader behind the usage counts, shared as a provider so that it follows the current
// database.
extern const Provider<std::shared_ptr<SqliteCategoryUsageReader>> categoryUsageReaderProvider;
extern const FutureProvider<CategoryUsageCounts> categoryUsageCountsProvider;
// By category id.
extern const ProviderFamily<FutureProvider<CategoryTimeEntryHistory>, qint64> categoryTimeEntryHistoryProvider;

} // namespace orvel
