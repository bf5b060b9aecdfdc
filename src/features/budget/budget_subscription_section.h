#pragma once

#include "domain/models/budget_subscription.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace orvel {

class BudgetTileModel;
class FittedListView;

// The subscriptions column of the budget page: the heading with "Abonelik ekle", then either
// "Henüz kayıtlı bir abonelik yok." or the number of active subscriptions with their estimated
// monthly load over one tile per subscription; a load error below it all.
class BudgetSubscriptionSection : public QWidget {
public:
    struct Actions {
        std::function<void()> add;
        std::function<void(const BudgetSubscription &)> edit;
        std::function<void(const BudgetSubscription &)> remove;
    };

    explicit BudgetSubscriptionSection(Actions actions, QWidget *parent = nullptr);

    // The subscriptions in the provider's order, and the load error to show under them, if any.
    void setSubscriptions(std::vector<BudgetSubscription> subscriptions, const std::optional<QString> &highlightKey,
                          const std::optional<QString> &error);
    FittedListView *list() const { return _list; }
    std::optional<QRect> markedTileRect(const QWidget *widget) const;

private:
    Actions _actions;
    std::vector<BudgetSubscription> _subscriptions;
    QWidget *_empty;
    QWidget *_filled;
    QLabel *_activeCount;
    QLabel *_monthlyLoad;
    BudgetTileModel *_model;
    FittedListView *_list;
    QLabel *_error;
};

// The sum of the monthly equivalents of the active subscriptions, in minor units.
qint64 budgetMonthlyLoad(const std::vector<BudgetSubscription> &subscriptions);

} // namespace orvel
