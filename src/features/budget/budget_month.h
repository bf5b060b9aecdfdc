#pragma once

#include "core/utils/instant.h"
#include "domain/models/budget_entry.h"
#include "domain/models/budget_entry_totals.h"
#include "domain/models/budget_subscription.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The figures of one month of entries, in minor units.
struct BudgetMonthFigures {
    qint64 income = 0;
    qint64 expense = 0;
    qint64 balance = 0; // income less expense, may be negative
    qint64 count = 0;
    bool operator==(const BudgetMonthFigures &) const = default;
};
BudgetMonthFigures budgetMonthFigures(const std::vector<BudgetEntry> &entries);
inline qint64 budgetAllTimeBalance(const BudgetEntryTotals &totals) { return totals.incomeMinor - totals.expenseMinor; }

// "Mayıs 2025": the month's Turkish name and the year.
QString formatBudgetMonth(QDate date);
// The first day of the month `delta` months away from `date`'s.
QDate budgetMonthAfter(QDate date, int delta);
// The key of the month providers for a selected day: its local midnight.
Instant budgetMonthKey(QDate date);

// Whether the highlight key of the page ("budget-7", "subscription-3") marks the item.
bool budgetKeyMarks(const std::optional<QString> &key, const BudgetEntry &entry);
bool budgetKeyMarks(const std::optional<QString> &key, const BudgetSubscription &subscription);

} // namespace orvel
