#pragma once

#include "core/utils/instant.h"
#include "domain/models/budget_category_spending.h"
#include "domain/models/budget_entry.h"
#include "domain/models/budget_entry_totals.h"

#include <QString>
#include <vector>

namespace orvel {

// The budget's income and expense entries and the names of their categories. A month or
// year is given by any date in it.
class BudgetEntryRepository {
public:
    virtual ~BudgetEntryRepository() = default;

    // The month's entries, newest entry date first.
    virtual std::vector<BudgetEntry> listForMonth(const Instant &month) = 0;
    // The known category names, one per category whatever its letter case.
    virtual std::vector<QString> listCategories() = 0;
    // Per category, the expenses of the month and of its year; uncategorised last.
    virtual std::vector<BudgetCategorySpending> categoryExpenseSpending(const Instant &month) = 0;
    // The same for income.
    virtual std::vector<BudgetCategorySpending> categoryIncomeSpending(const Instant &month) = 0;
    virtual BudgetEntryTotals allTimeTotals() = 0;
    virtual BudgetEntry create(const BudgetEntry &entry) = 0;
    // Writes the fields `edited` changed from `opened` (the entry as the editor read it) over
    // the entry as stored now and returns it as written. Refused for an entry without id, one
    // that is gone, and a field changed elsewhere to another value.
    virtual BudgetEntry update(const BudgetEntry &edited, const BudgetEntry &opened) = 0;
    // Deleting a missing entry is no error.
    virtual void deleteEntry(qint64 entryId) = 0;
    // Renames the category, whatever its letter case, in entries, subscriptions and the category list.
    virtual void renameCategory(const QString &oldName, const QString &newName) = 0;
};

} // namespace orvel
