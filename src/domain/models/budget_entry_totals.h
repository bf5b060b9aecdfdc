#pragma once

#include <QtGlobal>

namespace orvel {

// All-time sums of the budget's entries, in minor units.
struct BudgetEntryTotals {
    qint64 incomeMinor = 0;
    qint64 expenseMinor = 0;

    bool operator==(const BudgetEntryTotals &other) const = default;
};

} // namespace orvel
