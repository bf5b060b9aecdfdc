/*
 * Defines the budget entry types and their text codes.
 */
#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

enum class BudgetEntryType { income, expense };

template <>
struct EnumTable<BudgetEntryType> {
    // Rows store these codes, so a renamed one would no longer match existing rows.
    static constexpr EnumEntry<BudgetEntryType> entries[] = {
        {BudgetEntryType::income, u"income"},
        {BudgetEntryType::expense, u"expense"},
    };
};

} // namespace orvel
