#pragma once

#include "domain/models/budget_subscription.h"

#include <vector>

namespace orvel {

// The budget's recurring expenses.
class BudgetSubscriptionRepository {
public:
    virtual ~BudgetSubscriptionRepository() = default;

    // Active ones first, then by next billing date.
    virtual std::vector<BudgetSubscription> list() = 0;
    virtual BudgetSubscription create(const BudgetSubscription &subscription) = 0;
    // As the entries' update: the fields `edited` changed from `opened`, over the stored row.
    virtual BudgetSubscription update(const BudgetSubscription &edited, const BudgetSubscription &opened) = 0;
    // Deleting a missing subscription is no error.
    virtual void deleteSubscription(qint64 subscriptionId) = 0;
};

} // namespace orvel
