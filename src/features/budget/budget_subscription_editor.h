#pragma once

#include "core/utils/instant.h"
#include "domain/models/budget_subscription.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the subscription editor gives back: everything of a subscription but its id and
// creation time.
struct BudgetSubscriptionDraft {
    QString name;           // trimmed, never empty
    qint64 amountMinor = 0; // per billing period, above 0
    SubscriptionBillingCycle billingCycle = SubscriptionBillingCycle::monthly;
    Instant nextBillingDate; // the chosen day at local midnight
    QString category;        // trimmed, may be empty
    QString note;            // trimmed, may be empty
    bool isActive = true;
    bool operator==(const BudgetSubscriptionDraft &) const = default;
};

// The dialog "budget-subscription-editor" that adds a subscription (no `initial`) or changes
// `initial`, offering `categories` as suggestions. `onResult` gets the draft when the user
// saves with a name and an amount above 0, or nothing when the dialog is cancelled or
// dismissed. It saves nothing itself.
QDialog *showBudgetSubscriptionEditor(QWidget *context, const std::vector<QString> &categories,
                                      const std::optional<BudgetSubscription> &initial,
                                      std::function<void(std::optional<BudgetSubscriptionDraft>)> onResult);

} // namespace orvel
