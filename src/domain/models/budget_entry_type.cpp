/*
 * Translates a budget entry type to and from its text code; any code other than "income", an empty
 * one included, becomes an expense.
 */
#include "domain/models/budget_entry_type.h"

using namespace Qt::StringLiterals;

namespace orvel {

BudgetEntryType BudgetEntryTypeCodec::fromValue(const QString &code)
{
    return code == u"income"_s ? BudgetEntryType::income : BudgetEntryType::expense;
}

QString BudgetEntryTypeCodec::toValue(BudgetEntryType type)
{
    return type == BudgetEntryType::income ? u"income"_s : u"expense"_s;
}

} // namespace orvel
