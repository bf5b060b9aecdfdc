#pragma once

#include <QString>

namespace orvel {

enum class BudgetEntryType { income, expense };

class BudgetEntryTypeCodec {
public:
    // Exactly "income" is income; any other text is an expense.
    static BudgetEntryType fromValue(const QString &code);
    static QString toValue(BudgetEntryType type);
};

} // namespace orvel
