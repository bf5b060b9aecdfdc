#pragma once

#include "domain/models/budget_category_spending.h"

#include <QString>
#include <vector>

namespace orvel {

// One row of a category section: the name shown, the month's and the year's totals (minor
// units) and whether it may be renamed.
struct BudgetCategoryRowData {
    QString name;
    qint64 monthMinor = 0;
    qint64 yearMinor = 0;
    bool renamable = true;
    bool operator==(const BudgetCategoryRowData &) const = default;
};

// One row per category of `totals` (matched in lower case), named as a stored category name
// writes it when one matches, else as the totals write it; the group "Kategorisiz" cannot be
// renamed. Sorted by the year total, then the month total (both descending), then by the
// lower-cased names.
std::vector<BudgetCategoryRowData> budgetCategoryRows(const std::vector<QString> &storedNames,
                                                      const std::vector<BudgetCategorySpending> &totals);

// The known names the category field offers for its text (at most 8, in the given order):
// those whose lower-cased form holds the trimmed, lower-cased text; all of them for no text.
std::vector<QString> budgetCategoryOptions(const std::vector<QString> &categories, const QString &text);

} // namespace orvel
