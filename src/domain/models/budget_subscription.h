/*
 * Models a recurring expense as a value: a plain struct of fields inside a class that only reads
 * them. Instances come from fields or from a database row, and copyWith returns an edited copy.
 * The amount belongs to the billing cycle, so costs of different subscriptions compare only after
 * monthlyEquivalentMinor.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/subscription_billing_cycle.h"

#include <QString>
#include <optional>

namespace orvel {

struct BudgetSubscriptionFields {
    std::optional<qint64> id{};
    QString name{};
    // What one billing cycle costs, in minor units: for a yearly subscription this is the whole
    // year's price.
    qint64 amountMinor = 0;
    // The same fallback that fromDatabaseMap uses for an unknown code.
    SubscriptionBillingCycle billingCycle = SubscriptionBillingCycle::monthly;
    Instant nextBillingDate{};
    QString category{};
    QString note{};
    // Matches the default for reading `is_active`; keep the two in step.
    bool isActive = true;
    Instant createdAt{};
    bool operator==(const BudgetSubscriptionFields &other) const = default;
};

// Unset keeps the field.
struct BudgetSubscriptionChanges {
    // Amount, cycle, next billing date and active flag have no entry here, so copyWith carries
    // them over.
    std::optional<qint64> id{};
    std::optional<QString> name{};
    std::optional<QString> category{};
    std::optional<QString> note{};
};

// A recurring expense of the budget.
class BudgetSubscription {
public:
    explicit BudgetSubscription(BudgetSubscriptionFields fields) : _f(std::move(fields)) {}

    static BudgetSubscription fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    BudgetSubscription copyWith(const BudgetSubscriptionChanges &changes) const;

    // The cost per month: a yearly amount over 12, rounded half away from zero.
    qint64 monthlyEquivalentMinor() const;

    const std::optional<qint64> &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    qint64 amountMinor() const { return _f.amountMinor; }
    SubscriptionBillingCycle billingCycle() const { return _f.billingCycle; }
    const Instant &nextBillingDate() const { return _f.nextBillingDate; }
    const QString &category() const { return _f.category; }
    const QString &note() const { return _f.note; }
    bool isActive() const { return _f.isActive; }
    const Instant &createdAt() const { return _f.createdAt; }

    // The id and the creation time count too, so two subscriptions with the same terms can still
    // be unequal.
    bool operator==(const BudgetSubscription &other) const = default;

private:
    BudgetSubscriptionFields _f;
};

} // namespace orvel
