/*
 * Maps a subscription to and from its database row, makes edited copies and works out its monthly
 * cost. Amounts stay integers throughout, and the billing cycle decides whether an amount already
 * is the monthly cost or has to be divided.
 */
#include "domain/models/budget_subscription.h"

#include "core/utils/nullable.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

BudgetSubscription BudgetSubscription::fromDatabaseMap(const SqlRow &row)
{
    // An unknown cycle code reads as monthly, so monthlyEquivalentMinor then counts the full
    // amount for each month. The active flag defaults to true.
    return BudgetSubscription({
        .id = row.optionalInteger(u"id"_s),
        .name = row.text(u"name"_s),
        .amountMinor = readTruncatedInteger(row, u"amount_minor"_s),
        .billingCycle = fromCode<SubscriptionBillingCycle>(row.text(u"billing_cycle"_s))
                            .value_or(SubscriptionBillingCycle::monthly),
        .nextBillingDate = readInstant(row, u"next_billing_date"_s),
        .category = readTextOr(row, u"category"_s, QString()),
        .note = readTextOr(row, u"note"_s, QString()),
        .isActive = readFlag(row, u"is_active"_s, true),
        .createdAt = readInstant(row, u"created_at"_s),
    });
}

BudgetSubscription BudgetSubscription::copyWith(const BudgetSubscriptionChanges &changes) const
{
    BudgetSubscriptionFields f = _f;
    // Unset means keep, so the id can be given or replaced here but not removed.
    if (changes.id)
        f.id = changes.id;
    f.name = changed(changes.name, f.name);
    f.category = changed(changes.category, f.category);
    f.note = changed(changes.note, f.note);
    return BudgetSubscription(std::move(f));
}

SqlRow BudgetSubscription::toDatabaseMap() const
{
    // The id is not among the columns; an update has to name its row separately.
    return SqlRow{
        {u"name"_s, _f.name},
        {u"amount_minor"_s, _f.amountMinor},
        {u"billing_cycle"_s, toCode(_f.billingCycle)},
        {u"next_billing_date"_s, instantValue(_f.nextBillingDate)},
        {u"category"_s, _f.category},
        {u"note"_s, _f.note},
        {u"is_active"_s, flagValue(_f.isActive)},
        {u"created_at"_s, _f.createdAt.toIsoString()},
    };
}

qint64 BudgetSubscription::monthlyEquivalentMinor() const
{
    // Whatever is not monthly is divided by 12 below, so a further billing cycle would need its
    // own case here.
    if (_f.billingCycle == SubscriptionBillingCycle::monthly)
        return _f.amountMinor;
    // Integer arithmetic, exact for every amount: a remainder of half or more rounds away from zero.
    const qint64 quotient = _f.amountMinor / 12;
    // Division truncates toward zero and the remainder takes the sign of the amount, hence the two
    // mirrored tests. 100 gives 8 remainder 4 and stays 8; 102 gives 8 remainder 6 and becomes 9;
    // -102 gives -8 remainder -6 and becomes -9.
    const qint64 remainder = _f.amountMinor % 12;
    if (remainder >= 6)
        return quotient + 1;
    if (remainder <= -6)
        return quotient - 1;
    return quotient;
}

} // namespace orvel
