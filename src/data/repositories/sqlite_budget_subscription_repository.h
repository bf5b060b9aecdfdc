#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/budget_subscription_repository.h"

namespace orvel {

class AppDatabase;

// The subscriptions of `budget_subscriptions`, with money in minor units. A create or
// update and the row of its category commit together; the clock stamps new category rows.
class SqliteBudgetSubscriptionRepository : public BudgetSubscriptionRepository {
public:
    explicit SqliteBudgetSubscriptionRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<BudgetSubscription> list() override;
    BudgetSubscription create(const BudgetSubscription &subscription) override;
    BudgetSubscription update(const BudgetSubscription &edited, const BudgetSubscription &opened) override;
    void deleteSubscription(qint64 subscriptionId) override;

private:
    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
