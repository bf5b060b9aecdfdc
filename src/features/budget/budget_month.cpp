/*
 * Works out the budget page's month figures, month names, month steps and highlight matches from
 * its arguments alone, keeping no state between calls.
 */
#include "features/budget/budget_month.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvel {

BudgetMonthFigures budgetMonthFigures(const std::vector<BudgetEntry> &entries)
{
    BudgetMonthFigures figures;
    // Whatever is not income is added to the expenses. Incomes of 5000 and expenses of 7000 give a
    // balance of -2000.
    for (const BudgetEntry &entry : entries)
        (entry.type() == BudgetEntryType::income ? figures.income : figures.expense) += entry.amountMinor();
    figures.balance = figures.income - figures.expense;
    figures.count = qint64(entries.size());
    return figures;
}

QString formatBudgetMonth(QDate date)
{
    static const std::array<QString, 12> names = {
        u"Ocak"_s,   u"Şubat"_s,   u"Mart"_s,  u"Nisan"_s, u"Mayıs"_s, u"Haziran"_s,
        u"Temmuz"_s, u"Ağustos"_s, u"Eylül"_s, u"Ekim"_s,  u"Kasım"_s, u"Aralık"_s,
    };
    // Needs a valid date: months run from 1 to 12, so May (5) reads index 4.
    return names[std::size_t(date.month() - 1)] + u' ' + QString::number(date.year());
}

QDate budgetMonthAfter(QDate date, int delta)
{
    // Starting from day 1 keeps short months from mattering: 31 January with delta 1 becomes 1
    // February.
    return QDate(date.year(), date.month(), 1).addMonths(delta);
}

Instant budgetMonthKey(QDate date) { return Instant::local(date.year(), date.month(), date.day()); }

bool budgetKeyMarks(const std::optional<QString> &key, const BudgetEntry &entry)
{
    // An entry without an id matches no key.
    return key && entry.id() && *key == u"budget-"_s + QString::number(*entry.id());
}

bool budgetKeyMarks(const std::optional<QString> &key, const BudgetSubscription &subscription)
{
    return key && subscription.id() && *key == u"subscription-"_s + QString::number(*subscription.id());
}

} // namespace orvel
