/*
 * Prepares category names for display with two functions that keep no state: one joins stored
 * names with spending totals into sorted rows, the other filters names for a typed text. Both
 * compare in lower case but return a name in its original spelling.
 */
#include "features/budget/budget_category_rows.h"

#include "core/utils/text.h"

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::size_t kCategoryOptionLimit = 8;

} // namespace

std::vector<BudgetCategoryRowData> budgetCategoryRows(const std::vector<QString> &storedNames,
                                                      const std::vector<BudgetCategorySpending> &totals)
{
    std::set<QString> used;
    for (const BudgetCategorySpending &item : totals)
        used.insert(item.category.toLower());
    std::map<QString, QString> stored;
    // Stored names that differ only in case share one key and the last one wins: "Market" followed
    // by "MARKET" shows "MARKET".
    for (const QString &name : storedNames) {
        if (used.contains(name.toLower()))
            stored.insert_or_assign(name.toLower(), name);
    }
    std::vector<BudgetCategoryRowData> rows;
    std::map<QString, std::size_t> rowOfKey;
    for (const BudgetCategorySpending &item : totals) {
        const QString key = item.category.toLower();
        const auto shown = stored.find(key);
        const bool renamable = key != u"kategorisiz"_s;
        // A repeated key keeps the row's place and name but takes the later amounts instead of
        // adding them: 100 and then 40 gives 40.
        if (const auto existing = rowOfKey.find(key); existing != rowOfKey.end()) {
            BudgetCategoryRowData &row = rows[existing->second];
            row.monthMinor = item.monthMinor;
            row.yearMinor = item.yearMinor;
            row.renamable = renamable;
            continue;
        }
        rowOfKey.emplace(key, rows.size());
        rows.push_back({shown == stored.end() ? item.category : shown->second, item.monthMinor, item.yearMinor, renamable});
    }
    std::ranges::stable_sort(rows, [](const BudgetCategoryRowData &a, const BudgetCategoryRowData &b) {
        if (a.yearMinor != b.yearMinor)
            return a.yearMinor > b.yearMinor;
        if (a.monthMinor != b.monthMinor)
            return a.monthMinor > b.monthMinor;
        return a.name.toLower() < b.name.toLower();
    });
    return rows;
}

std::vector<QString> budgetCategoryOptions(const std::vector<QString> &categories, const QString &text)
{
    const QString query = trimEcma(text).toLower();
    std::vector<QString> options;
    for (const QString &name : categories) {
        // Checking before the push caps the result at eight and ends the search early. An empty
        // query matches each name, so it yields the first eight.
        if (options.size() == kCategoryOptionLimit)
            break;
        if (query.isEmpty() || name.toLower().contains(query))
            options.push_back(name);
    }
    return options;
}

} // namespace orvel
