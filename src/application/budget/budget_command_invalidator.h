#pragma once

namespace orvel {

// How the budget commands tell the views that budget data changed.
class BudgetCommandInvalidator {
public:
    virtual ~BudgetCommandInvalidator() = default;

    virtual void invalidateBudgetData() = 0;
};

} // namespace orvel
