#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/budget_entry_repository.h"

namespace orvel {

class AppDatabase;

// The entries of `budget_entries`, with money in minor units. A month or year is selected
// by the day of `entry_date`, so an entry stored as a bare day and one stored as a full
// time of that day fall into the same month. Every write that keeps the category list in
// step runs in one transaction; the clock stamps new category rows.
class SqliteBudgetEntryRepository : public BudgetEntryRepository {
public:
    explicit SqliteBudgetEntryRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<BudgetEntry> listForMonth(const Instant &month) override;
    std::vector<QString> listCategories() override;
    std::vector<BudgetCategorySpending> categoryExpenseSpending(const Instant &month) override;
    std::vector<BudgetCategorySpending> categoryIncomeSpending(const Instant &month) override;
    BudgetEntryTotals allTimeTotals() override;
    BudgetEntry create(const BudgetEntry &entry) override;
    BudgetEntry update(const BudgetEntry &edited, const BudgetEntry &opened) override;
    void deleteEntry(qint64 entryId) override;
    void renameCategory(const QString &oldName, const QString &newName) override;

private:
    std::vector<BudgetCategorySpending> _categorySpending(const QString &entryType, const Instant &month);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
