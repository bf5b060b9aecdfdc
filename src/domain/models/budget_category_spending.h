#pragma once

#include <QString>

namespace orvel {

// One budget category's totals of one entry type, in minor units.
struct BudgetCategorySpending {
    QString category{};      // as the user wrote it, or "Kategorisiz"
    qint64 monthMinor = 0;   // in the selected month
    qint64 yearMinor = 0;    // in the selected month's year

    bool operator==(const BudgetCategorySpending &other) const = default;
};

} // namespace orvel
